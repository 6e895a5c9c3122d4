#pragma once

// Work for the window that may take long (listing a big folder) done on a
// worker thread: the window's thread waits a moment for it, so that a
// usual folder shows in the same step, and otherwise goes on and takes the
// result when it comes. Simple equivalent: calling the work in place; the
// figures are the event-loop stalls in docs/performance.md.

#include <QObject>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>

#include "window/worker_word.h"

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
        auto run = std::make_shared<Run>();
        run->owner = owner_;
        run->done = std::move(done);
        run_ = run;
        QThreadPool::globalInstance()->start([this, run, work = std::move(work), hook = off_thread::beforeWork()] {
            if (hook)
                hook();
            run->result.emplace(work());
            run->ready.release();
            // The owner is told unless it has let go of this run (and so
            // whenever it still stands: its OffThread lets go as it goes).
            const std::lock_guard lock(run->mutex);
            if (run->owner)
                tellOnce(run->told, run->owner, [this, run] {
                    if (run == run_)
                        finish();
                });
        });
        if (run->ready.try_acquire_until(off_thread::waitEnd())) {
            finish();
            return true;
        }
        return false;
    }
    // Work still runs whose result is to come.
    bool running() const { return run_ != nullptr; }
    // Its result, when it comes, is dropped.
    void cancel()
    {
        if (!run_)
            return;
        const std::lock_guard lock(run_->mutex);
        run_->owner = nullptr;
        run_.reset();
    }

private:
    // One piece of work: its result, and who is told of it.
    struct Run {
        std::mutex mutex;
        QObject* owner = nullptr;  // under the mutex; none once the owner let go
        std::function<void(T)> done;
        std::optional<T> result;  // set before `ready` is released
        std::binary_semaphore ready{0};
        std::atomic<bool> told{false};
    };

    // On the owner's thread, the present run's work done: hands its result on.
    void finish()
    {
        const auto run = std::exchange(run_, nullptr);
        {
            const std::lock_guard lock(run->mutex);
            run->owner = nullptr;
        }
        run->done(std::move(*run->result));
    }

    QObject* owner_;
    std::shared_ptr<Run> run_;
};
