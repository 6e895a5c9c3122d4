#pragma once

// The compare window's work off its thread: a folder listed and decoded on
// the readers behind `zelvaro-cli decode --jobs`, and a CSV written. Each
// shares its state with the window in a struct; the window reads it when
// the worker's `tell` wakes it (WorkerWord).

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "decoder/game_folder.h"
#include "decoder/table_folders.h"
#include "window/compare/compare_rows.h"

namespace compare_work {

// Runs on reader `job` before it reads block `block` (tests hold a reader back with it).
using BeforeBlock = std::function<void(unsigned job, std::size_t block)>;

struct Decoding {
    std::filesystem::path folder;
    std::optional<std::filesystem::path> reference;
    std::mutex mutex;
    std::shared_ptr<zelvaro::GameFolder> listing;  // set once listed
    CompareTables tables;
    CompareRows decoded;  // decoded and not yet taken
    bool listed = false;
    std::atomic<bool> done{false};
    std::atomic<bool> stop{false};
};

// Lists d.folder, loads the tables from `tables`, then decodes every file
// into d.decoded a block at a time, in the listing's order, until the end
// or d.stop; calls `tell` once listed, after each block and at the end.
void decode(Decoding& d, const zelvaro::TableFolders& tables, const BeforeBlock& beforeBlock,
            const std::function<void()>& tell);

struct Saving {
    std::atomic<std::size_t> done{0};  // files written
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::optional<zelvaro::FileError> error;  // written before finished
};

// Writes `rows` as `zelvaro-cli decode --format csv` prints them, then the
// files the decoding did not reach, read on the readers, and replaces
// `file` with the whole text, or leaves it as it was (stopped, or an
// error); calls `tell` a block at a time and at the end.
void save(Saving& s, const CsvRows& rows, const std::filesystem::path& file, const BeforeBlock& beforeBlock,
          const std::function<void()>& tell);

}  // namespace compare_work
