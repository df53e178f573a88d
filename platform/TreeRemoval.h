#pragma once
// Removing a folder tree by descriptor, for the delete job, the copy job's
// clean-ups (a replaced item, a stale temporary) and emptying the Trash.
//
// Each folder is opened from its open parent without following a link and
// checked to be the folder that was looked at; a folder swapped for a link
// or for another folder meanwhile is never entered, so nothing outside the
// tree is ever removed. A mount root inside the tree (a bind mount of the
// same device too) is not entered either: its contents belong to another
// place. Every file-system call goes through platform::fileOps().
#include "platform/FileOps.h"

#include <QByteArray>

namespace platform {

class TreeRemoval {
public:
    virtual ~TreeRemoval() = default;

    enum class Outcome { Removed, Failed, Cancelled };

    // Removes the entry `name` of parent, a folder after everything below it.
    // seen is what the caller's look at the entry found.
    Outcome removeEntry(const Folder& parent, const QByteArray& name, const FileInfo& seen);
    // The same, looking at the entry first; Removed when nothing is there.
    Outcome removeEntry(const Folder& parent, const QByteArray& name);
    // Removes everything inside an open folder; the folder itself stays.
    Outcome removeContents(const Folder& folder);

protected:
    // Polled before every entry; a cancelled removal stops at once and
    // leaves the folders above the entry it stopped at.
    virtual bool isCancelled() { return false; }
    // An entry below the top has been handled, removed or not.
    virtual void entryDone(const Folder& parent, const QByteArray& name, const FileInfo& info);
    // An entry stayed (error: its errno, kChangedDuringWalk for a swapped
    // folder, EXDEV for a mount root). path is the entry's full path.
    virtual void entryFailed(const QByteArray& path, const QByteArray& name, int error);
    // A folder whose contents cannot be read: they stay, and removing the
    // folder then fails (and is reported) unless it is empty.
    virtual void folderUnreadable(const QByteArray& path, int error);
    // Before a folder's contents go (the Trash makes its own read-only
    // folders writable here).
    virtual void prepareFolder(const Folder& parent, const QByteArray& name, const FileInfo& info);

private:
    Outcome removeFolder(const Folder& parent, const QByteArray& name, const FileInfo& seen);
};

} // namespace platform
