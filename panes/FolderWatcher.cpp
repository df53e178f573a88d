#include "panes/FolderWatcher.h"

#include "panes/FileViewController.h"
#include "platform/InotifyWatcher.h"

#include <algorithm>

namespace {

using MonitorList = std::vector<std::unique_ptr<FileMonitor>>;

MonitorList*& monitorListPointer()
{
    static MonitorList* list = nullptr;
    return list;
}

// Compares pointers only: a record that is gone may not be read.
bool isLive(const FileMonitor* record)
{
    MonitorList* list = monitorListPointer();
    return list && std::any_of(list->begin(), list->end(),
                               [record](const std::unique_ptr<FileMonitor>& r) { return r.get() == record; });
}

FileMonitor* findRecord(const QString& path)
{
    MonitorList* list = monitorListPointer();
    if (!list)
        return nullptr;
    for (const std::unique_ptr<FileMonitor>& record : *list)
        if (record->path == path)
            return record.get();
    return nullptr;
}

// Caller holds monitorLock.
void refreshViewsOf(const FileMonitor& record)
{
    for (const std::shared_ptr<FileViewController>& view : record.listFViews)
        view->refreshByMonitor();
}

// Caller holds monitorLock. The record's watch no longer follows its path:
// the record goes, and its views learn that they are on no watch now.
void dropRecord(FileMonitor* record)
{
    MonitorList* list = monitorListPointer();
    auto it = std::find_if(list->begin(), list->end(),
                           [record](const std::unique_ptr<FileMonitor>& r) { return r.get() == record; });
    if (it == list->end())
        return;
    std::unique_ptr<FileMonitor> gone = std::move(*it);
    list->erase(it);
    for (const std::shared_ptr<FileViewController>& view : gone->listFViews)
        view->folderWatchDropped();
    // We are inside one of the watch's own signals: it must not reach the
    // freed record again, and it is deleted once its signal has returned.
    gone->stream->disconnect();
    gone->stream.release()->deleteLater();
}

// The watch's events, on the main thread. Every event of the watch is about
// the folder's own entries or the folder itself; deeper changes never reach
// it, so every one counts.
void folderEventStreamCallback(FileMonitor* record, platform::InotifyWatch::Events events)
{
    std::lock_guard<std::mutex> locker(monitorLock());
    if (!isLive(record))
        return;
    refreshViewsOf(*record);
    // A moved folder keeps its watch, but the watch now follows the folder to
    // its new place, not the path the views show.
    if (events & platform::InotifyWatch::SelfMoved)
        dropRecord(record);
}

void watchDroppedCallback(FileMonitor* record)
{
    std::lock_guard<std::mutex> locker(monitorLock());
    if (isLive(record))
        dropRecord(record);
}

} // namespace

const std::vector<std::unique_ptr<FileMonitor>>& monitorList()
{
    static const MonitorList empty;
    const MonitorList* list = monitorListPointer();
    return list ? *list : empty;
}

std::mutex& monitorLock()
{
    static std::mutex lock;
    return lock;
}

bool startMonitoringPath(const QString& path, const std::shared_ptr<FileViewController>& view)
{
    if (!view || path.isEmpty())
        return false;
    std::lock_guard<std::mutex> locker(monitorLock());
    MonitorList*& list = monitorListPointer();
    if (!list)
        list = new MonitorList; // lives for the process, like the views it may hold

    if (FileMonitor* record = findRecord(path)) {
        if (std::find(record->listFViews.begin(), record->listFViews.end(), view) == record->listFViews.end())
            record->listFViews.push_back(view);
        return true;
    }

    std::unique_ptr<platform::InotifyWatch> stream = platform::InotifyWatcher::instance()->watchFolder(path);
    if (!stream)
        return false;
    auto record = std::make_unique<FileMonitor>();
    record->path = path;
    record->stream = std::move(stream);
    record->listFViews.push_back(view);
    FileMonitor* raw = record.get();
    // The watch is the context: its connections end with it.
    QObject::connect(raw->stream.get(), &platform::InotifyWatch::changed, raw->stream.get(),
                     [raw](platform::InotifyWatch::Events events, const QString&) {
                         folderEventStreamCallback(raw, events);
                     });
    QObject::connect(raw->stream.get(), &platform::InotifyWatch::dropped, raw->stream.get(),
                     [raw] { watchDroppedCallback(raw); });
    list->push_back(std::move(record));
    return true;
}

void stopMonitoringPath(const QString& path, const FileViewController* view)
{
    std::unique_ptr<FileMonitor> gone;
    {
        std::lock_guard<std::mutex> locker(monitorLock());
        FileMonitor* record = findRecord(path);
        if (!record)
            return;
        auto& views = record->listFViews;
        views.erase(std::remove_if(views.begin(), views.end(),
                                   [view](const std::shared_ptr<FileViewController>& v) { return v.get() == view; }),
                    views.end());
        if (!views.empty())
            return;
        MonitorList* list = monitorListPointer();
        auto it = std::find_if(list->begin(), list->end(),
                               [record](const std::unique_ptr<FileMonitor>& r) { return r.get() == record; });
        gone = std::move(*it);
        list->erase(it);
    }
    // The watch goes outside the lock; its destructor removes the kernel watch.
}

void refreshViewsMonitoringPath(const QString& path)
{
    std::lock_guard<std::mutex> locker(monitorLock());
    if (FileMonitor* record = findRecord(path))
        refreshViewsOf(*record);
}
