#pragma once

// Work for the windows that may take long, done on worker threads: a thread
// kept from earlier work where one is idle, else a new one, so that work
// that never ends (a folder that never answers) holds only its own.
// OffThread is work with one result (a listing): the window's thread waits
// a moment for it, so that a usual folder shows in the same step, and
// otherwise goes on and takes the result when it comes. Simple equivalent:
// calling the work in place; the figures are the event-loop stalls in
// docs/performance.md.

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "window/work/worker_word.h"

namespace off_thread {

// How long the window's thread waits for work, for all the work started in
// one pass of its event loop together (a folder opened starts two listings).
void setWait(std::chrono::milliseconds wait);
std::chrono::milliseconds wait();
// The end of the present pass's wait.
std::chrono::steady_clock::time_point waitEnd();
// Runs on the worker before each piece of work (tests hold work back with
// it). Set once no worker runs (settle()), so that none still runs the last.
void setBeforeWork(std::function<void()> hook);
const std::function<void()>& beforeWork();
// Waits until every worker started has ended, its result taken or dropped:
// for tests, before they change what the workers read (a hook).
void settle();
// How many workers run now (for a test that says why it waited in vain).
int running();
// How many worker threads were begun so far (for a test that they are kept).
int threadsBegun();

// Starts `work` on a worker thread, not waited for: what it hands on
// goes through shared state and a WorkerWord it lets go of when its owner
// does (OffThread, the folder watch).
void start(std::function<void()> work);

// Work of a window that the window waits for before it goes on, or goes:
// started at once on a worker thread; wait() (and destruction) blocks
// until it has ended. Every worker of the windows starts here or through
// start(), so that settle() knows them all.
class Work {
public:
    Work() = default;
    explicit Work(std::function<void()> work);
    ~Work() { wait(); }
    Work(Work&&) = default;
    Work& operator=(Work&& other) noexcept;
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    void wait();  // at once when it has ended, or never started

private:
    struct State {
        std::mutex mutex;
        std::condition_variable endedChanged;
        bool ended = false;  // under mutex
    };
    std::shared_ptr<State> state_;  // none when never started
};

}  // namespace off_thread

template <typename T>
class OffThread {
public:
    explicit OffThread(QObject* owner)
        : word_(new WorkerWord(owner, [this] {
              if (run_ && run_->isDone())
                  finish();
          }))
    {
    }
    ~OffThread()
    {
        cancel();
        delete word_;
    }
    OffThread(const OffThread&) = delete;
    OffThread& operator=(const OffThread&) = delete;

    // Starts `work`, dropping a result still to come; `done` gets its result
    // on the window's thread, before start() returns when the work took less
    // than what is left of off_thread::wait(). True when it did.
    bool start(std::function<T()> work, std::function<void(T)> done)
    {
        cancel();
        auto run = std::make_shared<Run>();
        run->word = word_;
        run->done = std::move(done);
        run_ = run;
        off_thread::start([run, work = std::move(work), hook = off_thread::beforeWork()] {
            if (hook)
                hook();
            T result = work();
            const std::lock_guard lock(run->mutex);
            run->result.emplace(std::move(result));
            run->ended.notify_all();
            if (run->word)
                run->word->tell();
        });
        bool inTime = false;
        {
            std::unique_lock lock(run->mutex);
            inTime = run->ended.wait_until(lock, off_thread::waitEnd(), [&run] { return run->result.has_value(); });
        }
        if (inTime)
            finish();
        return inTime;
    }
    // Work still runs whose result is to come.
    bool running() const { return run_ != nullptr; }
    // Its result, when it comes, is dropped.
    void cancel()
    {
        if (!run_)
            return;
        const auto run = std::exchange(run_, nullptr);  // outlives the lock on its mutex
        const std::lock_guard lock(run->mutex);
        run->word = nullptr;
    }

private:
    // One piece of work: its result, and whom its worker tells, both under
    // one mutex; the window's thread waits for the result on `ended`.
    struct Run {
        std::mutex mutex;
        std::condition_variable ended;
        WorkerWord* word = nullptr;  // under the mutex; none once the owner let go
        std::function<void(T)> done;
        std::optional<T> result;  // under the mutex

        bool isDone()
        {
            const std::lock_guard lock(mutex);
            return result.has_value();
        }
    };

    // On the owner's thread, the present run's work done: hands its result on.
    void finish()
    {
        const auto run = std::exchange(run_, nullptr);
        std::optional<T> result;
        {
            const std::lock_guard lock(run->mutex);
            run->word = nullptr;
            result = std::move(run->result);
        }
        run->done(std::move(*result));
    }

    WorkerWord* word_;  // the owner's child, so that its words come on the owner's thread
    std::shared_ptr<Run> run_;
};
