#pragma once
// Watches of the folders on screen, so the views showing them reload by
// themselves.
//
// One record per distinct folder (paths compared exactly: on Linux "Doc" and
// "doc" are two folders), shared by every view registered on it and holding
// those views. A change in the folder restarts each view's debounce timer,
// so a burst of changes reloads each view once, half a second after the last
// change, and a burst that does not end reloads at least once a second
// (RefreshDebounce.h). When the kernel drops a watch (the folder was deleted,
// moved or unmounted) its record goes at once and its views are told, so they
// join the record of whatever folder they show after their reload.
//
// Main thread only: the kernel's events arrive on the main thread's event
// loop. monitorLock guards the list and is never taken twice: nothing done
// under it registers or unregisters.
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class FileViewController;
namespace platform {
class InotifyWatch;
}

struct FileMonitor {
    QString path; // as the first registering view gave it
    std::unique_ptr<platform::InotifyWatch> stream;
    std::vector<std::shared_ptr<FileViewController>> listFViews;
};

// The records; the first registration creates the list.
const std::vector<std::unique_ptr<FileMonitor>>& monitorList();
std::mutex& monitorLock();

// Registers the view on the folder's record, making the record and its kernel
// watch when there is none. NO when the kernel refuses a watch on the folder
// (gone, unreadable, watch limit): the view is then on no record.
bool startMonitoringPath(const QString& path, const std::shared_ptr<FileViewController>& view);
// Takes the view off the folder's record and drops the record with its watch
// when no view is left. A folder without a record changes nothing.
void stopMonitoringPath(const QString& path, const FileViewController* view);
// Restarts the debounce of every view registered on the folder; nothing when
// the folder has no record. The console window asks for this after a command.
void refreshViewsMonitoringPath(const QString& path);
