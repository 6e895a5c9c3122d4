/*
 * Builds an icon from an XPM image compiled into the program.
 */
#include "window/icon.h"

#include <QPixmap>

#include "window/zelvaro.xpm"

QIcon zelvaroIcon()
{
    return QIcon(QPixmap(zelvaro_xpm));
}
