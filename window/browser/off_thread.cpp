#include "window/browser/off_thread.h"

#include <QTimer>
#include <optional>

namespace {

std::chrono::milliseconds waitForAll{30};
std::optional<std::chrono::steady_clock::time_point> passEnd;  // set until the event loop runs again
std::function<void()> hookForAll;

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
    if (!passEnd) {
        passEnd = std::chrono::steady_clock::now() + waitForAll;
        QTimer::singleShot(0, [] { passEnd.reset(); });
    }
    return *passEnd;
}

void off_thread::setBeforeWork(std::function<void()> hook)
{
    hookForAll = std::move(hook);
}

const std::function<void()>& off_thread::beforeWork()
{
    return hookForAll;
}
