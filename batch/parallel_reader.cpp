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
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

bool readInOrder(const GameFolder& folder, const ParallelReadOptions& options,
                 const std::function<bool(std::size_t i, const CodeBlockRead& read)>& each)
{
    const std::size_t first = options.first, end = folder.names().size();
    const std::size_t count = first < end ? end - first : 0;
    const auto oneReader = [&] {
        for (std::size_t i = first; i < end; ++i)
            if (!each(i, folder.readListed(i)))
                return false;
        return true;
    };
    if (options.jobs <= 1 || count < 2)
        return oneReader();
    constexpr std::size_t kBlock = 64;
    const std::size_t blocks = (count + kBlock - 1) / kBlock;
    const std::size_t window = std::size_t{options.jobs} * 4;  // blocks read ahead of the one handed on
    struct Slot {
        std::vector<CodeBlockRead> reads;
        bool ready = false;
    };
    std::vector<Slot> slots(window);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t handed = 0;  // blocks handed on so far
    std::atomic<std::size_t> next{0};
    bool stop = false;

    const auto reader = [&](unsigned j) {
        for (;;) {
            const std::size_t b = next.fetch_add(1);
            if (b >= blocks)
                return;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || b < handed + window; });
                if (stop)
                    return;
            }
            if (options.beforeBlock)
                options.beforeBlock(j, b);
            std::vector<CodeBlockRead> reads;
            const std::size_t from = first + b * kBlock, to = std::min(end, from + kBlock);
            reads.reserve(to - from);
            for (std::size_t i = from; i < to; ++i)
                reads.push_back(folder.readListed(i));
            {
                std::lock_guard lock(mutex);
                slots[b % window] = {std::move(reads), true};
            }
            changed.notify_all();
        }
    };
    std::vector<std::jthread> readers;
    try {
        for (unsigned j = 0; j < options.jobs; ++j)
            readers.emplace_back(reader, j);
    } catch (const std::system_error&) {
        // The system gives fewer threads than asked: those it gave do the work.
        if (readers.empty())
            return oneReader();
    }

    bool ok = true;
    for (std::size_t b = 0; b < blocks && ok; ++b) {
        std::vector<CodeBlockRead> reads;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return slots[b % window].ready; });
            reads = std::move(slots[b % window].reads);
            slots[b % window] = {};
        }
        for (std::size_t i = 0; i < reads.size() && ok; ++i)
            ok = each(first + b * kBlock + i, reads[i]);
        {
            std::lock_guard lock(mutex);
            ++handed;
            stop = !ok;
        }
        changed.notify_all();
    }
    return ok;
}

}  // namespace zelvaro::batch
