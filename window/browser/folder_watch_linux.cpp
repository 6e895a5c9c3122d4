#include <QSocketNotifier>
#include <QTimer>
#include <filesystem>
#include <mutex>
#include <semaphore>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

#include "window/browser/folder_watch.h"
#include "window/work/off_thread.h"

namespace {

// What the window's thread and the workers that add watches share; the last
// of them closes the inotify descriptor, so no worker uses a closed one.
struct Watches {
    std::mutex mutex;
    int fd = -1;
    unsigned wanted = 0;           // counts every watch() and stop()
    int watch = -1;                // the watch in force
    std::filesystem::path folder;  // what it watches; empty when none is wanted
    std::uint32_t events = 0;      // what counts as a change
    FolderWatch::Changes changes;  // heard and not yet taken

    ~Watches()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// What a folder's listing is made of; a write to a file or a change of its
// attributes is not (the game may append to a file all the time).
constexpr std::uint32_t kListingEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

constexpr std::size_t kMostNames = 4096;

// Takes the queued events; true when one of them changed the watched
// folder's listing. Events of a watch let go of (IN_IGNORED among them,
// which removing a watch delivers) are not about the folder shown.
bool takeEvents(Watches& w)
{
    bool changed = false;
    alignas(inotify_event) char events[4096];
    ssize_t length;
    while ((length = ::read(w.fd, events, sizeof events)) > 0) {
        const std::lock_guard lock(w.mutex);
        for (const char* at = events; at < events + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                changed = true;  // events were lost: anything may have changed
                w.changes.whole = true;
                continue;
            }
            if (event->wd != w.watch || w.watch < 0)
                continue;
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
                // The watch follows the folder, not its name: whatever stands
                // at the name next is watched afresh.
                if (!(event->mask & IN_IGNORED))
                    ::inotify_rm_watch(w.fd, w.watch);
                w.watch = -1;
                changed = true;
                w.changes.whole = true;
                continue;
            }
            if ((event->mask & w.events) == 0)
                continue;
            changed = true;
            // A subfolder changes the folder list, which names alone do not
            // keep; so many names (or a caller that never takes them) are a
            // listing's worth.
            if ((event->mask & IN_ISDIR) || event->len == 0 || w.changes.names.size() >= kMostNames) {
                w.changes.whole = true;
                w.changes.names.clear();
            } else if (!w.changes.whole) {
                w.changes.names.emplace_back(event->name);
            }
        }
    }
    return changed;
}

}  // namespace

struct FolderWatch::Impl {
    std::shared_ptr<Watches> watches = std::make_shared<Watches>();
    QSocketNotifier* notifier = nullptr;
    // A watch that took longer than the window waits: once it is in force,
    // the folder is said to have changed, for what changed before it was.
    QTimer* late = nullptr;
    std::shared_ptr<std::binary_semaphore> added;
};

FolderWatch::FolderWatch(QObject* parent, bool writesToo) : QObject(parent), impl_(std::make_unique<Impl>())
{
    impl_->watches->events = kListingEvents | (writesToo ? IN_CLOSE_WRITE : 0u);
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;  // no watching: F5 still lists the folder again
    impl_->watches->fd = fd;
    impl_->late = new QTimer(this);
    impl_->late->setInterval(20);
    connect(impl_->late, &QTimer::timeout, this, [this] {
        if (!impl_->added->try_acquire())
            return;
        impl_->late->stop();
        {
            const std::lock_guard lock(impl_->watches->mutex);
            impl_->watches->changes.whole = true;  // what changed before the watch, unheard
        }
        emit changed();
    });
    impl_->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(impl_->notifier, &QSocketNotifier::activated, this, [this] {
        if (takeEvents(*impl_->watches))
            emit changed();
    });
}

bool FolderWatch::hearsWrites()
{
    return true;
}

FolderWatch::~FolderWatch()
{
    stop();
}

FolderWatch::Changes FolderWatch::takeChanges()
{
    const std::lock_guard lock(impl_->watches->mutex);
    return std::exchange(impl_->watches->changes, {});
}

void FolderWatch::stop()
{
    Watches& w = *impl_->watches;
    const std::lock_guard lock(w.mutex);
    ++w.wanted;
    if (w.watch >= 0)
        ::inotify_rm_watch(w.fd, w.watch);
    w.watch = -1;
    w.folder.clear();
    w.changes = {};
}

void FolderWatch::watch(const std::filesystem::path& folder)
{
    {
        // The folder shown listed again: its watch stands (a new one would
        // cost a walk of the folder's entries in the kernel).
        Watches& w = *impl_->watches;
        const std::lock_guard lock(w.mutex);
        if (w.fd >= 0 && w.folder == folder && (w.watch >= 0 || impl_->late->isActive()))
            return;
    }
    stop();
    if (impl_->watches->fd < 0)
        return;
    {
        const std::lock_guard lock(impl_->watches->mutex);
        impl_->watches->folder = folder;
    }
    impl_->late->stop();
    auto added = impl_->added = std::make_shared<std::binary_semaphore>(0);
    // Adding a watch walks the folder's cached entries in the kernel: for a
    // folder of 200,000 files, tens of milliseconds. Done off the window's
    // thread, on one of its own as a listing is (off_thread.h).
    const unsigned wanted = impl_->watches->wanted;
    off_thread::start([watches = impl_->watches, folder, wanted, added] {
        const int watch = ::inotify_add_watch(watches->fd, folder.c_str(), watches->events | IN_ONLYDIR);
        {
            const std::lock_guard lock(watches->mutex);
            if (watch >= 0 && watches->wanted == wanted)
                watches->watch = watch;
            else if (watch >= 0 && watch != watches->watch)
                ::inotify_rm_watch(watches->fd, watch);  // another folder (or none) is wanted since
        }
        added->release();
    });
    if (!added->try_acquire_until(off_thread::waitEnd()))
        impl_->late->start();
}
