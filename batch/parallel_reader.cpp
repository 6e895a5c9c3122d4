/*
 * Spreads the reading of a folder over several threads while the caller still receives the results
 * one at a time, in listing order. readInOrder cuts the files into blocks and gives runInOrder two
 * callbacks, one that fills a slot and one that hands its contents on. Readers claim blocks from a
 * shared counter; the ready flags, the count handed on and the stop flag, guarded by one mutex,
 * keep a slot from being refilled before it is emptied.
 */
#include "batch/parallel_reader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zelvaro::batch {

unsigned defaultReaders()
{
    // hardware_concurrency() may return 0 when the count is unknown; the lower bound turns that
    // into one reader.
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxReaders);
}

std::size_t inOrderSlots(unsigned jobs)
{
    return std::size_t{std::max(jobs, 1u)} * 4;
}

bool runInOrder(const InOrderWork& run)
{
    if (run.jobs <= 1 || run.blocks < 2) {
        for (std::size_t b = 0; b < run.blocks; ++b) {
            run.work(0, b, 0);
            if (!run.take(b, 0))
                return false;
        }
        return true;
    }
    const std::size_t window = inOrderSlots(run.jobs);  // blocks done ahead of the one handed on
    std::vector<char> ready(window, 0);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t handed = 0;  // blocks handed on so far
    std::atomic<std::size_t> next{0};
    bool stop = false;

    const auto reader = [&](unsigned j) {
        for (;;) {
            const std::size_t b = next.fetch_add(1);
            if (b >= run.blocks)
                return;
            {
                std::unique_lock lock(mutex);
                // Block b shares its slot with block b - window, so it waits until that one is
                // handed on: with 2 jobs the window is 8, and block 8 starts once handed is 1.
                changed.wait(lock, [&] { return stop || b < handed + window; });
                if (stop)
                    return;
            }
            run.work(j, b, b % window);
            {
                std::lock_guard lock(mutex);
                ready[b % window] = 1;
            }
            changed.notify_all();
        }
    };
    std::vector<std::jthread> readers;
    try {
        for (unsigned j = 0; j < run.jobs; ++j)
            readers.emplace_back(reader, j);
    } catch (const std::system_error&) {
        // The system gives fewer threads than asked: those it gave do the work.
        if (readers.empty())
            return runInOrder({run.blocks, 1, run.work, run.take});
    }

    bool ok = true;
    for (std::size_t b = 0; b < run.blocks && ok; ++b) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return ready[b % window] != 0; });
        }
        // Taken without the lock, so readers go on meanwhile; the slot can't be refilled yet, as
        // handed still counts only the blocks before b.
        ok = run.take(b, b % window);
        {
            std::lock_guard lock(mutex);
            ready[b % window] = 0;
            ++handed;
            stop = !ok;
        }
        changed.notify_all();
    }
    // The jthreads join on the way out, before the mutex and flags they use, which were declared
    // earlier, are destroyed.
    return ok;
}

bool readInOrder(const GameFolder& folder, const ParallelReadOptions& options,
                 const std::function<bool(std::size_t i, const CodeBlockRead& read)>& each)
{
    const std::size_t first = options.first, end = folder.names().size();
    const std::size_t count = first < end ? end - first : 0;
    if (options.jobs <= 1 || count < 2) {
        for (std::size_t i = first; i < end; ++i)
            if (!each(i, folder.readListed(i)))
                return false;
        return true;
    }
    std::vector<std::vector<CodeBlockRead>> slots(inOrderSlots(options.jobs));
    // Up to 64 files make a single block, which runInOrder does on the calling thread whatever the
    // jobs.
    return runInOrder({.blocks = readBlocks(first, end),
                       .jobs = options.jobs,
                       .work =
                           [&](unsigned job, std::size_t b, std::size_t slot) {
                               if (options.beforeBlock)
                                   options.beforeBlock(job, b);
                               auto& reads = slots[slot];
                               // With first 10 and end 150 there are three blocks, and block 2
                               // holds files 138 to 149.
                               const auto [from, to] = filesOfBlock(b, first, end);
                               reads.clear();
                               reads.reserve(to - from);
                               for (std::size_t i = from; i < to; ++i)
                                   reads.push_back(folder.readListed(i));
                           },
                       .take =
                           [&](std::size_t b, std::size_t slot) {
                               const auto& reads = slots[slot];
                               for (std::size_t i = 0; i < reads.size(); ++i)
                                   if (!each(filesOfBlock(b, first, end).from + i, reads[i]))
                                       return false;
                               return true;
                           }});
}

}  // namespace zelvaro::batch
