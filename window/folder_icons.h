#pragma once

#include <QIcon>

// Our own folder icons, drawn in code: no icon theme lookups and no image
// plugins at start, and one size for the open and the closed folder.
QIcon folderIcon(bool open);
