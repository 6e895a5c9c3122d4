#pragma once

// How a worker thread tells a window that something waits for it (a
// listing done, rows decoded, a save's progress): a call queued on the
// window's thread, made once until the window has looked. Every worker of
// the windows speaks this way.

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <utility>

// Queues `look` on `window`'s thread unless a word is already on its way:
// `told` stays set until `look` (or whatever it calls) clears it. The call is
// dropped should the window be destroyed first; the worker must not outlive
// the window, or must check that it still stands (as OffThread does).
template <typename Look>
void tellOnce(std::atomic<bool>& told, QObject* window, Look look)
{
    if (!told.exchange(true))
        QMetaObject::invokeMethod(window, std::move(look), Qt::QueuedConnection);
}
