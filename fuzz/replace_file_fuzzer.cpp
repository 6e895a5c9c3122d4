// Replacing a file with a failure injected at any step: afterwards the file
// holds its old content or the new one, whole, every hard link agrees, and
// no temporary or copy of ours is left.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

void write(const std::filesystem::path& file, const Bytes& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The system's calls, of which the `failAt`-th (counting every call) fails.
class Failing : public ReplaceCalls {
public:
    explicit Failing(int failAt) : failAt_(failAt) {}
    std::error_code write(NativeFile f, std::uint64_t o, std::span<const std::uint8_t> b) override
    {
        return next() ? fail() : ReplaceCalls::write(f, o, b);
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
    int calls_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int failAt = data[0] % 16;  // 0: nothing fails
    const bool linked = data[1] & 1;
    const bool keepTail = data[1] & 2;
    const std::size_t split = data[2] % (size - 2);
    const Bytes old(data + 3, data + 3 + split), fresh(data + 3 + split, data + size);

    static const auto folder = fuzz::scratchFolder("replace");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove(entry.path());
    const auto target = folder / "t.sig", other = folder / "u.sig";
    write(target, old);
    if (linked)
        std::filesystem::create_hard_link(target, other);

    Failing calls(failAt);
    const ReplaceOutcome outcome = replaceFile(target, fresh, calls, {.keepTail = keepTail});
    Bytes expected = fresh;
    if (keepTail && old.size() > fresh.size())
        expected.insert(expected.end(), old.begin() + static_cast<std::ptrdiff_t>(fresh.size()), old.end());
    const Bytes now = read(target);
    if (outcome.error ? now != old : now != expected)
        std::abort();
    if (linked && read(other) != now)
        std::abort();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (name != "t.sig" && name != "u.sig")
            std::abort();  // a temporary or a copy left behind
    }
    return 0;
}
