#include "window/work/off_thread.h"

#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace {

std::chrono::milliseconds waitForAll{30};
std::optional<std::chrono::steady_clock::time_point> passEnd;  // set until the event loop runs again
std::function<void()> hookForAll;
std::atomic<int> workersRunning{0};

}  // namespace

void off_thread::setWait(std::chrono::milliseconds wait)
{
    waitForAll = wait;
    passEnd.reset();  // a pass begun before waits as long as the new wait says, not the old
}

std::chrono::milliseconds off_thread::wait()
{
    return waitForAll;
}

std::chrono::steady_clock::time_point off_thread::waitEnd()
{
    if (!passEnd) {
        passEnd = std::chrono::steady_clock::now() + waitForAll;
        QTimer::singleShot(0, [] { passEnd.reset(); });
    }
    return *passEnd;
}

void off_thread::setBeforeWork(std::function<void()> hook)
{
    settle();
    hookForAll = std::move(hook);
}

void off_thread::settle()
{
    while (workersRunning.load(std::memory_order_acquire) > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int off_thread::running()
{
    return workersRunning.load(std::memory_order_acquire);
}

namespace {

// Threads kept for the next piece of work. Under wine on a loaded machine a
// new thread has taken more than 30 s to begin; a kept one begins at once.
// Work that finds no idle thread gets a new one, so that a folder that never
// answers holds only the thread that asked it. The pool counts the work it
// runs (settle()). Never destroyed: kept threads wait in it until the
// process ends.
class Pool {
public:
    void run(std::function<void()> work)
    {
        const std::lock_guard lock(mutex_);
        workersRunning.fetch_add(1, std::memory_order_relaxed);
        queue_.push_back(std::move(work));
        if (waiting_ >= queue_.size()) {
            more_.notify_one();
            return;
        }
        ++threadsBegun_;
        std::thread([this] { serve(); }).detach();
    }

    int threadsBegun()
    {
        const std::lock_guard lock(mutex_);
        return threadsBegun_;
    }

private:
    static constexpr std::size_t kKept = 8;  // idle threads beyond these end

    void serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            while (queue_.empty()) {
                if (waiting_ >= kKept)
                    return;
                ++waiting_;
                more_.wait(lock);
                --waiting_;
            }
            auto work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            work();
            work = nullptr;  // what it holds goes before the thread waits again
            lock.lock();
            // Ended only now, under the lock: settle() then finds this thread idle.
            workersRunning.fetch_sub(1, std::memory_order_release);
        }
    }

    std::mutex mutex_;
    std::condition_variable more_;
    std::deque<std::function<void()>> queue_;  // under mutex_
    std::size_t waiting_ = 0;                  // threads idle in more_; under mutex_
    int threadsBegun_ = 0;                     // under mutex_
};

Pool& pool()
{
    static auto* const kept = new Pool;
    return *kept;
}

// `work` on a kept thread, then `ended`.
void runThenTell(std::function<void()> work, std::function<void()> ended = {})
{
    pool().run([work = std::move(work), ended = std::move(ended)]() mutable {
        work();
        work = nullptr;  // what it holds goes before its end is told
        if (ended)
            ended();
    });
}

}  // namespace

int off_thread::threadsBegun()
{
    return pool().threadsBegun();
}

void off_thread::start(std::function<void()> work)
{
    runThenTell(std::move(work));
}

off_thread::Work::Work(std::function<void()> work) : state_(std::make_shared<State>())
{
    runThenTell(std::move(work), [state = state_] {
        const std::lock_guard lock(state->mutex);
        state->ended = true;
        state->endedChanged.notify_all();
    });
}

off_thread::Work& off_thread::Work::operator=(Work&& other) noexcept
{
    wait();
    state_ = std::move(other.state_);
    return *this;
}

void off_thread::Work::wait()
{
    if (!state_)
        return;
    std::unique_lock lock(state_->mutex);
    state_->endedChanged.wait(lock, [this] { return state_->ended; });
}

const std::function<void()>& off_thread::beforeWork()
{
    return hookForAll;
}
