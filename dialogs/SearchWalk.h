#pragma once
// The walk of the find window: visits a folder tree depth first, in the
// order each folder lists its entries, and hands every entry that passes the
// tests (hidden names, type, size, date, name masks, content) to its host as
// a result record. It runs on the search's worker thread, touches no widget,
// and talks to the window only through the host.
//
// Folders are opened relative to their parent (openat, fstatat), so no path
// is too long and no symbolic link is ever followed into; names are bytes
// and need not be UTF-8. Nothing on the kernel's interface file systems is
// read for the content test.
#include "dialogs/SearchCriteria.h"
#include "model/FileData.h"

#include <QString>
#include <memory>

class SearchWalkHost {
public:
    virtual ~SearchWalkHost() = default;

    // Pause and cancel, checked at every folder, before every entry and
    // between the reads of a file.
    virtual bool isPaused() const = 0;
    virtual void waitWhilePaused() = 0;
    virtual bool isCancelled() const = 0;

    // The window's folder options as they are now; read once per folder.
    virtual FolderOptions folderOptions() = 0;

    // Posted to the window without waiting: the folder being searched, and
    // "results have arrived" (the totals and the table refresh).
    virtual void itemSearching(const QString& folder) = 0;
    virtual void itemAdded() = 0;

    // Takes one result into the pending list and counts it in the totals
    // (a folder adds no size).
    virtual void addResult(std::shared_ptr<FileData> result) = 0;
};

// Walks the location with the criteria. A result's Name is its full path
// (Dir and Ext stay absent), Size the item's own size (a link's for a link),
// Date its modification time, Attr its mode and Type 2 for a folder or 3 for
// anything else. A folder that cannot be opened is skipped with
// "cannot open directory: %s\n" on standard error.
void searchDirectory(const QString& location, const SearchCriteria& criteria, SearchWalkHost& host);
