#pragma once

#include <filesystem>

namespace zelvaro::cli {

// The folder that holds this program's executable; the tables lie there by default.
std::filesystem::path programFolder(const char* argv0);

}  // namespace zelvaro::cli
