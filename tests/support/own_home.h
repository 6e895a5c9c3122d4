#pragma once

#include <filesystem>

#include "support/environment.h"
#include "support/temp_dir.h"

namespace zelvaro::testing {

// A home of the test's own for its lifetime: HOME, the XDG folders and, for
// Windows programs, APPDATA, LOCALAPPDATA and USERPROFILE name folders in a
// fresh temporary one, so that the tables and settings of whoever runs the
// tests never change a result, and a fault never writes among them. The
// shared data folders (XDG_DATA_DIRS) are the fixture's too: an installed
// package's tables are the machine's, not the test's.
class OwnHome {
public:
    OwnHome();

    const std::filesystem::path& home() const { return home_; }

private:
    TempDir root_;
    std::filesystem::path home_;
    ScopedEnvironment environment_;
};

}  // namespace zelvaro::testing
