#pragma once

// The demo's signature tables (and, where asked, its game files) in
// temporary folders of their own: what the command line's, the decoder's
// and the window's tests start from.

#include "demo/demo_data.h"
#include "support/temp_dir.h"

namespace zelvaro::testing {

struct DemoFolders {
    enum class Games { demo, none };
    // Tables made from `seed` in `tables`; the demo games in `games`, or none.
    explicit DemoFolders(std::uint32_t seed = 1, Games games = Games::demo);

    demo::TableSet set;
    TempDir tables;
    TempDir games;
};

}  // namespace zelvaro::testing
