/*
 * Turns the kernel's inotify queue into Qt signals. watchFolder registers a folder and hands the
 * caller an owning handle; the socket notifier wakes readEvents when the descriptor has data, and
 * deliver passes each event to the handles listed under its watch number. The hash holds plain
 * pointers, so a handle's destructor has to go through release before its memory is freed. A watch
 * number of -1 in a handle means the kernel no longer reports to it.
 */
#include "platform/InotifyWatcher.h"

#include "platform/NativeName.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QVector>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

// IN_ONLYDIR makes the kernel refuse a path that is not a folder. IN_UNMOUNT, IN_Q_OVERFLOW and
// IN_IGNORED are missing here because the kernel sends them unasked.
constexpr quint32 kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB
                               | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Bits without a counterpart, such as IN_ISDIR and IN_IGNORED, are dropped: IN_CREATE | IN_ISDIR
// gives Created, and IN_IGNORED alone gives no flags.
InotifyWatch::Events eventsOfMask(quint32 mask)
{
    InotifyWatch::Events events;
    if (mask & IN_CREATE)
        events |= InotifyWatch::Created;
    if (mask & IN_DELETE)
        events |= InotifyWatch::Deleted;
    if (mask & IN_MOVED_FROM)
        events |= InotifyWatch::MovedFrom;
    if (mask & IN_MOVED_TO)
        events |= InotifyWatch::MovedTo;
    if (mask & IN_MODIFY)
        events |= InotifyWatch::Modified;
    if (mask & IN_ATTRIB)
        events |= InotifyWatch::AttributesChanged;
    if (mask & IN_DELETE_SELF)
        events |= InotifyWatch::SelfDeleted;
    if (mask & IN_MOVE_SELF)
        events |= InotifyWatch::SelfMoved;
    if (mask & IN_UNMOUNT)
        events |= InotifyWatch::Unmounted;
    if (mask & IN_Q_OVERFLOW)
        events |= InotifyWatch::Overflow;
    return events;
}

} // namespace

InotifyWatch::InotifyWatch(InotifyWatcher* owner, int wd, const QString& path)
    : owner_(owner), wd_(wd), path_(path)
{
}

InotifyWatch::~InotifyWatch()
{
    if (owner_)
        owner_->release(this);
}

InotifyWatcher* InotifyWatcher::instance()
{
    // Never destroyed: watches may outlive any owner we could give it, and
    // the descriptor goes with the process.
    static InotifyWatcher* watcher = [] {
        Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
        return new InotifyWatcher;
    }();
    return watcher;
}

InotifyWatcher::InotifyWatcher()
{
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InotifyWatcher::readEvents);
}

InotifyWatcher::~InotifyWatcher()
{
    // The callers own the handles and may keep them longer; with the owner cleared, their
    // destructors do not call back into this object.
    for (InotifyWatch* watch : std::as_const(watches_))
        watch->owner_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<InotifyWatch> InotifyWatcher::watchFolder(const QString& path)
{
    if (fd_ < 0 || path.isEmpty())
        return nullptr;
    const QByteArray native = toNative(path);
    // For a folder already watched, the kernel returns the number it gave before, so the new
    // handle joins the earlier ones under one key.
    const int wd = inotify_add_watch(fd_, native.constData(), kWatchMask);
    if (wd < 0)
        return nullptr;
    std::unique_ptr<InotifyWatch> watch(new InotifyWatch(this, wd, path));
    watches_.insert(wd, watch.get());
    return watch;
}

void InotifyWatcher::release(InotifyWatch* watch)
{
    const int wd = watch->wd_;
    // deliver has already taken a dropped watch out of the hash, and the kernel may no longer know
    // its number.
    if (wd < 0)
        return;
    watches_.remove(wd, watch);
    // The kernel keeps one watch per folder, shared by every path naming it;
    // it may go only with its last user.
    if (!watches_.contains(wd) && fd_ >= 0)
        inotify_rm_watch(fd_, wd);
    watch->wd_ = -1;
}

void InotifyWatcher::readEvents()
{
    if (fd_ < 0)
        return;
    alignas(struct inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return; // EAGAIN: drained
        // Each record is a header plus len bytes of NUL-padded name. With a 16-byte header,
        // "a.txt" padded to 16 bytes makes a 32-byte step; strnlen cuts the padding from the name,
        // while the offset has to count it.
        for (ssize_t offset = 0; offset + ssize_t(sizeof(struct inotify_event)) <= length;) {
            struct inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* namePtr = buffer + offset + sizeof event;
            const QString name = event.len ? fromNative(namePtr, qsizetype(strnlen(namePtr, event.len)))
                                           : QString();
            offset += ssize_t(sizeof event) + event.len;
            deliver(event.wd, event.mask, name);
        }
    }
}

void InotifyWatcher::deliver(int wd, quint32 mask, const QString& name)
{
    // A slot may destroy watches (its own or others) while we emit, so the
    // receivers are collected first and each is checked before its turn.
    QVector<QPointer<InotifyWatch>> receivers;
    // An overflow event carries watch number -1, which matches no key, so every handle is told.
    if (mask & IN_Q_OVERFLOW) {
        for (InotifyWatch* watch : std::as_const(watches_))
            receivers.append(watch);
    } else {
        for (auto it = watches_.constFind(wd); it != watches_.constEnd() && it.key() == wd; ++it)
            receivers.append(it.value());
    }
    if (receivers.isEmpty())
        return; // the late IN_IGNORED of a watch we removed ourselves

    // The bookkeeping comes before the signals: slots already see isDropped() as true, and a
    // folder watched again from a slot is not erased here.
    if (mask & IN_IGNORED) {
        watches_.remove(wd);
        for (const QPointer<InotifyWatch>& watch : std::as_const(receivers))
            if (watch)
                watch->wd_ = -1;
    }
    const InotifyWatch::Events events = eventsOfMask(mask);
    for (const QPointer<InotifyWatch>& watch : std::as_const(receivers)) {
        if (watch && events)
            Q_EMIT watch->changed(events, name);
        // Checked again because a slot of changed() may have destroyed this watch.
        if (watch && (mask & IN_IGNORED))
            Q_EMIT watch->dropped();
    }
}

} // namespace platform
