#pragma once

// A worker thread's notification to a window that a result waits for it (a
// listing done, rows decoded, a save's progress): a posted event to the
// window's thread, coalesced until the window has handled it. Every worker of
// the windows notifies this way. The result itself travels under the
// worker's own mutex or atomics, never in the event: Qt is not built with
// ThreadSanitizer, which then sees every hand-over it checks.

#include <QEvent>
#include <QObject>
#include <atomic>
#include <functional>

class WorkerWord : public QObject {
public:
    // `look` runs on `window`'s thread whenever the posted event arrives.
    WorkerWord(QObject* window, std::function<void()> look) : QObject(window), look_(std::move(look)) {}

    // From any thread: posts the event, unless one is already pending. The
    // object must outlive the worker, or the worker must let go of it first
    // (as OffThread does).
    void tell();

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> look_;
    std::atomic<bool> told_{false};  // an event pending, not handled yet
};
