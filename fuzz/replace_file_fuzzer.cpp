// Replacing a file with a failure injected at any step (a short write
// among them), over a sparse file or with a second run at once: afterwards
// the file holds its old content or a new one a run reported, whole, byte
// for byte, every hard link agrees, and no temporary or copy of ours is left.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "scratch_folder.h"
#include "tools/replace_file.h"

using namespace zelvaro;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// `bytes` as the file's content; the first `hole` bytes (zeros) are left a hole.
void write(const std::filesystem::path& file, const Bytes& bytes, std::size_t hole = 0)
{
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.seekp(static_cast<std::streamoff>(hole));
        out.write(reinterpret_cast<const char*>(bytes.data() + hole),
                  static_cast<std::streamsize>(bytes.size() - hole));
    }
    std::filesystem::resize_file(file, bytes.size());  // a hole with nothing after it still counts
}

constexpr std::size_t kHole = 1 << 16;

// The system's calls, of which the `failAt`-th (counting every call) fails;
// with `shortWrite`, a failing write writes half its bytes first.
class Failing : public ReplaceCalls {
public:
    Failing(int failAt, bool shortWrite) : failAt_(failAt), shortWrite_(shortWrite) {}
    std::error_code write(NativeFile f, std::uint64_t o, std::span<const std::uint8_t> b) override
    {
        if (!next())
            return ReplaceCalls::write(f, o, b);
        if (shortWrite_)
            (void)ReplaceCalls::write(f, o, b.first(b.size() / 2));
        return fail();
    }
    std::error_code truncate(NativeFile f, std::uint64_t size) override
    {
        return next() ? fail() : ReplaceCalls::truncate(f, size);
    }
    std::error_code sync(NativeFile f) override { return next() ? fail() : ReplaceCalls::sync(f); }
    std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        return next() ? fail() : ReplaceCalls::rename(from, to);
    }
    std::error_code syncFolder(const std::filesystem::path& folder) override
    {
        return next() ? fail() : ReplaceCalls::syncFolder(folder);
    }

private:
    bool next() { return ++calls_ == failAt_; }
    static std::error_code fail() { return std::make_error_code(std::errc::no_space_on_device); }
    int failAt_;
    bool shortWrite_;
    int calls_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int failAt = data[0] % 32;  // 0: nothing fails
    const bool linked = data[1] & 1;
    const bool sparse = data[1] & 4;
    const bool shortWrite = data[1] & 8;
    const bool concurrent = data[1] & 16;
    const bool keepTail = (data[1] & 2) && !concurrent;  // with two runs, whose old tail is kept depends on their order
    const std::size_t split = data[2] % (size - 2);
    Bytes old(data + 3, data + 3 + split);
    const Bytes fresh(data + 3 + split, data + size);
    if (sparse)
        old.insert(old.begin(), kHole, 0);  // a hole first, then the data
    Bytes other = fresh;
    other.push_back(0x5a);  // the second run's, told apart from the first's

    static const auto folder = fuzz::scratchFolder("replace");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove(entry.path());
    const auto target = folder / "t.sig", link = folder / "u.sig";
    write(target, old, sparse ? kHole : 0);
    if (linked)
        std::filesystem::create_hard_link(target, link);

    Failing calls(failAt, shortWrite);
    bool otherDone = false;
    std::thread second;
    if (concurrent)
        second = std::thread([&] { otherDone = !replaceFile(target, other).error; });
    const ReplaceOutcome outcome = replaceFile(target, fresh, calls, {.keepTail = keepTail});
    if (second.joinable())
        second.join();
    if (concurrent && !otherDone)
        std::abort();  // the run without failures must succeed, whatever the other does
    Bytes expected = fresh;
    if (keepTail && old.size() > fresh.size())
        expected.insert(expected.end(), old.begin() + static_cast<std::ptrdiff_t>(fresh.size()), old.end());
    const Bytes now = read(target);
    // A lost update: neither the content of a run that succeeded nor, with none, the old one.
    const bool whole = concurrent ? now == other || (!outcome.error && now == expected)
                                  : (outcome.error ? now == old : now == expected);
    if (!whole)
        std::abort();
    if (linked && read(link) != now)
        std::abort();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (name != "t.sig" && name != "u.sig")
            std::abort();  // a temporary or a copy left behind
    }
    return 0;
}
