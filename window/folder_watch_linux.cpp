/*
 * Reports changes in one folder by reading an inotify descriptor from Qt's event loop. Each
 * watch() replaces the folder watched before, and when no descriptor could be had, watch() and
 * stop() do nothing.
 */
#include <QSocketNotifier>
#include <sys/inotify.h>
#include <unistd.h>

#include "window/folder_watch.h"

struct FolderWatch::Impl {
    int fd = -1;
    int watch = -1;
    QSocketNotifier* notifier = nullptr;
};

FolderWatch::FolderWatch(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>())
{
    impl_->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (impl_->fd < 0)
        return;  // no watching: F5 still lists the folder again
    impl_->notifier = new QSocketNotifier(impl_->fd, QSocketNotifier::Read, this);
    connect(impl_->notifier, &QSocketNotifier::activated, this, [this] {
        alignas(inotify_event) char events[4096];
        // The descriptor is non-blocking, so the loop ends once the queue is empty; a burst of
        // events read together gives one changed().
        while (::read(impl_->fd, events, sizeof events) > 0) {}
        emit changed();
    });
}

FolderWatch::~FolderWatch()
{
    if (impl_->fd >= 0)
        ::close(impl_->fd);
}

void FolderWatch::stop()
{
    if (impl_->watch >= 0)
        ::inotify_rm_watch(impl_->fd, impl_->watch);
    impl_->watch = -1;
}

void FolderWatch::watch(const std::filesystem::path& folder)
{
    stop();
    if (impl_->fd < 0)
        return;
    // A failed call returns -1, which stop() takes as nothing to remove.
    impl_->watch = ::inotify_add_watch(impl_->fd, folder.c_str(),
                                       IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                           IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
}
