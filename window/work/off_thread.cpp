#include "window/work/off_thread.h"

#include <QTimer>
#include <atomic>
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

// `work`, counted while it runs.
std::thread counted(std::function<void()> work)
{
    workersRunning.fetch_add(1, std::memory_order_relaxed);
    return std::thread([work = std::move(work)] {
        work();
        workersRunning.fetch_sub(1, std::memory_order_release);
    });
}

}  // namespace

void off_thread::start(std::function<void()> work)
{
    counted(std::move(work)).detach();
}

off_thread::Work::Work(std::function<void()> work) : thread_(counted(std::move(work)))
{
}

off_thread::Work& off_thread::Work::operator=(Work&& other) noexcept
{
    wait();
    thread_ = std::move(other.thread_);
    return *this;
}

void off_thread::Work::wait()
{
    if (thread_.joinable())
        thread_.join();
}

const std::function<void()>& off_thread::beforeWork()
{
    return hookForAll;
}
