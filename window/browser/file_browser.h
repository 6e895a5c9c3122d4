#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

#include "window/browser/drive_list.h"

class FolderList;
class FileList;
class MessageSink;
class FolderWatch;
class QTimer;
class QWidget;

// The drive list, the folder list and the game-file list of a window,
// kept in step: a drive opens its current folder, a folder shows its
// game files, and both follow changes on disk. Problems go to the message
// seam, titled `title`.
class FileBrowser : public QObject {
    Q_OBJECT

public:
    // Makes the three lists as children of `form`, named Drive1, Dir1 and
    // File1; the drive list offers `volumes`.
    FileBrowser(QWidget* form, MessageSink& messages, QString title, DriveList::VolumeLister volumes = listVolumes);

    // Opens the first of `candidates` that can be listed; false when none can.
    bool openFirstOf(const QStringList& candidates);
    // Opens `folder` as the system names it; false when it cannot be listed.
    bool open(const std::filesystem::path& folder);
    // Selects the game file called `name` in the folder shown; false when it is not listed.
    bool select(const std::filesystem::path& name);
    // The selected game file in the folder shown; none when no file is selected.
    std::optional<std::filesystem::path> selectedFile() const;

    // Lists the folder shown again (as F5 does), keeping the selections and the scroll positions.
    void refresh();

    DriveList* drives() const { return drives_; }
    FolderList* folders() const { return folders_; }
    FileList* files() const { return files_; }

private:
    void openDrive();
    void followFolder();
    void watch();
    void followChanges();

    QWidget* form_;
    MessageSink& messages_;
    QString title_;
    DriveList* drives_;
    FolderList* folders_;
    FileList* files_;
    // The folder shown is watched, so that a save the game writes meanwhile
    // appears (and a deleted one goes) within about a second; changes that
    // come together are listed once.
    FolderWatch* watcher_;
    std::filesystem::path watched_;  // the folder watcher_ watches; empty for none
    QTimer* settle_;
};
