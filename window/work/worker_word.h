#pragma once

// How a worker thread tells a window that something waits for it (a
// listing done, rows decoded, a save's progress): an event posted to the
// window's thread, once until the window has looked. Every worker of the
// windows speaks this way. What the worker hands on travels under its own
// lock or atomics, never in the event: Qt is not built with
// ThreadSanitizer, which then sees every hand-over it checks.

#include <QEvent>
#include <QObject>
#include <atomic>
#include <functional>

class WorkerWord : public QObject {
public:
    // `look` runs on `window`'s thread whenever a word arrives.
    WorkerWord(QObject* window, std::function<void()> look) : QObject(window), look_(std::move(look)) {}

    // From any thread: the window looks soon, unless a word is already on
    // its way. The word must outlive the worker, or the worker must let go
    // of it first (as OffThread does).
    void tell();

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> look_;
    std::atomic<bool> told_{false};  // a word on its way, not looked at yet
};
