#pragma once

#include <QObject>
#include <filesystem>
#include <memory>
#include <vector>

#include "decoder/name_list.h"

// Watches one folder for entries made, removed or renamed, by the system's
// own names: on Linux through inotify (a folder whose name is not UTF-8,
// which Qt's watcher cannot name, included), elsewhere through Qt's watcher.
class FolderWatch : public QObject {
    Q_OBJECT

public:
    // With `writesToo`, a file written (a save overwritten in place) counts as a change too.
    explicit FolderWatch(QObject* parent = nullptr, bool writesToo = false);
    ~FolderWatch() override;

    // Watches `folder` instead of the one before; none when it cannot be watched.
    void watch(const std::filesystem::path& folder);
    void stop();
    // Whether a file written in place is heard of (with `writesToo`); where it is not, the caller looks itself.
    static bool hearsWrites();

    // What changed since the last call: the names of the files made, removed,
    // renamed (or written, with `writesToo`), in the order they changed; or,
    // `whole`, more than names can say (the folder itself, a subfolder, events
    // the system lost, a platform that names nothing): list it again.
    struct Changes {
        bool whole = false;
        std::vector<zelvaro::Name> names;
    };
    Changes takeChanges();

signals:
    void changed();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
