#pragma once
// Folder change notification from the kernel: one inotify descriptor for the
// whole process, read on the main thread, and one kernel watch per watched
// folder.
//
// A watch reports the changes of the folder's own entries (created, deleted,
// renamed in or out, written, attributes changed) and of the folder itself
// (deleted, moved, its file system unmounted). Changes deeper down are not
// reported: a file written inside a subfolder only touches the subfolder.
// When the kernel removes the watch (the folder is gone or unmounted) the
// watch says so with dropped(); it reports nothing afterwards.
#include <QFlags>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

namespace platform {

class InotifyWatcher;

class InotifyWatch : public QObject {
    Q_OBJECT
public:
    enum Event {
        Created = 0x001,           // an entry appeared
        Deleted = 0x002,           // an entry was removed
        MovedFrom = 0x004,         // an entry was renamed away or moved out
        MovedTo = 0x008,           // an entry was renamed to or moved in
        Modified = 0x010,          // an entry's contents were written
        AttributesChanged = 0x020, // mode, owner, times or links of an entry or of the folder
        SelfDeleted = 0x040,       // the watched folder itself was deleted
        SelfMoved = 0x080,         // the watched folder itself was renamed or moved
        Unmounted = 0x100,         // the file system holding the folder went away
        Overflow = 0x200,          // the kernel's queue overflowed: changes may have been lost
    };
    Q_DECLARE_FLAGS(Events, Event)

    // Removes the kernel watch, unless another watch shares it (two paths
    // naming the same folder get the same kernel watch).
    ~InotifyWatch() override;

    // The folder as it was given.
    const QString& path() const { return path_; }
    // YES once the kernel has removed the watch.
    bool isDropped() const { return wd_ < 0; }

Q_SIGNALS:
    // One kernel event; name is the entry's name, empty for an event of the
    // folder itself and for Overflow.
    void changed(platform::InotifyWatch::Events events, const QString& name);
    // The kernel removed the watch: the folder was deleted or its file
    // system unmounted. Nothing is reported after this.
    void dropped();

private:
    friend class InotifyWatcher;
    InotifyWatch(InotifyWatcher* owner, int wd, const QString& path);

    InotifyWatcher* owner_;
    int wd_;
    QString path_;
};

class InotifyWatcher : public QObject {
    Q_OBJECT
public:
    // The process's watcher; made on first use, which must be on the main
    // thread (its descriptor is read there).
    static InotifyWatcher* instance();

    ~InotifyWatcher() override;

    // YES when the descriptor could be made.
    bool isValid() const { return fd_ >= 0; }

    // A new watch on the folder (symbolic links followed), or null when the
    // kernel refuses: no such folder, not a folder, no permission, or the
    // user's watch limit reached. Main thread only.
    std::unique_ptr<InotifyWatch> watchFolder(const QString& path);

    // Reads and delivers the events waiting on the descriptor now, without
    // waiting for the event loop's turn; the notifier calls it too.
    void readEvents();

private:
    friend class InotifyWatch;
    InotifyWatcher();
    void release(InotifyWatch* watch);
    void deliver(int wd, quint32 mask, const QString& name);

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    // Kernel watch -> the watch objects sharing it.
    QMultiHash<int, InotifyWatch*> watches_;
};

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::InotifyWatch::Events)
