#pragma once

#include <QObject>
#include <filesystem>
#include <memory>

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

signals:
    void changed();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
