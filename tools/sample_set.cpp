/*
 * Turns a folder of 101 game saves into tuning tables, and helps take and check those saves.
 * Sample number, table entry and setting value are tied together by a few small functions, which
 * the instructions, the checks and the tables share. buildTables() has readSampleSet() read the
 * codes, compare neighbouring samples, fill each table and decode it again; only then does it look
 * at the destinations and install the tables in row order. While saves are being taken,
 * checkNextSample() compares one with its predecessor, and checkSamples() picks the settings to
 * save again for checkSave(). Failures come back inside the results, so a caller must look at
 * those first.
 */
#include "tools/sample_set.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <random>

#include "decoder/found_name.h"
#include "decoder/signature_table.h"
#include "tools/sample_names.h"

namespace zelvaro {

namespace {

// Tires, and any table of fewer entries than the set has samples: one entry per run of samples.
int samplesPerEntry(const TuningParameter& parameter)
{
    // For 11 entries this is 100 / 10 = 10 samples per entry, with entry 11 reached by sample 101
    // alone. The table needs at least two entries, since entryCount - 1 is the divisor.
    return parameter.entryCount == kSampleSetSize ? 1 : (kSampleSetSize - 1) / (parameter.entryCount - 1);
}

// Both numbers are 1-based, hence the - 1 before the integer division and the + 1 after it. At 10
// samples per entry, samples 1 to 10 give entry 1, sample 11 gives 9 + 1 samples later entry 2,
// and sample 101 gives 100 / 10 + 1 = 11.
int entryOfSample(const TuningParameter& parameter, int k)
{
    return (k - 1) / samplesPerEntry(parameter) + 1;
}

// A value as the game's slider shows it, without the "%": "-26".
std::string valueText(SettingValue value)
{
    return std::to_string(value);
}

// For samples that can be read but whose codes contradict the set; `file` is the sample to look
// at, and `what` tells the player which slider to check.
FileError mismatch(const std::filesystem::path& file, std::string what)
{
    return {.path = file, .code = std::make_error_code(std::errc::invalid_argument), .what = std::move(what)};
}

}  // namespace

SettingValue sampleSetValue(const TuningParameter& parameter, int k)
{
    return parameter.valueOfEntry(entryOfSample(parameter, k));
}

// The inverse of entryOfSample(), giving the first sample of the entry's run: at 10 samples per
// entry, entry 2 gives 10 * 1 + 1 = 11.
int sampleOfEntry(const TuningParameter& parameter, int entry)
{
    return samplesPerEntry(parameter) * (entry - 1) + 1;
}

std::string settingName(const TuningParameter& parameter)
{
    // Shortening the view leaves the parameter's own caption as it is; the copy is made only on
    // return.
    std::string_view caption = parameter.caption;
    if (caption.ends_with(':'))
        caption.remove_suffix(1);
    return std::string(caption);
}

std::string sampleInstruction(int k)
{
    // The settings that move together, then those on a step of their own.
    std::map<SettingValue, std::vector<std::string>> byValue;
    // Split by entry count: a table with one entry per sample steps at each save, the others only
    // at the start of a run.
    std::vector<const TuningParameter*> many, few;
    for (const auto& p : kTuningParameters)
        (p.entryCount == kSampleSetSize ? many : few).push_back(&p);
    std::string text = "Set ";
    // Names the parameters as "A, B and C" with a single value, taken from the first of them. The
    // list must therefore not be empty, and its parameters must share their value at sample k.
    const auto list = [&text](const std::vector<const TuningParameter*>& parameters, int k) {
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            if (i > 0)
                text += i + 1 == parameters.size() ? " and " : ", ";
            text += settingName(*parameters[i]);
        }
        text += " to " + formatSetting(sampleSetValue(*parameters.front(), k));
    };
    list(many, k);
    // Each of these is listed alone with its own value, so two slower settings need not agree with
    // each other.
    for (const auto* p : few) {
        text += ", and ";
        list({p}, k);
    }
    return text + ", then save in the game";
}

// Stops at the first problem, leaving `codes` partly filled, so they count only when `error` is
// empty.
SampleRead readSample(const std::filesystem::path& file)
{
    SampleRead result;
    CodeBlockRead read = ReadCodeBlock(file);
    if (read.error) {
        result.error = std::move(read.error);
        // Only the text changes. The code stays no_such_file_or_directory, which readSampleCodes()
        // relies on to decide whether to look for the name in another case.
        if (result.error->code == std::errc::no_such_file_or_directory)
            result.error->what = "sample is missing";
        return result;
    }
    for (const auto& p : kTuningParameters) {
        const auto& code = read.block.codes[p.index()];
        // The block was read without an error but ended before this setting's code, so the file is
        // reported as too short, with its actual size beside the size needed.
        if (!code) {
            std::error_code ignored;
            const auto size = std::filesystem::file_size(file, ignored);
            result.error = FileError{.path = file,
                                     .code = FileErrc::too_short,
                                     .what = "sample is " + std::to_string(size) +
                                             " bytes, too short to hold the settings (they end at byte " +
                                             std::to_string(kCodeBlockOffset + kCodeBlockSize) + ")"};
            return result;
        }
        result.codes[p.index()] = *code;
    }
    return result;
}

namespace {

// Setting p of sample k holds sample k - 1's code: either its slider was not
// moved, or it already stood at this value for the sample before, which is
// then the wrong one. Both are said, with what to do for each.
std::string sameAsBefore(const TuningParameter& p, int k)
{
    const std::string before = "sample " + std::to_string(k - 1);
    const std::string value = formatSetting(sampleSetValue(p, k));
    // With a 101-entry table at k = 5, the slider should stand at -92. If it does, sample 4 was
    // saved at -92 instead of -94 and must be retaken; if not, sample 5 is the one to save again.
    return settingName(p) + " is the same as in " + before + ". If its slider shows " + value + ", " + before +
           " was saved at " + value + ": press Back one sample and save it at " +
           formatSetting(sampleSetValue(p, k - 1)) + "; otherwise set it to " + value + " and save again";
}

// Setting p moved in sample k where it should have stayed.
std::string changedSinceBefore(const TuningParameter& p, int k)
{
    // Reached only when samples k and k - 1 share an entry, so the value of sample k is also the
    // one the slider had before.
    return settingName(p) + " changed since sample " + std::to_string(k - 1) + ": leave it at " +
           formatSetting(sampleSetValue(p, k)) + " and save again";
}

}  // namespace

// Compares, for each setting, whether the set expects a step with whether the code changed.
// Several settings can be wrong at once, so the problems are gathered, one per line, rather than
// returned at the first.
std::optional<std::string> checkNextSample(const SampleCodes& previous, const SampleCodes& codes, int k)
{
    // Sample 1 has no predecessor, so `previous` is not looked at.
    if (k <= 1)
        return std::nullopt;
    // Tested before the single settings, so that a save repeated without touching the sliders
    // gives one message instead of one for each setting that should have moved.
    if (codes == previous)
        return "This save holds the same settings as sample " + std::to_string(k - 1) +
               ": set the sliders as said and save again";
    std::string problems;
    const auto add = [&problems](const std::string& problem) { problems += (problems.empty() ? "" : "\n") + problem; };
    for (const auto& p : kTuningParameters) {
        // At 10 samples per entry, this is true for k = 11 (entry 1 to 2) and false for k = 12
        // (both entry 2).
        const bool moves = entryOfSample(p, k) != entryOfSample(p, k - 1);
        const bool moved = codes[p.index()] != previous[p.index()];
        if (moves && !moved)
            add(sameAsBefore(p, k));
        else if (!moves && moved)
            add(changedSinceBefore(p, k));
    }
    if (problems.empty())
        return std::nullopt;
    return problems;
}

std::vector<int> checkSamples(const std::set<int>& careful, std::uint32_t seed)
{
    // One generator serves both the picks and the shuffle, so a given seed repeats the same list
    // with the same standard library.
    std::mt19937 random(seed);
    std::set<int> chosen;
    constexpr int kStretches = 5;
    for (int i = 0; i < kStretches; ++i) {
        // The stretches are 1 to 20, 21 to 40, 41 to 60, 61 to 80 and 81 to 101. The last takes
        // one sample more, because 101 does not divide by five. They do not overlap, so this loop
        // yields five different samples.
        const int first = 1 + i * (kSampleSetSize - 1) / kStretches;
        const int last = i + 1 == kStretches ? kSampleSetSize : (i + 1) * (kSampleSetSize - 1) / kStretches;
        chosen.insert(std::uniform_int_distribution<int>(first, last)(random));
    }
    for (const int k : careful) {
        // Sample 1 has none before it, and numbers outside the set add nothing. The set drops
        // repeats: careful samples 7 and 8 add 6, 7 and 8 once each.
        if (k > 1 && k <= kSampleSetSize)
            chosen.insert(k - 1);
        if (k >= 1 && k <= kSampleSetSize)
            chosen.insert(k);
    }
    // std::shuffle needs random access, which a std::set does not offer, so the numbers are copied
    // out first.
    std::vector<int> order(chosen.begin(), chosen.end());
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

// `samples` is indexed by sample number, so it must reach at least kSampleSetSize, and k must lie
// in 1 to kSampleSetSize.
std::optional<CheckDisagreement> checkSave(const SampleCodeSet& samples, int k, const SampleCodes& check)
{
    CheckDisagreement found;
    // The run of samples that share one entry: at 10 per entry, entry 2 gives 11 to 20, while
    // entry 11 gives just 101, where the size limit ends the loop.
    const auto samplesOf = [](const TuningParameter& p, int entry) {
        std::vector<int> run;
        for (int j = sampleOfEntry(p, entry); j <= kSampleSetSize && entryOfSample(p, j) == entry; ++j)
            run.push_back(j);
        return run;
    };
    const auto list = [](const std::vector<int>& run) {
        return run.size() == 1 ? "sample " + std::to_string(run.front())
                               : "samples " + std::to_string(run.front()) + " to " + std::to_string(run.back());
    };
    for (const auto& p : kTuningParameters) {
        const std::size_t i = p.index();
        if (check[i] == samples[k][i])
            continue;
        const int entry = entryOfSample(p, k);
        const auto asked = samplesOf(p, entry);
        // The whole run is marked, since the samples in it were meant to hold one code and the
        // check save alone cannot tell which was set wrongly.
        found.retake.insert(asked.begin(), asked.end());
        int holder = 0;
        // Looks for the entry whose code the check save holds, comparing the first sample of each
        // run as its representative. Entries count from 1, so 0 is free to mean that none was
        // found.
        for (int e = 1; e <= p.entryCount && holder == 0; ++e)
            if (samples[sampleOfEntry(p, e)][i] == check[i])
                holder = e;
        std::string reason = settingName(p) + ": this save, set to " + formatSetting(sampleSetValue(p, k)) + ", ";
        if (holder != 0) {
            const auto other = samplesOf(p, holder);
            // Either side may be the wrong one. If a check of sample 30 holds the code of sample
            // 31 for a 101-entry setting, both 30 and 31 are to be retaken.
            found.retake.insert(other.begin(), other.end());
            reason += "holds the code of " + list(other) + " (" + formatSetting(p.valueOfEntry(holder)) +
                      "): one of them was saved at another value";
        } else {
            reason += "holds a code no sample holds: " + list(asked) + " or this save was made at another value";
        }
        found.reason += (found.reason.empty() ? "" : "\n") + reason;
    }
    // A differing setting adds at least one sample to `retake`, so an empty set means that each
    // code agreed.
    if (found.retake.empty())
        return std::nullopt;
    return found;
}

std::optional<SampleCodes> sampleCodesOf(std::span<const std::uint8_t> file)
{
    // Must come before subspan(), which is undefined when asked for more bytes than the span has.
    if (file.size() < kCodeBlockOffset + kCodeBlockSize)
        return std::nullopt;
    const auto block = file.subspan(kCodeBlockOffset, kCodeBlockSize);
    // One byte other than zero is enough to get past this test; it tells a block not yet filled
    // from a written one, not a half-written block from a whole one.
    if (std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0; }))
        return std::nullopt;
    const CodeBlock parsed = parseCodeBlock(block);
    SampleCodes codes{};
    for (const auto& p : kTuningParameters)
        codes[p.index()] = *parsed.codes[p.index()];
    return codes;
}

SampleCodeSetRead readSampleCodes(const std::filesystem::path& folder)
{
    SampleCodeSetRead result;
    // One slot more than there are samples, so that sample k sits at index k; slot 0 keeps its
    // default and must be skipped.
    result.samples.resize(kSampleSetSize + 1);
    result.paths.resize(kSampleSetSize + 1);
    for (int k = 1; k <= kSampleSetSize; ++k) {
        auto& path = result.paths[k];
        path = joinInFolder(folder, sampleFileName(k));
        SampleRead read = readSample(path);
        // Only a missing file leads to a second look. A sample that exists but is unreadable or
        // too short is reported under its exact name.
        if (read.error && read.error->code == std::errc::no_such_file_or_directory)
            if (auto other = sampleInAnotherCase(folder, k)) {
                // `path` refers into result.paths, so later messages name the file that was really
                // read.
                path = std::move(*other);
                read = readSample(path);
            }
        if (read.error) {
            result.error = std::move(read.error);
            return result;
        }
        result.samples[k] = read.codes;
    }
    return result;
}

// On an error, tables of earlier parameters may already be filled, so `tables` is to be used only
// when `error` is empty.
SampleSetTables readSampleSet(const std::filesystem::path& folder)
{
    SampleSetTables result;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        result.error = FileError{.path = folder,
                                 .code = error ? error : std::make_error_code(std::errc::not_a_directory),
                                 .what = error ? error.message() : "not a folder of samples"};
        return result;
    }
    SampleCodeSetRead read = readSampleCodes(folder);
    if (read.error) {
        result.error = std::move(read.error);
        return result;
    }
    const auto& samples = read.samples;
    const auto& paths = read.paths;
    const auto name = [](int k) { return sampleFileName(k); };
    for (const auto& p : kTuningParameters) {
        const std::size_t i = p.index();
        // Sample by sample: a setting moves exactly where the set says, and holds its code between.
        for (int k = 2; k <= kSampleSetSize; ++k) {
            const bool moves = entryOfSample(p, k) != entryOfSample(p, k - 1);
            // Comparing neighbours finds a slider that was not moved or moved too early, and also
            // shows that each run holds one code, on which the table below depends.
            const bool same = samples[k][i] == samples[k - 1][i];
            const std::string value = valueText(sampleSetValue(p, k));
            if (moves && same)
                result.error = mismatch(paths[k], settingName(p) + ": " + name(k - 1) + " and " + name(k) +
                                                      " hold the same code; was the slider moved to " + value +
                                                      " for " + name(k) + "?");
            else if (!moves && !same)
                result.error =
                    mismatch(paths[k], settingName(p) + ": " + name(k) + " holds another code than " + name(k - 1) +
                                           "; was the slider left at " + value + " for " + name(k) + "?");
            if (result.error)
                return result;
        }
        auto& table = result.tables[i];
        // Remembers which sample first held each code. The neighbour check cannot see a repeat
        // further apart, such as entries 3 and 7 alike, which would leave one code standing for
        // two values.
        std::map<TuningCode, int> seen;
        for (int entry = 1; entry <= p.entryCount; ++entry) {
            // The first sample can speak for its run, because the loop above has returned already
            // if any code within a run differed.
            const int k = sampleOfEntry(p, entry);
            const TuningCode& code = samples[k][i];
            if (const auto [at, fresh] = seen.emplace(code, k); !fresh) {
                result.error = mismatch(paths[k], settingName(p) + ": " + name(at->second) + " and " + name(k) +
                                                      " hold the same code; was the slider moved to " +
                                                      valueText(sampleSetValue(p, k)) + " for " + name(k) + "?");
                return result;
            }
            // Appended in entry order, since the position in the table is what ties a code to its
            // value.
            table.insert(table.end(), code.begin(), code.end());
        }
        // The round trip: each sample decoded with the new table gives the value it was saved with.
        const SignatureTable made = SignatureTable::parse(p, table);
        for (int k = 1; k <= kSampleSetSize; ++k)
            if (made.lookUp(samples[k][i]) != sampleSetValue(p, k)) {
                result.error = mismatch(paths[k], settingName(p) + ": " + name(k) + " does not decode as " +
                                                      valueText(sampleSetValue(p, k)) + " with the new table");
                return result;
            }
    }
    return result;
}

std::vector<std::filesystem::path> existingTables(const std::filesystem::path& folder)
{
    // Filled in row order, so the first path, which buildTables() names when it refuses, belongs
    // to the earliest such parameter.
    std::vector<std::filesystem::path> existing;
    for (const auto& p : kTuningParameters)
        if (FoundName found = findInFolder(folder, p.tableFile); found.exists)
            existing.push_back(std::move(found.path));
    return existing;
}

namespace {

// Why `file` could not be replaced by a table in `folder`, found before
// anything is written: a folder in its place, a file or a folder we may not
// write, or too little room for `bytes`.
std::optional<FileError> destinationProblem(const std::filesystem::path& file, std::uintmax_t bytes)
{
    const std::filesystem::path folder = file.parent_path();
    std::error_code error;
    // A file that does not exist yet passes this test and the next, as a new table may be created
    // there.
    const auto status = std::filesystem::status(file, error);
    if (std::filesystem::is_directory(status))
        return FileError{.path = file, .code = std::make_error_code(std::errc::is_a_directory), .what = "is a folder"};
    // Opening for both reading and writing neither creates nor truncates a file, so the probe
    // leaves an existing table's contents alone.
    if (std::filesystem::exists(status) && !std::fstream(file, std::ios::in | std::ios::out | std::ios::binary))
        return FileError{.path = file,
                         .code = std::make_error_code(std::errc::permission_denied),
                         .what = "cannot be written"};
    // When the free space cannot be found out, the question is left to the write itself rather
    // than treated as a refusal.
    const auto room = std::filesystem::space(folder, error);
    if (!error && room.available < bytes)
        return FileError{.path = folder,
                         .code = std::make_error_code(std::errc::no_space_on_device),
                         .what = "not enough room for the tables (" + std::to_string(bytes) + " bytes)"};
    return std::nullopt;
}

std::string tableList(std::span<const TuningParameter> parameters)
{
    std::string text;
    for (const auto& p : parameters)
        text += (text.empty() ? "" : ", ") + std::string(p.tableFile);
    return text;
}

}  // namespace

SampleSetOutcome buildTables(const std::filesystem::path& sampleFolder, const std::filesystem::path& tableFolder,
                             bool replace)
{
    SampleSetOutcome outcome;
    // The whole set is read and checked before the table folder is looked at, so a bad sample is
    // reported first and leaves the tables untouched.
    SampleSetTables set = readSampleSet(sampleFolder);
    if (set.error) {
        outcome.error = std::move(set.error);
        return outcome;
    }
    // Recorded even when `replace` is true, so the caller can tell which tables were there
    // beforehand.
    outcome.existing = existingTables(tableFolder);
    if (!replace && !outcome.existing.empty()) {
        outcome.error = FileError{.path = outcome.existing.front(),
                                  .code = std::make_error_code(std::errc::file_exists),
                                  .what = "a table is already there (" + std::to_string(outcome.existing.size()) +
                                          " of the seven); nothing was written"};
        return outcome;
    }
    // Found before the first table is written, so that what can be known
    // leaves the set as it was rather than mixed.
    std::uintmax_t bytes = 0;
    // Room is asked for the sum of the tables, not for each alone, since they are written one
    // after another.
    for (const auto& p : kTuningParameters)
        bytes += set.tables[p.index()].size();
    std::error_code error;
    // With no folder yet there is nothing to probe; installTable() makes it.
    if (std::filesystem::exists(tableFolder, error))
        for (const auto& p : kTuningParameters)
            if (auto problem = destinationProblem(findInFolder(tableFolder, p.tableFile).path, bytes)) {
                problem->what += "; no table was written";
                outcome.error = std::move(problem);
                return outcome;
            }
    for (const auto& p : kTuningParameters) {
        ToolOutcome written = installTable(p, set.tables[p.index()], tableFolder);
        if (written.error) {
            const std::span<const TuningParameter> all = kTuningParameters;
            // The loop runs in row order, so the index of the failing table is also the number
            // already written. A failure at index 2 lists the first two tables as new, and the
            // third onward as they were.
            const std::size_t done = p.index();
            outcome.error = std::move(written.error);
            outcome.error->what =
                outcome.error->reason() + "; " +
                (done == 0 ? std::string("no table was written")
                           : "new: " + tableList(all.first(done)) + "; as they were: " + tableList(all.subspan(done)));
            return outcome;
        }
        // Kept on a later failure too, so `written` can hold some outcomes while `error` is set.
        outcome.written.push_back(std::move(written));
    }
    return outcome;
}

}  // namespace zelvaro
