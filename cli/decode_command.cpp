#include "cli/decode_command.h"

#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "batch/parallel_reader.h"
#include "batch/printers.h"
#include "batch/text_forms.h"
#include "decoder/game_folder.h"

namespace zelvaro::cli {

using batch::makePrinter;
using batch::printable;
using batch::Printer;

namespace {

// What one PATH argument stands for: a folder's game files, or itself.
struct Source {
    std::filesystem::path path;
    std::unique_ptr<GameFolder> folder;  // set when the path is a folder
};

// What every file of one run reports to: the tables, the printer, the streams and the outcome.
struct DecodeRun {
    const std::array<TableLoad, kParameterCount>& tables;
    batch::OutputFormat format;
    Printer& printer;
    std::ostream& out;
    std::ostream& err;
    std::array<bool, kParameterCount> reportedShort{};
    int status = 0;
};

// What a file has to say on the error stream: why it could not be read, or
// the tables too short to say one of its codes (their index and why).
struct FileNotes {
    std::string failure;
    std::vector<std::pair<std::size_t, std::string>> shortTables;
    bool empty() const { return failure.empty() && shortTables.empty(); }
};

// Prints one file's outcome to `out` with `printer`, and what it has to say
// to `notes`; with a printer each, readers run it side by side.
void printFile(const DecodeRun& s, Printer& printer, std::ostream& out, std::string_view text,
               const CodeBlockRead& read, FileNotes& notes)
{
    const auto reading = batch::printRead(printer, out, text, read, s.tables);
    if (!reading) {
        notes.failure = printable(read.error->message());
        return;
    }
    for (const auto& fault : faultsOf(*reading).tables)
        if (fault.status == SettingStatus::notInShortTable) {
            const std::size_t i = fault.parameter->index();
            notes.shortTables.emplace_back(i, reading->rows[i].tableError->what);
        }
}

// Says a file's notes, in the files' order, and what makes the run fail.
void tell(DecodeRun& s, const FileNotes& notes)
{
    if (!notes.failure.empty()) {
        s.err << "zelvaro-cli: " << notes.failure << '\n';
        s.status = 1;
    }
    for (const auto& [i, what] : notes.shortTables) {
        // A code a damaged table cannot say is worth a word, once a table;
        // a missing table was said before any file was read.
        if (!s.reportedShort[i]) {
            s.reportedShort[i] = true;
            s.err << "zelvaro-cli: table " << printable(pathText(s.tables[i].path)) << " is damaged: it " << what
                  << '\n';
            s.status = 1;
        }
    }
}

// Prints one file's outcome and notes what makes the run fail.
bool report(DecodeRun& s, std::string_view text, const CodeBlockRead& read)
{
    FileNotes notes;
    printFile(s, s.printer, s.out, text, read, notes);
    tell(s, notes);
    return bool(s.out);  // when false the caller says why; nothing more can be printed
}

// Reads a folder's files on `jobs` threads, each of which also prints its
// block into a buffer of its own; this thread writes the buffers in name order.
bool decodeFolder(DecodeRun& s, const GameFolder& folder, unsigned jobs,
                  const std::function<void(unsigned, std::size_t)>& beforeBlock)
{
    if (jobs <= 1) {
        std::string text;
        return batch::readInOrder(folder, {.jobs = 1, .first = 0, .beforeBlock = beforeBlock},
                                  [&](std::size_t i, const CodeBlockRead& read) {
                                      folder.textOf(i, text);
                                      return report(s, text, read);
                                  });
    }
    struct Printed {
        std::string out;
        std::vector<FileNotes> notes;  // of the block's files that have any
    };
    std::vector<Printed> slots(batch::inOrderSlots(jobs));
    std::vector<std::unique_ptr<Printer>> printers;  // one a reader: a printer keeps its line
    for (unsigned j = 0; j < jobs; ++j)
        printers.push_back(makePrinter(s.format));
    const std::size_t count = folder.names().size();
    return batch::runInOrder({.blocks = batch::readBlocks(0, count),
                              .jobs = jobs,
                              .work =
                                  [&](unsigned job, std::size_t b, std::size_t slot) {
                                      if (beforeBlock)
                                          beforeBlock(job, b);
                                      std::ostringstream out;
                                      std::string text;
                                      Printed& printed = slots[slot];
                                      printed.notes.clear();
                                      FileNotes notes;
                                      const auto [from, to] = batch::filesOfBlock(b, 0, count);
                                      for (std::size_t i = from; i < to; ++i) {
                                          folder.textOf(i, text);
                                          printFile(s, *printers[job], out, text, folder.readListed(i), notes);
                                          if (!notes.empty())
                                              printed.notes.push_back(std::exchange(notes, {}));
                                      }
                                      printed.out = std::move(out).str();
                                  },
                              .take =
                                  [&](std::size_t, std::size_t slot) {
                                      const Printed& printed = slots[slot];
                                      for (const auto& notes : printed.notes)
                                          tell(s, notes);
                                      s.out.write(printed.out.data(), static_cast<std::streamsize>(printed.out.size()));
                                      return bool(s.out);
                                  }});
}

}  // namespace

int runDecode(const DecodeOptions& options, std::ostream& out, std::ostream& err)
{
    // Each table is read once per run; the first-match rule is the decoder's own.
    std::array<TableLoad, kParameterCount> tables;
    int tableStatus = 0;
    std::set<std::string> told;
    for (const auto& p : kTuningParameters) {
        auto& load = tables[p.index()];
        load = loadSignatureTable(p, options.tables);
        for (const auto& folder : load.unsearchable)
            if (told.insert(folder).second)
                err << "zelvaro-cli: warning: " << printable(folder) << '\n';
        if (!load.warning.empty())
            err << "zelvaro-cli: warning: " << printable(load.warning) << '\n';
        if (load.error) {
            err << "zelvaro-cli: table " << printable(load.error->message()) << '\n';
            tableStatus = 1;
        }
    }

    const unsigned jobs = options.jobs == 0 ? batch::defaultReaders() : std::min(options.jobs, batch::kMaxReaders);
    // Every folder is listed before anything is printed, so that warnings
    // come first.
    std::vector<Source> sources;
    for (const auto& path : options.paths) {
        std::error_code error;
        Source source{path, nullptr};
        if (std::filesystem::is_directory(path, error)) {
            source.folder = std::make_unique<GameFolder>(path);
            const GameFolder& folder = *source.folder;
            for (const auto& special : folder.passedOver())
                err << "zelvaro-cli: " << printable(folder.textOf(special)) << ": "
                    << make_error_code(FileErrc::not_regular_file).message() << ", passed over\n";
            if (!folder.error() && folder.names().empty())
                err << "zelvaro-cli: " << printable(pathText(path)) << ": a folder with no .rp3 files\n";
        }
        sources.push_back(std::move(source));
    }

    const auto printer = makePrinter(options.format);
    printer->header(out);
    DecodeRun run{tables, options.format, *printer, out, err};
    run.status = tableStatus;
    for (const auto& source : sources) {
        bool ok = true;
        if (!source.folder) {
            ok = report(run, pathText(source.path), ReadCodeBlock(source.path));
        } else if (const auto& error = source.folder->error()) {
            ok = report(run, pathText(source.path), {.error = error});
        } else if (const auto gone = source.folder->openForReading()) {
            ok = report(run, pathText(source.path), {.error = gone});
        } else {
            ok = decodeFolder(run, *source.folder, jobs, options.beforeBlock);
            source.folder->closeForReading();
        }
        if (!ok)
            break;
    }
    return run.status;
}

int runTables(const TableFolders& tables, std::ostream& out)
{
    int status = 0;
    bool missing = false;
    std::vector<std::string> unsearchable;
    for (const auto& p : kTuningParameters) {
        const TableLoad load = loadSignatureTable(p, tables);
        for (const auto& folder : load.unsearchable)
            if (std::ranges::find(unsearchable, folder) == unsearchable.end())
                unsearchable.push_back(folder);
        out << p.tableFile << ": ";
        if (load.error && load.error->code == std::errc::no_such_file_or_directory) {
            out << "missing (" << printable(tables.folders.size() > 1 ? load.error->what : load.error->message())
                << ")";
            status = 1;
            missing = true;
        } else if (load.error) {
            out << "cannot be read (" << printable(load.error->message()) << ")";
            status = 1;
        } else {
            out << printable(pathText(load.path)) << ", " << load.table.entryCount() << " of " << p.entryCount
                << " entries";
            if (load.table.entryCount() < p.entryCount) {
                out << " (damaged: too short)";
                status = 1;
            }
            // Two entries alike: a code that decodes as one of them only, which a table made from saves with a
            // slider left unmoved would hold.
            std::map<TuningCode, int> seen;
            for (int k = 1; k <= load.table.entryCount(); ++k)
                if (const auto [at, fresh] = seen.emplace(load.table.entry(k), k); !fresh)
                    out << "; warning: entries " << at->second << " and " << k << " hold the same code";
        }
        if (!load.warning.empty())
            out << "; " << printable(load.warning);
        out << '\n';
    }
    for (const auto& folder : unsearchable)
        out << "Note: " << printable(folder) << '\n';
    // One folder a line: a name may hold spaces ("Program Files").
    out << "Searched, in this order:\n";
    for (const auto& folder : tables.folders)
        out << "  " << printable(pathText(folder)) << '\n';
    if (!tables.playerFolder.empty())
        out << "Put tables in " << printable(pathText(tables.playerFolder)) << '\n';
    if (missing)
        out << "No tables? Make all seven from 101 of your own saves: zelvaro-cli build-tables SAMPLE_FOLDER, "
               "or \"Make tables from saves...\" in the window (Ctrl+Shift+T)\n";
    return status;
}

}  // namespace zelvaro::cli
