#include "window/browser/file_browser.h"

#include <QDir>
#include <QTimer>
#include <QWidget>

#include "window/browser/file_list.h"
#include "window/browser/folder_list.h"
#include "window/browser/folder_watch.h"
#include "window/common/message_sink.h"
#include "window/common/paths.h"

FileBrowser::FileBrowser(QWidget* form, MessageSink& messages, QString title, DriveList::VolumeLister volumes)
    : QObject(form),
      form_(form),
      messages_(messages),
      title_(std::move(title)),
      drives_(new DriveList(form, std::move(volumes))),
      folders_(new FolderList(form)),
      files_(new FileList(form)),
      watcher_(new FolderWatch(this)),
      settle_(new QTimer(this))
{
    settle_->setObjectName("watchSettle");  // tests wait for it to end
    settle_->setSingleShot(true);
    settle_->setInterval(300);
    // Not restarted by later changes: a folder the game writes into all the
    // time is still listed again 300 ms after its first change.
    connect(watcher_, &FolderWatch::changed, settle_, [this] {
        if (!settle_->isActive())
            settle_->start();
    });
    connect(settle_, &QTimer::timeout, this, &FileBrowser::followChanges);

    connect(drives_, &DriveList::driveChanged, this, &FileBrowser::openDrive);
    // A wine prefix's C: drive is the root of the chain, shown as the drive, as on Windows.
    folders_->setChainRootOf([this](const std::filesystem::path& folder) -> std::optional<FolderList::ChainRoot> {
        const int index = drives_->volumeIndexOf(QDir::fromNativeSeparators(fromFsPath(folder)));
        if (index < 0 || !drives_->itemText(index).startsWith("C: ("))
            return std::nullopt;
        return FolderList::ChainRoot{toFsPath(drives_->itemData(index).toString()), QStringLiteral("C:")};
    });
    connect(folders_, &FolderList::pathChanged, this, &FileBrowser::followFolder);
    connect(folders_, &FolderList::listed, this, &FileBrowser::watch);
    connect(folders_, &FolderList::cannotOpen, this, [this](const QString& path, const QString& reason) {
        messages_.warn(form_, title_,
                       tr("Cannot open the folder\n%1\n\n%2.").arg(QDir::toNativeSeparators(path), reason));
    });
}

bool FileBrowser::openFirstOf(const QStringList& candidates)
{
    for (const QString& dir : candidates)
        if (!folders_->showFolder(dir))
            return true;
    return false;
}

bool FileBrowser::open(const std::filesystem::path& folder)
{
    return !folders_->showFolder(folder);
}

bool FileBrowser::select(const std::filesystem::path& name)
{
    return files_->select(name);
}

std::optional<std::filesystem::path> FileBrowser::selectedFile() const
{
    return files_->selectedFile();
}

void FileBrowser::openDrive()
{
    // The folder's change passes on to the file list. A remembered
    // folder that has gone gives way to the volume's root.
    const QString drive = drives_->drive();
    // Let go of the folder watched: on Windows a watched folder that was
    // deleted lingers, listable, while the watch holds it.
    watcher_->stop();
    watched_.clear();
    if (const auto error = folders_->showFolder(drives_->currentFolder()); error && folders_->showFolder(drive)) {
        messages_.warn(form_, title_,
                       tr("Cannot open the drive %1\n\n%2.")
                           .arg(QDir::toNativeSeparators(drive), QString::fromStdString(error->reason())));
        drives_->followFolder(folders_->path());  // back to the volume still shown
    }
}

void FileBrowser::followFolder()
{
    drives_->followFolder(folders_->path());
    files_->setPath(folders_->nativePath());
    // A folder still to answer is watched once it does: a watch would hold
    // it open (on Windows, a folder held cannot be removed meanwhile).
    if (!folders_->isListing())
        watch();
    else if (folders_->nativePath() != watched_) {
        watcher_->stop();
        watched_.clear();
    }
}

void FileBrowser::watch()
{
    watched_ = folders_->nativePath();
    watcher_->watch(watched_);
}

void FileBrowser::followChanges()
{
    // Saves made or removed change the file list by their names; a folder
    // of 200,000 files is not listed again for each. Anything more is.
    const FolderWatch::Changes changes = watcher_->takeChanges();
    if (changes.whole || !files_->relist(changes.names))
        refresh();
}

void FileBrowser::refresh()
{
    // Each list keeps its own current row and scroll when its folder is listed again.
    if (folders_->showFolder(folders_->nativePath())) {
        // The folder itself has gone: up to the nearest one that is still there.
        for (auto up = folders_->nativePath().parent_path(); folders_->showFolder(up) && up.has_relative_path();
             up = up.parent_path()) {}
    }
}
