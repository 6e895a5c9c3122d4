/*
 * Keeps what pieces of background work share: the wait, its deadline for the present pass, the
 * hook and a count of running workers.
 */
#include "window/browser/off_thread.h"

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
}

std::chrono::milliseconds off_thread::wait()
{
    return waitForAll;
}

std::chrono::steady_clock::time_point off_thread::waitEnd()
{
    // The first call in a pass fixes the deadline: at 30 ms, a second call 10 ms later has 20 ms
    // left. The zero timer needs the calling thread's event loop to clear it.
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
    // Acquire pairs with the release in workerEnded(), so what finished workers wrote is visible
    // here.
    while (workersRunning.load(std::memory_order_acquire) > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void off_thread::workerStarted()
{
    workersRunning.fetch_add(1, std::memory_order_relaxed);
}

void off_thread::workerEnded()
{
    workersRunning.fetch_sub(1, std::memory_order_release);
}

const std::function<void()>& off_thread::beforeWork()
{
    return hookForAll;
}
