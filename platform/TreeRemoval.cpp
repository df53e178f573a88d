/*
 * Removes a tree from the leaves up: removeFolder empties a folder through removeContents, which
 * hands its entries to removeEntry, which goes back to removeFolder for nested folders. A failure
 * is reported through the virtual hooks and the walk goes on with the siblings, while Cancelled
 * passes straight up. An entry that has already vanished counts as removed. The hooks at the end
 * do nothing, so a subclass overrides only what it needs.
 */
#include "platform/TreeRemoval.h"

#include <cerrno>

namespace platform {

TreeRemoval::Outcome TreeRemoval::removeEntry(const Folder& parent, const QByteArray& name)
{
    FileInfo seen;
    const int error = fileOps().statusAt(parent, name, seen, FollowLinks::No);
    if (error == ENOENT)
        return Outcome::Removed;
    if (error != 0) {
        entryFailed(parent.entryPath(name), name, error);
        return Outcome::Failed;
    }
    return removeEntry(parent, name, seen);
}

TreeRemoval::Outcome TreeRemoval::removeEntry(const Folder& parent, const QByteArray& name, const FileInfo& seen)
{
    if (seen.isDirectory())
        return removeFolder(parent, name, seen);
    const int error = fileOps().removeAt(parent, name, RemoveKind::File);
    if (error == 0 || error == ENOENT)
        return Outcome::Removed;
    entryFailed(parent.entryPath(name), name, error);
    return Outcome::Failed;
}

TreeRemoval::Outcome TreeRemoval::removeFolder(const Folder& parent, const QByteArray& name, const FileInfo& seen)
{
    // Another file system's contents are not this tree's to remove; its
    // mount point cannot be removed either.
    if (fileOps().isMountRootAt(parent, name)) {
        entryFailed(parent.entryPath(name), name, EXDEV);
        return Outcome::Failed;
    }
    // Runs before the open, so permissions an override changes are in force when the folder is
    // opened and emptied.
    prepareFolder(parent, name, seen);
    Folder folder;
    const int opened = openCheckedFolderAt(parent, name, seen, folder);
    bool failed = false;
    // A swapped folder must end here: the removal below goes by name and would act on whatever
    // stands there now.
    if (opened == kChangedDuringWalk) {
        entryFailed(parent.entryPath(name), name, opened);
        return Outcome::Failed;
    }
    // An unreadable folder is still tried below, because an empty one can be removed without being
    // read.
    if (opened != 0) {
        folderUnreadable(parent.entryPath(name), opened);
    } else {
        const Outcome contents = removeContents(folder);
        if (contents == Outcome::Cancelled)
            return contents;
        failed = contents == Outcome::Failed;
    }
    const int error = fileOps().removeAt(parent, name, RemoveKind::Folder);
    if (error == 0 || error == ENOENT)
        return failed ? Outcome::Failed : Outcome::Removed;
    // The open's error is the likelier cause; the removal's own would usually say just that the
    // folder is not empty.
    entryFailed(parent.entryPath(name), name, opened != 0 ? opened : error);
    return Outcome::Failed;
}

TreeRemoval::Outcome TreeRemoval::removeContents(const Folder& folder)
{
    QList<QByteArray> names;
    if (const int error = fileOps().listFolder(folder, names)) {
        folderUnreadable(folder.path(), error);
        return Outcome::Failed;
    }
    bool failed = false;
    for (const QByteArray& name : names) {
        if (isCancelled())
            return Outcome::Cancelled;
        FileInfo info;
        const int found = fileOps().statusAt(folder, name, info, FollowLinks::No);
        if (found == ENOENT)
            continue; // gone meanwhile: nothing left to remove
        fileOps().beforeEntry(folder, name);
        Outcome outcome = Outcome::Failed;
        if (found != 0)
            entryFailed(folder.entryPath(name), name, found);
        else
            outcome = removeEntry(folder, name, info);
        if (outcome == Outcome::Cancelled)
            return outcome;
        failed = failed || outcome == Outcome::Failed;
        // Reached for entries that failed as well, but not for vanished or cancelled ones.
        entryDone(folder, name, info);
    }
    return failed ? Outcome::Failed : Outcome::Removed;
}

void TreeRemoval::entryDone(const Folder&, const QByteArray&, const FileInfo&)
{
}

void TreeRemoval::entryFailed(const QByteArray&, const QByteArray&, int)
{
}

void TreeRemoval::folderUnreadable(const QByteArray&, int)
{
}

void TreeRemoval::prepareFolder(const Folder&, const QByteArray&, const FileInfo&)
{
}

} // namespace platform
