/*
 * Passes directory notifications from Qt's watcher on as changed(). One flag, set before the
 * signal goes out, lasts until takeChanges() hands it over and clears it, so several notifications
 * between two calls come out as a single `whole`.
 */
#include <QFileSystemWatcher>
#include <utility>

#include "window/browser/folder_watch.h"
#include "window/common/paths.h"

struct FolderWatch::Impl {
    QFileSystemWatcher* watcher = nullptr;
    bool changed = false;
};

FolderWatch::FolderWatch(QObject* parent, bool) : QObject(parent), impl_(std::make_unique<Impl>())
{
    impl_->watcher = new QFileSystemWatcher(this);
    connect(impl_->watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        impl_->changed = true;
        emit changed();
    });
}

FolderWatch::~FolderWatch() = default;

bool FolderWatch::hearsWrites()
{
    return false;  // Qt watches a folder's names only (wine: as measured)
}

FolderWatch::Changes FolderWatch::takeChanges()
{
    return {.whole = std::exchange(impl_->changed, false), .names = {}};  // Qt names no entry
}

void FolderWatch::stop()
{
    // removePaths() prints a warning when given an empty list.
    if (!impl_->watcher->directories().isEmpty())
        impl_->watcher->removePaths(impl_->watcher->directories());
}

void FolderWatch::watch(const std::filesystem::path& folder)
{
    // addPath() adds to what is watched, so the folder before has to go first.
    stop();
    impl_->watcher->addPath(fromFsPath(folder));  // Windows' names are UTF-16, as QString
}
