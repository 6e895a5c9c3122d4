#pragma once

// Small fixtures for tests that work on real files.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zelvaro::testing {

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Every entry below a folder with its kind, permissions and content, to show
// that nothing was created, removed or changed.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::filesystem::path& folder);

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);
std::string readText(const std::filesystem::path& file);
void writeText(const std::filesystem::path& file, const std::string& text);

// Whether permission bits stop this process (they do not for root).
bool permissionsApply();

// Whether this platform makes symbolic links: Windows asks for a privilege
// that a user may lack, and wine has none.
bool symlinksWork();
inline constexpr const char* kNoSymlinks = "this platform makes no symbolic links here";

}  // namespace zelvaro::testing
