/*
 * Does the compare window's slow work away from its thread: decoding a folder into rows, and
 * writing the rows as CSV. Both functions report through a shared state object, calling `tell`
 * after each step so that the window comes to look, and both watch its `stop` flag. Rows pass to
 * the window under the decoding's mutex, while the save hands over a progress count and, at its
 * end, its result. A save can follow a stopped decoding, and then reads the files that were not
 * reached.
 */
#include "window/compare/compare_work.h"

#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "batch/parallel_reader.h"
#include "batch/printers.h"
#include "tools/replace_file.h"

namespace compare_work {

void decode(Decoding& d, const zelvaro::TableFolders& tables, const BeforeBlock& beforeBlock,
            const std::function<void()>& tell)
{
    const unsigned jobs = zelvaro::batch::defaultReaders();
    const auto listing = std::make_shared<zelvaro::GameFolder>(d.folder);
    CompareTables loads;
    for (const auto& p : zelvaro::kTuningParameters)
        loads[p.index()] = zelvaro::loadSignatureTable(p, tables);
    {
        // Listing and tables become visible together. The readers keep to the local `loads`, so
        // they need no lock for it.
        const std::lock_guard lock(d.mutex);
        d.listing = listing;
        d.tables = loads;
        d.listed = true;
    }
    tell();
    if (!listing->error()) {
        // Remembers whether opening worked, as only then is there something to close; the files
        // are read either way.
        const bool open = !listing->openForReading();
        // Each reader decides its block's rows; the rows go on a block at a time.
        const std::size_t count = listing->names().size();
        // Each block being worked on has a slot of its own, so readers fill their rows without a
        // lock. Slots are used again, hence the clear().
        std::vector<CompareRows> ready(zelvaro::batch::inOrderSlots(jobs));
        zelvaro::batch::runInOrder({.blocks = zelvaro::batch::readBlocks(0, count),
                                    .jobs = jobs,
                                    .work =
                                        [&](unsigned job, std::size_t b, std::size_t slot) {
                                            if (beforeBlock)
                                                beforeBlock(job, b);
                                            CompareRows& rows = ready[slot];
                                            rows.clear();
                                            const auto [from, to] = zelvaro::batch::filesOfBlock(b, 0, count);
                                            for (std::size_t i = from; i < to; ++i) {
                                                const zelvaro::CodeBlockRead read = listing->readListed(i);
                                                rows.add(CompareRows::decode(read, loads), read);
                                            }
                                        },
                                    .take =
                                        [&](std::size_t, std::size_t slot) {
                                            // Returning false ends the run; the blocks already
                                            // appended stay.
                                            if (d.stop)
                                                return false;
                                            {
                                                const std::lock_guard lock(d.mutex);
                                                d.decoded.append(ready[slot]);
                                            }
                                            tell();
                                            return true;
                                        }});
        if (open)
            listing->closeForReading();
    }
    {
        // Reached after a stop or a failed listing too, since the window's finish() depends on it.
        const std::lock_guard lock(d.mutex);
        d.done = true;
    }
    tell();
}

void save(Saving& s, const CsvRows& rows, const std::filesystem::path& file, const BeforeBlock& beforeBlock,
          const std::function<void()>& tell)
{
    std::ostringstream out;
    const auto printer = zelvaro::batch::makePrinter(zelvaro::batch::OutputFormat::csv);
    printer->header(out);
    auto& folder = *rows.folder;
    std::string text;
    const auto print = [&](std::size_t i, const zelvaro::CodeBlockRead& read) {
        folder.textOf(i, text);
        zelvaro::batch::printRead(*printer, out, text, read, rows.tables);
        s.done.store(i + 1, std::memory_order_relaxed);
        if ((i + 1) % zelvaro::batch::kReadBlock == 0)
            tell();  // the progress, a block at a time
        return !s.stop;
    };
    bool whole = true;
    const std::size_t read = rows.rows.size();
    // Rows already decoded are rebuilt from memory, without reading their files again.
    for (std::size_t i = 0; i < read && whole; ++i)
        whole = print(i, rows.rows.readOf(i, rows.tables));
    // If the decoding stopped after 640 of 1000 files, reading goes on at index 640 and the lines
    // stay in listing order.
    if (whole && read < folder.names().size()) {
        const bool open = !folder.openForReading();
        whole = zelvaro::batch::readInOrder(
            folder, {.jobs = zelvaro::batch::defaultReaders(), .first = read, .beforeBlock = beforeBlock}, print);
        if (open)
            folder.closeForReading();
    }
    // The text is gathered whole before the file is touched, so a stopped save leaves the file as
    // it was.
    if (whole) {
        const std::string bytes = std::move(out).str();
        s.error =
            zelvaro::replaceFile(file, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
                .error;
    }
    s.stop = s.stop || !whole;
    // Set after `error` and `stop`, which the window reads once it sees this.
    s.finished = true;
    tell();
}

}  // namespace compare_work
