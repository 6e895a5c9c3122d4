#pragma once

// A gate that holds threads back until a test lets them through, a number
// at a time. A mutex and a condition variable: MinGW's std::counting_semaphore
// under wine was seen to lose a wake-up.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zelvaro::testing {

class Gate {
public:
    // Waits until one pass is let through, and takes it.
    void pass()
    {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return passes_ > 0 || open_; });
        if (!open_)
            --passes_;
    }
    // The same, giving up after `timeout` (where a test that fails would
    // otherwise wait for ever): false then.
    bool pass(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        if (!opened_.wait_for(lock, timeout, [this] { return passes_ > 0 || open_; }))
            return false;
        if (!open_)
            --passes_;
        return true;
    }
    // Lets `count` passes through.
    void release(int count = 1)
    {
        {
            const std::lock_guard lock(mutex_);
            passes_ += count;
        }
        opened_.notify_all();
    }
    // Lets everything through from now on (so that no thread is left waiting at the end of a test).
    void open()
    {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    int passes_ = 0;
    bool open_ = false;
};

}  // namespace zelvaro::testing
