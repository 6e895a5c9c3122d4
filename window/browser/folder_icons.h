#pragma once

#include <QIcon>

// Our own folder icons, drawn in code: no icon theme lookups and no image
// plugins at start, one size for the open and the closed folder, and each
// size drawn only once it is shown.
QIcon folderIcon(bool open);
