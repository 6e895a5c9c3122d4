#pragma once

// A folder's game files read on several threads and handed on in listing
// order. Simple equivalent: reading names()[0], [1], ... one after another on
// the calling thread (what one job does); the figures are the batch decode
// with --jobs 2 and 4 against one reader in docs/performance.md.

#include <algorithm>
#include <cstddef>
#include <functional>

#include "decoder/game_folder.h"

namespace zelvaro::batch {

// Readers worth having, as the command line's help states it: beyond it the
// readers wait on the process's descriptor table (each file is an open and a
// close), and the folder's listing, which one thread does, takes as long as
// the reads.
inline constexpr unsigned kMaxReaders = 8;

// Readers for a batch where none are asked for: one per core, at most kMaxReaders.
unsigned defaultReaders();

struct ParallelReadOptions {
    unsigned jobs = 1;
    // The first file read: those before it are passed over (a read taken up again).
    std::size_t first = 0;
    // Runs on reader `job` before it reads block `block` (of 64 files); tests hold a reader back with it.
    std::function<void(unsigned job, std::size_t block)> beforeBlock;
};

// Work in blocks done on several threads and handed on in order: `work`
// makes block `block`'s result on reader `job` into the caller's slot `slot`
// (slot < inOrderSlots(jobs)); `take` hands slot `slot`, holding block
// `block`, on the calling thread in block order, and stops the run when it
// returns false. With one job both run on the calling thread, slot 0; with
// more, `work` runs on threads made for the run, each with a table of open
// files of its own (keepFileTableOfItsOwn): it opens and closes the files it
// reads itself, and uses none that another thread opens while it runs.
struct InOrderWork {
    std::size_t blocks = 0;
    unsigned jobs = 1;
    std::function<void(unsigned job, std::size_t block, std::size_t slot)> work;
    std::function<bool(std::size_t block, std::size_t slot)> take;
};

// The slots a run of `jobs` needs: four blocks per job wait to be handed on at most.
std::size_t inOrderSlots(unsigned jobs);

bool runInOrder(const InOrderWork& run);

// The files of a folder from `first` on, in blocks of kReadBlock (the last shorter).
inline constexpr std::size_t kReadBlock = 64;
// The blocks of the files from `first` to `end`, and the files of block `b`.
constexpr std::size_t readBlocks(std::size_t first, std::size_t end)
{
    return end > first ? (end - first + kReadBlock - 1) / kReadBlock : 0;
}
struct FileRange {
    std::size_t from = 0, to = 0;
};
constexpr FileRange filesOfBlock(std::size_t b, std::size_t first, std::size_t end)
{
    const std::size_t from = first + b * kReadBlock;
    return {from, std::min(end, from + kReadBlock)};
}

// Reads the code block of each of `folder`'s files (open for reading or not)
// and hands it to `each` on the calling thread, in the order of names(), as
// soon as it and every file before it are read. At most four blocks per job
// wait to be handed on, so memory stays bounded. Stops early, and says so,
// when `each` returns false.
bool readInOrder(const GameFolder& folder, const ParallelReadOptions& options,
                 const std::function<bool(std::size_t i, const CodeBlockRead& read)>& each);

}  // namespace zelvaro::batch
