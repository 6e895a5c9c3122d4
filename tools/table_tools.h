#pragma once

// Making signature tables from sample game files, and printing them.
//
// Samples: one game file per setting of a parameter, "01.rp3" ... "99.rp3",
// "100.rp3", "101.rp3" (tires: "01.rp3" ... "11.rp3"); sample k holds, at the
// parameter's code offset, the code of entry k.
//
// Dump text: for each entry k and byte i (1 ... 4) one line
// "<key>(<k>,<i>)=<byte>" in decimal without leading zeros, ending in CR LF.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "decoder/file_io.h"
#include "decoder/tuning_parameter.h"
#include "tools/replace_file.h"

namespace zelvaro {

// What the replacement of the file said (an error, which may also be one
// met before it, such as a sample that could not be read: then nothing was
// written; warnings; the bytes of an older, longer table kept beyond the
// entries), and what was written.
struct ToolOutcome : ReplaceOutcome {
    std::filesystem::path written{};  // the file made or replaced
    std::size_t bytes = 0;            // its size

    static ToolOutcome failed(FileError error)
    {
        ToolOutcome outcome;
        outcome.error = std::move(error);
        return outcome;
    }
};

// Reads the parameter's code from every sample in `sampleFolder` and writes
// them in order as the table `tableFile`. Every sample is read before the table
// is touched, and the table is replaced whole, so after any failure it is as it
// was. Bytes of an older table beyond the entries are kept.
ToolOutcome buildTable(const TuningParameter& parameter, const std::filesystem::path& sampleFolder,
                       const std::filesystem::path& tableFile);

// The dump text of a table's bytes; none when it is shorter than full (no
// byte is ever invented). Bytes beyond the entries are ignored.
std::optional<std::string> formatTableDump(const TuningParameter& parameter, std::span<const std::uint8_t> table);

// Reads the table whole, then writes its dump text as `textFile`, replaced whole.
// A missing or short table is an error and leaves `textFile` as it was.
ToolOutcome dumpTable(const TuningParameter& parameter, const std::filesystem::path& tableFile,
                      const std::filesystem::path& textFile);

// The parameter's table `tableFile` read whole: its first tableBytes() bytes,
// or an error (missing, unreadable, or shorter than full, saying how many entries it holds).
struct TableRead {
    std::optional<FileError> error;
    std::vector<std::uint8_t> bytes;
};
TableRead readFullTable(const TuningParameter& parameter, const std::filesystem::path& tableFile);

// The parameter's table made of the codes of the samples in `sampleFolder`
// (entryCount * 4 bytes), or the sample it failed on.
TableRead readSamples(const TuningParameter& parameter, const std::filesystem::path& sampleFolder);

// A table from elsewhere (one a player was given, dropped on the window) is
// at most this: a full table and room for what a sane one adds. A larger file
// is no table, and is never read whole.
inline constexpr std::uint64_t kMaxTableFileBytes = std::uint64_t{64} * 1024;

// `file` read as the parameter's table to install: a regular file of at most
// kMaxTableFileBytes (else an error naming its size) holding a full table
// (else readFullTable()'s error); its bytes, all of them.
TableRead readTableToInstall(const TuningParameter& parameter, const std::filesystem::path& file);

// `table` (read by readTableToInstall()) written whole as the parameter's
// table in `folder`, made if missing; a file there whose name differs only in
// case ("ENGINE.SIG") is the one replaced.
ToolOutcome installTable(const TuningParameter& parameter, std::span<const std::uint8_t> table,
                         const std::filesystem::path& folder);

// The window's two commands: "aero.sig" from the samples of `toolFolder`, and "aero.txt" from that table.
// A file there whose name differs only in case ("AERO.SIG") is the one read and replaced, as samples
// named so ("01.RP3") are read.
ToolOutcome BuildAeroTable(const std::filesystem::path& toolFolder);
ToolOutcome DumpAeroTable(const std::filesystem::path& toolFolder);

}  // namespace zelvaro
