/*
 * Turns a folder of saves into the set's tables and tells what each save must hold. One mapping
 * between sample number and table entry drives the instruction text, the check of a new sample
 * against the one before it, and the check of a whole set. buildTables() first reads and verifies
 * the samples, then looks for tables already in the target folder, then installs, so nothing is
 * written until the set has passed. Errors travel as values in the result structs, and callers
 * must test them before using the data beside them.
 */
#include "tools/sample_set.h"

#include <map>

#include "decoder/found_name.h"
#include "decoder/signature_table.h"
#include "tools/sample_names.h"

namespace zelvaro {

namespace {

// Tires, and any table of fewer entries than the set has samples: one entry per run of samples.
int samplesPerEntry(const TuningParameter& parameter)
{
    // A table of 11 entries gets (101 - 1) / (11 - 1) = 10 samples per entry. The entry count must
    // lie between 2 and kSampleSetSize: 1 would divide by zero here, and a larger count would give
    // 0, by which entryOfSample() divides.
    return parameter.entryCount == kSampleSetSize ? 1 : (kSampleSetSize - 1) / (parameter.entryCount - 1);
}

int entryOfSample(const TuningParameter& parameter, int k)
{
    // At 10 samples per entry, samples 1 to 10 give entry 1, samples 11 to 20 give entry 2, and
    // sample 101 alone gives entry 11.
    return (k - 1) / samplesPerEntry(parameter) + 1;
}

// A value as the game's slider shows it, without the "%": "-26".
std::string valueText(SettingValue value)
{
    return std::to_string(value);
}

FileError mismatch(const std::filesystem::path& file, std::string what)
{
    return {.path = file, .code = std::make_error_code(std::errc::invalid_argument), .what = std::move(what)};
}

}  // namespace

SettingValue sampleSetValue(const TuningParameter& parameter, int k)
{
    return parameter.valueOfEntry(entryOfSample(parameter, k));
}

int sampleOfEntry(const TuningParameter& parameter, int entry)
{
    // The first sample of the entry's run. At 10 samples per entry, entry 2 is sample 11 and entry
    // 11 is sample 101, which entryOfSample() maps back to the same entries.
    return samplesPerEntry(parameter) * (entry - 1) + 1;
}

std::string settingName(const TuningParameter& parameter)
{
    std::string_view caption = parameter.caption;
    if (caption.ends_with(':'))
        caption.remove_suffix(1);
    return std::string(caption);
}

std::string sampleInstruction(int k)
{
    // The settings that move together, then those on a step of their own.
    std::map<SettingValue, std::vector<std::string>> byValue;
    std::vector<const TuningParameter*> many, few;
    for (const auto& p : kTuningParameters)
        (p.entryCount == kSampleSetSize ? many : few).push_back(&p);
    std::string text = "Set ";
    const auto list = [&text](const std::vector<const TuningParameter*>& parameters, int k) {
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            if (i > 0)
                text += i + 1 == parameters.size() ? " and " : ", ";
            text += settingName(*parameters[i]);
        }
        // The value comes from the first parameter alone, so the parameters of one list must share
        // their value at sample k, and the list must not be empty.
        text += " to " + formatSetting(sampleSetValue(*parameters.front(), k));
    };
    list(many, k);
    for (const auto* p : few) {
        text += ", and ";
        // A list of its own for each, because a parameter with fewer entries has its own value at
        // sample k.
        list({p}, k);
    }
    return text + ", then save in the game";
}

SampleRead readSample(const std::filesystem::path& file)
{
    SampleRead result;
    CodeBlockRead read = ReadCodeBlock(file);
    if (read.error) {
        result.error = std::move(read.error);
        // The text is replaced but the code is kept: readSampleSet() tests for it to decide
        // whether to look for the name in another case.
        if (result.error->code == std::errc::no_such_file_or_directory)
            result.error->what = "sample is missing";
        return result;
    }
    for (const auto& p : kTuningParameters) {
        const auto& code = read.block.codes[p.index()];
        // A code that the block read did not deliver is reported as a file that is too short. The
        // size is fetched for the message alone, through the overload that does not throw.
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

std::optional<std::string> checkNextSample(const SampleCodes& previous, const SampleCodes& codes, int k)
{
    // Sample 1 has nothing before it, so `previous` is not looked at and the caller may pass
    // whatever it has.
    if (k <= 1)
        return std::nullopt;
    std::string problems;
    // Gathers the problems of all settings, one per line, so the player can correct them in a
    // single new save. readSampleSet() differs: it stops at its first fault.
    const auto add = [&problems](const std::string& problem) { problems += (problems.empty() ? "" : "\n") + problem; };
    for (const auto& p : kTuningParameters) {
        // At 10 samples per entry this is true for samples 11, 21 and so on up to 101, and false
        // between them. With one entry per sample it is true for each k from 2.
        const bool moves = entryOfSample(p, k) != entryOfSample(p, k - 1);
        const bool moved = codes[p.index()] != previous[p.index()];
        const std::string value = formatSetting(sampleSetValue(p, k));
        if (moves && !moved)
            add(settingName(p) + " is the same as in sample " + std::to_string(k - 1) + ": set it to " + value +
                " and save again");
        else if (!moves && moved)
            add(settingName(p) + " changed since sample " + std::to_string(k - 1) + ": leave it at " + value +
                " and save again");
    }
    if (problems.empty())
        return std::nullopt;
    return problems;
}

SampleSetTables readSampleSet(const std::filesystem::path& folder)
{
    SampleSetTables result;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        // is_directory() can answer false without an error, when the path names something else, so
        // a code is supplied for that case.
        result.error = FileError{.path = folder,
                                 .code = error ? error : std::make_error_code(std::errc::not_a_directory),
                                 .what = error ? error.message() : "not a folder of samples"};
        return result;
    }
    // One element more than the set has samples, so that sample k sits at index k; index 0 stays
    // unused.
    std::vector<SampleCodes> samples(kSampleSetSize + 1);
    std::vector<std::filesystem::path> paths(kSampleSetSize + 1);
    for (int k = 1; k <= kSampleSetSize; ++k) {
        paths[k] = joinInFolder(folder, sampleFileName(k));
        SampleRead read = readSample(paths[k]);
        // Another case is tried for a missing file alone. A file that exists but is short or
        // unreadable is reported under its exact name, and when no other name is found the first
        // error stands.
        if (read.error && read.error->code == std::errc::no_such_file_or_directory)
            if (auto other = sampleInAnotherCase(folder, k)) {
                // Later messages take their path from here, so it must name the file that was
                // really read.
                paths[k] = std::move(*other);
                read = readSample(paths[k]);
            }
        if (read.error) {
            result.error = std::move(read.error);
            return result;
        }
        samples[k] = read.codes;
    }
    const auto name = [](int k) { return sampleFileName(k); };
    for (const auto& p : kTuningParameters) {
        const std::size_t i = p.index();
        // Sample by sample: a setting moves exactly where the set says, and holds its code between.
        for (int k = 2; k <= kSampleSetSize; ++k) {
            const bool moves = entryOfSample(p, k) != entryOfSample(p, k - 1);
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
        // Maps each code to the sample that first held it. The loop above compared neighbours;
        // this catches a code that returns further on, as when samples 5 and 9 match, which would
        // leave one code standing for two entries.
        std::map<TuningCode, int> seen;
        for (int entry = 1; entry <= p.entryCount; ++entry) {
            // The first sample of a run speaks for the whole run, whose codes were found equal
            // above.
            const int k = sampleOfEntry(p, entry);
            const TuningCode& code = samples[k][i];
            if (const auto [at, fresh] = seen.emplace(code, k); !fresh) {
                result.error = mismatch(paths[k], settingName(p) + ": " + name(at->second) + " and " + name(k) +
                                                      " hold the same code; was the slider moved to " +
                                                      valueText(sampleSetValue(p, k)) + " for " + name(k) + "?");
                return result;
            }
            table.insert(table.end(), code.begin(), code.end());
        }
        // The round trip: each sample decoded with the new table gives the value it was saved with.
        const SignatureTable made = SignatureTable::parse(p, table);
        // Goes through the whole set, including the samples inside a run that gave the table no
        // entry of their own.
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
    std::vector<std::filesystem::path> existing;
    for (const auto& p : kTuningParameters)
        if (FoundName found = findInFolder(folder, p.tableFile); found.exists)
            existing.push_back(std::move(found.path));
    return existing;
}

SampleSetOutcome buildTables(const std::filesystem::path& sampleFolder, const std::filesystem::path& tableFolder,
                             bool replace)
{
    SampleSetOutcome outcome;
    SampleSetTables set = readSampleSet(sampleFolder);
    if (set.error) {
        outcome.error = std::move(set.error);
        return outcome;
    }
    // Taken before anything is written, or the new tables would be listed too. It is filled with
    // `replace` as well, so the caller can tell which tables were there.
    outcome.existing = existingTables(tableFolder);
    if (!replace && !outcome.existing.empty()) {
        outcome.error = FileError{.path = outcome.existing.front(),
                                  .code = std::make_error_code(std::errc::file_exists),
                                  .what = "a table is already there (" + std::to_string(outcome.existing.size()) +
                                          " of the seven); nothing was written"};
        return outcome;
    }
    // Tables are installed one after another. A failure ends the loop but does not undo the tables
    // before it, and `written` then ends with the failed outcome.
    for (const auto& p : kTuningParameters) {
        ToolOutcome written = installTable(p, set.tables[p.index()], tableFolder);
        // Noted before the outcome is moved into the list. The error is copied, not moved, so that
        // the list's entry keeps it as well.
        const bool failed = written.error.has_value();
        if (failed)
            outcome.error = written.error;
        outcome.written.push_back(std::move(written));
        if (failed)
            break;
    }
    return outcome;
}

}  // namespace zelvaro
