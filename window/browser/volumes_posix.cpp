/*
 * Gathers the places to browse from: mounted file systems that are ready and not of a filtered
 * type, then the home folder, then the drives of wine prefixes. The last two are appended after
 * the sort, so they stay at the end whatever their paths.
 */
#include <QDir>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>

#include "window/browser/drive_list.h"
#include "window/browser/wine_prefixes.h"
#include "window/common/paths.h"

std::vector<Volume> listVolumes()
{
    std::vector<Volume> volumes;
    // What mountedVolumes() filters differs across Qt versions: filter here.
    static const QSet<QByteArray> pseudo{
        "proc",     "sysfs",           "tmpfs",      "devtmpfs", "devpts",     "cgroup",    "cgroup2",  "securityfs",
        "debugfs",  "tracefs",         "pstore",     "bpf",      "mqueue",     "hugetlbfs", "configfs", "fusectl",
        "autofs",   "binfmt_misc",     "efivarfs",   "ramfs",    "rpc_pipefs", "nsfs",      "nfsd",     "selinuxfs",
        "squashfs", "fuse.gvfsd-fuse", "fuse.portal"};
    QSet<QString> seen;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        if (!info.isValid() || !info.isReady() || pseudo.contains(info.fileSystemType()))
            continue;
        if (!seen.contains(info.rootPath())) {
            seen.insert(info.rootPath());
            volumes.push_back({info.rootPath()});
        }
    }
    // A root on squashfs or tmpfs, say, was filtered out above; "/" is listed all the same.
    if (!seen.contains(QStringLiteral("/")))
        volumes.push_back({QStringLiteral("/")});
    std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
        // Decides only when exactly one of the two is "/"; otherwise the paths compare, giving
        // "/", "/boot", "/mnt".
        if ((a.root == "/") != (b.root == "/"))
            return a.root == "/";
        return a.root < b.root;
    });
    const QString home = QDir::homePath();
    volumes.push_back({home, QObject::tr("Home (%1)").arg(home)});
    // Unset and empty both become nullopt below, not an empty path.
    const QByteArray prefix = qgetenv("WINEPREFIX");
    for (const auto& drive :
         winePrefixDrives(toFsPath(home),
                          prefix.isEmpty() ? std::nullopt : std::optional(std::filesystem::path(prefix.toStdString()))))
        volumes.push_back({fromFsPath(drive.driveC), QString::fromStdString(drive.label)});
    return volumes;
}
