#include "window/work/worker_word.h"

#include <QCoreApplication>

namespace {

const QEvent::Type kWord = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

void WorkerWord::tell()
{
    if (told_.load(std::memory_order_relaxed))
        return;
    // Made before `told_` is set, which the window reads first: the word is
    // then whole to it by this class's own synchronisation, not Qt's.
    auto* word = new QEvent(kWord);
    if (told_.exchange(true, std::memory_order_acq_rel)) {
        delete word;
        return;
    }
    QCoreApplication::postEvent(this, word);
}

bool WorkerWord::event(QEvent* event)
{
    // No word is on its way unless `told_` says so (and then it is whole).
    if (!told_.load(std::memory_order_acquire) || event->type() != kWord)
        return QObject::event(event);
    told_.store(false, std::memory_order_relaxed);  // what comes from now on is told again
    look_();
    return true;
}
