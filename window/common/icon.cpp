/*
 * Builds the window icon from pixel data compiled in, with no file to load.
 */
#include "window/common/icon.h"

#include <QPixmap>

#include "window/common/zelvaro.xpm"

QIcon zelvaroIcon()
{
    return QIcon(QPixmap(zelvaro_xpm));
}
