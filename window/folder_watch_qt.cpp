/*
 * Reports changes in one folder through Qt's own watcher, whose directoryChanged signal is passed
 * straight on as changed(). watch() first drops the folder watched before, so at most one is
 * followed.
 */
#include <QFileSystemWatcher>

#include "window/folder_watch.h"
#include "window/paths.h"

struct FolderWatch::Impl {
    QFileSystemWatcher* watcher = nullptr;
};

FolderWatch::FolderWatch(QObject* parent, bool) : QObject(parent), impl_(std::make_unique<Impl>())
{
    impl_->watcher = new QFileSystemWatcher(this);
    connect(impl_->watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::changed);
}

FolderWatch::~FolderWatch() = default;

bool FolderWatch::hearsWrites()
{
    return false;  // Qt watches a folder's names only (wine: as measured)
}

void FolderWatch::stop()
{
    // Qt prints a warning when removePaths() is given an empty list.
    if (!impl_->watcher->directories().isEmpty())
        impl_->watcher->removePaths(impl_->watcher->directories());
}

void FolderWatch::watch(const std::filesystem::path& folder)
{
    stop();
    impl_->watcher->addPath(fromFsPath(folder));  // Windows' names are UTF-16, as QString
}
