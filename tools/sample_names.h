#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zelvaro {

// File name of sample k (1-based): two digits at least, "01.rp3" ... "99.rp3",
// then "100.rp3", "101.rp3". Never "1.rp3".
std::string sampleFileName(int k);

// Sample k of `folder` named in another case ("01.RP3", as samples copied
// from Windows often are), asked for once its exact name is found missing;
// none when there is no such name.
std::optional<std::filesystem::path> sampleInAnotherCase(const std::filesystem::path& folder, int k);

}  // namespace zelvaro
