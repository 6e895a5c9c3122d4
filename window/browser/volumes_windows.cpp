/*
 * Lists each drive Qt reports, in Qt's order, by root path.
 */
#include <QDir>

#include "window/browser/drive_list.h"

std::vector<Volume> listVolumes()
{
    std::vector<Volume> volumes;
    for (const QFileInfo& drive : QDir::drives())
        volumes.push_back({drive.absolutePath()});
    return volumes;
}
