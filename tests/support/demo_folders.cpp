/*
 * Makes tables from the seed, then writes them and, on request, matching games to disk.
 */
#include "support/demo_folders.h"

namespace zelvaro::testing {

DemoFolders::DemoFolders(std::uint32_t seed, Games withGames) : set(demo::makeTables(seed))
{
    demo::writeTables(tables.path(), set);
    if (withGames == Games::demo)
        demo::writeDemoGames(games.path(), set);
}

}  // namespace zelvaro::testing
