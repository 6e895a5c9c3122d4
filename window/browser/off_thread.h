#pragma once

// Work for the window that may take long (listing a big folder) done on a
// worker thread: the window's thread waits a moment for it, so that a
// usual folder shows in the same step, and otherwise goes on and takes the
// result when it comes. Simple equivalent: calling the work in place; the
// figures are the event-loop stalls in docs/performance.md.

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <memory>
#include <semaphore>

namespace off_thread {

// How long the window's thread waits for work, for all the work started in
// one pass of its event loop together (a folder opened starts two listings).
void setWait(std::chrono::milliseconds wait);
std::chrono::milliseconds wait();
// The end of the present pass's wait.
std::chrono::steady_clock::time_point waitEnd();
// Runs on the worker before each piece of work (tests hold work back with it).
void setBeforeWork(std::function<void()> hook);
const std::function<void()>& beforeWork();

}  // namespace off_thread

template <typename T>
class OffThread {
public:
    explicit OffThread(QObject* owner) : owner_(owner) {}
    ~OffThread() { cancel(); }
    OffThread(const OffThread&) = delete;
    OffThread& operator=(const OffThread&) = delete;

    // Starts `work`, dropping a result still to come; `done` gets its result
    // on the window's thread, before start() returns when the work took less
    // than what is left of off_thread::wait(). True when it did.
    bool start(std::function<T()> work, std::function<void(T)> done)
    {
        cancel();
        auto promise = std::make_shared<QPromise<T>>();
        auto ready = std::make_shared<std::binary_semaphore>(0);
        QFuture<T> future = promise->future();
        promise->start();
        QThreadPool::globalInstance()->start([promise, ready, work = std::move(work), hook = off_thread::beforeWork()] {
            if (hook)
                hook();
            promise->addResult(work());
            promise->finish();
            ready->release();
        });
        if (ready->try_acquire_until(off_thread::waitEnd())) {
            done(future.result());
            return true;
        }
        watcher_ = new QFutureWatcher<T>(owner_);
        QObject::connect(watcher_, &QFutureWatcherBase::finished, owner_,
                         [this, watcher = watcher_, done = std::move(done)] {
                             if (watcher != watcher_)
                                 return;
                             cancel();
                             done(watcher->result());
                         });
        watcher_->setFuture(future);
        return false;
    }
    // Work still runs whose result is to come.
    bool running() const { return watcher_ != nullptr; }
    // Its result, when it comes, is dropped.
    void cancel()
    {
        // Not deleted at once: this may run inside the watcher's own signal.
        if (watcher_)
            watcher_->deleteLater();
        watcher_ = nullptr;
    }

private:
    QObject* owner_;
    QFutureWatcher<T>* watcher_ = nullptr;
};
