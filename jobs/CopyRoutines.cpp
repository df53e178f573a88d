/*
 * Decides what happens when a copy or move meets an existing target, and supplies the steps around
 * that decision: hidden temporaries, swapping them into place, moving old items aside and removing
 * leftovers. A clash goes through settleClash, which rules out the source itself, then follows the
 * job's conflict option or asks the host, and may call moveExistingItemAside. New content goes
 * under a temporary name that placeTemporary renames over the target; a lock on the temporary
 * tells removeStaleTemporaries that it is still in use. CopyContext carries the state of one job
 * between these steps, keyed by device and inode so that different paths to one item agree.
 */
#include "jobs/CopyRoutines.h"

#include "jobs/CopyInternals.h"
#include "jobs/FailureLog.h"
#include "model/Settings.h"
#include "platform/NativeName.h"
#include "platform/TreeCount.h"
#include "platform/TreeRemoval.h"
#include "util/PathComponents.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

using platform::FileInfo;
using platform::Folder;
using platform::FollowLinks;
using platform::RemoveKind;
using platform::RenameMode;
using platform::fileOps;

namespace {

using pathtext::lastComponent;

// Device and inode together form the key, since an inode number is unique only within one file
// system.
QPair<quint64, quint64> identityOf(const FileInfo& info)
{
    return {info.device, info.inode};
}

// Folds every error into false, so callers cannot tell a missing item from one that could not be
// looked at.
bool statusOf(const QByteArray& path, FileInfo& info, FollowLinks follow)
{
    return fileOps().status(path, info, follow) == 0;
}

// The copy's clean-ups say what stays, and go on.
class QuietRemoval : public platform::TreeRemoval {
protected:
    void entryFailed(const QByteArray& path, const QByteArray&, int) override
    {
        if (!copyinternals::isAppleDoubleDSStore(path))
            printFailureLine("DELETE FAILED", path);
    }
    void folderUnreadable(const QByteArray& path, int) override { printFailureLine("cannot open directory", path); }
};

} // namespace

// ---------------------------------------------------------------------------
// Shared by the routines' files

namespace copyinternals {

QString displayPath(const QByteArray& path)
{
    return platform::fromNative(path);
}

bool isAppleDoubleDSStore(const QByteArray& path)
{
    return isAppleDoubleDSStoreCPath(path.constData());
}

// The tag is padded to eight lowercase hex digits because isTemporaryName accepts exactly that
// shape: a tag of 42 gives "0000002a" after the prefix. An unpadded name would never be recognised
// as stale.
QByteArray newTemporaryName()
{
    const quint32 tag = QRandomGenerator::global()->generate();
    return QByteArray(kTemporaryPrefix) + QByteArray::number(tag, 16).rightJustified(8, '0');
}

int createTemporaryFile(const Folder& parent, QByteArray& name, int& fd)
{
    // Starts as EEXIST so that the loop is entered; after that, only a name already taken leads to
    // another random one. Any other error ends the loop at once, and a hundred taken names return
    // EEXIST.
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        name = newTemporaryName();
        error = fileOps().createFileAt(parent, name, fd);
    }
    // The lock marks the file as belonging to a running job, which keeps removeStaleTemporaries of
    // another job off it. Its result is not checked, so the file is used with or without the lock.
    if (error == 0)
        fileOps().lock(fd, false);
    return error;
}

// Picks the rename by what is in the way: nothing, a non-folder under a non-folder, or a pair with
// a folder in it, which has to be swapped. On an error the new item still has its temporary name,
// and removing it is left to the caller.
int placeTemporary(const Folder& parent, const QByteArray& temporary, const QByteArray& name,
                   const std::optional<FileInfo>& existing)
{
    // NoReplace makes the rename fail if something took the name after the caller looked, instead
    // of overwriting an item nobody was asked about.
    if (!existing)
        return fileOps().renameAt(parent, temporary, parent, name, RenameMode::NoReplace);
    FileInfo made;
    if (const int error = fileOps().statusAt(parent, temporary, made, FollowLinks::No))
        return error;
    // One non-folder over another: rename replaces in one step.
    if (!made.isDirectory() && !existing->isDirectory())
        return fileOps().renameAt(parent, temporary, parent, name, RenameMode::Replace);

    // After a successful exchange the old item sits under the temporary's name, so that is the
    // name to delete. The fallback below puts its own fresh name here.
    QByteArray old = temporary;
    int error = fileOps().renameAt(parent, temporary, parent, name, RenameMode::Exchange);
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        // No swap on this file system: the old item steps aside first, and
        // comes back when the new one cannot take its place.
        old = newTemporaryName();
        error = fileOps().renameAt(parent, name, parent, old, RenameMode::NoReplace);
        if (error != 0)
            return error;
        error = fileOps().renameAt(parent, temporary, parent, name, RenameMode::NoReplace);
        if (error != 0) {
            fileOps().renameAt(parent, old, parent, name, RenameMode::NoReplace);
            return error;
        }
    }
    if (error != 0)
        return error;
    // The new item is in place by now, so a leftover of the old one does not turn the result into
    // a failure; QuietRemoval reports what stays.
    removeEntryRecursively(parent, old);
    return 0;
}

// Clears what killed jobs left in this folder. An entry goes only if its name has the temporary
// form, it belongs to the effective user and its lock can be taken; links and special files match
// neither branch and stay.
void removeStaleTemporaries(const Folder& folder)
{
    QList<QByteArray> names;
    if (fileOps().listFolder(folder, names) != 0)
        return;
    const quint32 me = ::geteuid();
    for (const QByteArray& name : names) {
        if (!isTemporaryName(name))
            continue;
        FileInfo info;
        if (fileOps().statusAt(folder, name, info, FollowLinks::No) != 0 || info.userId != me)
            continue;
        // A running job holds its temporary locked; a killed one held it
        // until the kernel let go.
        if (info.isRegular()) {
            int fd = -1;
            FileInfo opened;
            if (fileOps().openSourceAt(folder, name, fd, opened) != 0)
                continue;
            // The name may have passed to another file between the look and the open, so the
            // opened file is compared with the one seen before its lock counts for anything.
            if (opened.sameFileAs(info) && fileOps().lock(fd, false) == 0)
                fileOps().removeAt(folder, name, RemoveKind::File);
            fileOps().close(fd);
        } else if (info.isDirectory()) {
            Folder stale;
            if (platform::openCheckedFolderAt(folder, name, info, stale) != 0)
                continue;
            if (fileOps().lock(stale.fd(), false) == 0) {
                QuietRemoval removal;
                removal.removeEntry(folder, name, info);
            }
        }
    }
}

} // namespace copyinternals

using namespace copyinternals;

// Exact length, prefix and lowercase hex digits are all required, so a user's file such as
// ".fh-copy-notes" is not mistaken for a temporary and deleted. With the nine-character prefix a
// match is 17 bytes long.
bool isTemporaryName(const QByteArray& name)
{
    const qsizetype prefix = qsizetype(sizeof(kTemporaryPrefix) - 1);
    if (name.size() != prefix + 8 || !name.startsWith(kTemporaryPrefix))
        return false;
    return std::all_of(name.begin() + prefix, name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// ---------------------------------------------------------------------------
// The job's context

CopyContext::CopyContext(CopyEngineHost& host, const Action& action)
    : host_(host)
    , action_(action)
    , hasMasks_(!action.filters.isEmpty())
    , bufferBytes_(std::max<quint64>(copyBufferBytes(), 4096))
{
    // An empty mask stays: it matches nothing, so only folders are made.
    for (const QString& mask : action.filters)
        masks_.append(mask.toUtf8());
}

// May block for as long as the job is paused. The wait comes first so that a cancel given during
// the pause is seen in the same call.
bool CopyContext::checkCancelled() const
{
    host_.waitWhilePaused();
    return host_.isCancelled();
}

bool CopyContext::passesMasks(const QByteArray& sourcePath) const
{
    if (!hasMasks_)
        return true;
    return std::any_of(masks_.begin(), masks_.end(), [&](const QByteArray& mask) {
        return !mask.isEmpty() && matchWildcard(sourcePath.constData(), mask.constData());
    });
}

namespace {

// The time rule of "Overwrite Old": go on only when the source is newer, in
// whole seconds.
ClashDecision olderTargetOnly(const QByteArray& sourcePath, const QByteArray& targetPath)
{
    // Equal seconds count as not newer: a source at 1000.9 and a target at 1000.1 give Skip. Skip
    // is also the answer when either item cannot be looked at, which leaves the target alone.
    FileInfo source, target;
    if (!statusOf(sourcePath, source, FollowLinks::No) || !statusOf(targetPath, target, FollowLinks::No))
        return ClashDecision::Skip;
    return source.modifyTime.seconds > target.modifyTime.seconds ? ClashDecision::GoOn : ClashDecision::Skip;
}

// GoOnMovedAside also covers the cases where moveExistingItemAside had nothing to rename: a plain
// folder that stays for merging, or a target that has already gone.
ClashDecision keepBoth(const QByteArray& targetPath, bool evenFolders)
{
    return moveExistingItemAside(targetPath, evenFolders) ? ClashDecision::GoOnMovedAside : ClashDecision::Fail;
}

} // namespace

ClashDecision CopyContext::settleClash(const QByteArray& sourcePath, const QByteArray& targetPath,
                                       ConflictKind kind) const
{
    // Tested before any option or question, because overwriting a target that is the source would
    // destroy the only copy.
    if (isSameItem(sourcePath, targetPath)) {
        std::fprintf(stderr, "cannot copy onto itself: %s -> %s\n",
                     failureLogName(displayPath(sourcePath)).toUtf8().constData(),
                     failureLogName(displayPath(targetPath)).toUtf8().constData());
        return ClashDecision::Fail;
    }
    // A folder and a non-folder never merge: one replaces the other, so the
    // user is asked for each, whatever an earlier answer said for all.
    const bool typeClash = kind != ConflictKind::SameKind;
    if (!typeClash) {
        // Loaded at each clash, so a change made in the option sheet applies from the next one on.
        // Values without a case here fall through to the question.
        switch (action_.optionConflict.load()) {
        case ConflictOptionSkipAll:
            return ClashDecision::Skip;
        case ConflictOptionOverwriteAll:
            return ClashDecision::GoOn;
        case ConflictOptionOverwriteOldAll:
            return olderTargetOnly(sourcePath, targetPath);
        case ConflictOptionKeepBothAll:
            return keepBoth(targetPath, false);
        default:
            break;
        }
    }
    const qint64 answer = host_.askConflict(displayPath(targetPath), displayPath(sourcePath), kind);
    // The sheet's answer resumes the job; read it only once it runs again.
    host_.waitWhilePaused();
    // Must come before the answer is used: after a cancel the answer may be no real choice, and
    // the default below would read it as permission to replace.
    if (host_.isCancelled())
        return ClashDecision::Cancel;
    switch (answer) {
    case ConflictOptionSkipAll:
        return ClashDecision::Skip;
    case ConflictOptionOverwriteOldAll:
        return olderTargetOnly(sourcePath, targetPath);
    case ConflictOptionKeepBothAll:
        // In a type clash a folder must move as well, since it cannot merge with a non-folder; for
        // items of the same kind it stays and is merged into.
        return keepBoth(targetPath, typeClash);
    default:
        return ClashDecision::GoOn;
    }
}

// The early return also skips the count, so a failed "._.DS_Store" does not show up in
// failureCount.
void CopyContext::reportFailure(const QByteArray& path)
{
    if (isAppleDoubleDSStore(path))
        return;
    printFailureLine("COPY FAILED", path);
    host_.addFailure(displayPath(path));
    ++failures_;
}

// With 1050 items the step is 10, so counter values 10, 20, 30 and so on send an update. The early
// return for small totals also keeps the division from giving a step of 0, which the remainder
// could not take.
bool CopyContext::shouldSendUpdate(quint64 counter) const
{
    const quint64 total = host_.counters().totalCount.load();
    if (total < 101)
        return true;
    return counter % (total / 100) == 0;
}

std::optional<QByteArray> CopyContext::firstCopyOf(const FileInfo& source) const
{
    const auto found = firstCopies_.constFind(identityOf(source));
    if (found == firstCopies_.constEnd())
        return std::nullopt;
    return *found;
}

void CopyContext::rememberCopy(const FileInfo& source, const QByteArray& targetPath)
{
    firstCopies_.insert(identityOf(source), targetPath);
}

void CopyContext::rememberMadeFolder(const FileInfo& folder)
{
    madeFolders_.insert(identityOf(folder));
}

bool CopyContext::isMadeFolder(const FileInfo& folder) const
{
    return madeFolders_.contains(identityOf(folder));
}

// Not a plain query: the first call for a folder records it, so a second call answers false even
// if the caller did nothing after the first.
bool CopyContext::firstWriteInto(const FileInfo& folder)
{
    if (cleanedFolders_.contains(identityOf(folder)))
        return false;
    cleanedFolders_.insert(identityOf(folder));
    return true;
}

// ---------------------------------------------------------------------------
// Tests of items

bool isSameItem(const QByteArray& sourcePath, const QByteArray& targetPath)
{
    FileInfo source, target;
    // An item that cannot be looked at counts as not the same, so a missing target gives false.
    if (!statusOf(sourcePath, source, FollowLinks::No) || !statusOf(targetPath, target, FollowLinks::No))
        return false;
    if (source.sameFileAs(target))
        return true;
    FileInfo resolved;
    // Catches a target link that leads to the source, where writing through the link would hit the
    // source. Only one side is resolved at a time, so two links to one third file stay different
    // items.
    if (target.isSymLink() && statusOf(targetPath, resolved, FollowLinks::Yes) && resolved.sameFileAs(source))
        return true;
    if (source.isSymLink() && statusOf(sourcePath, resolved, FollowLinks::Yes) && resolved.sameFileAs(target))
        return true;
    return false;
}

bool isPackageName(const QByteArray& name)
{
    static const char* const extensions[] = {"app",  "bundle", "framework", "plugin", "kext", "pkg",
                                             "mpkg", "rtfd",   "pages",     "key",    "numbers",
                                             "photoslibrary"};
    const qsizetype dot = name.lastIndexOf('.');
    // A leading dot starts a hidden name, not an extension, and a trailing dot has nothing after
    // it: ".app" and "Foo." are no packages, while "Foo.APP" is one once lowercased.
    if (dot <= 0 || dot == name.size() - 1)
        return false;
    const QByteArray extension = name.mid(dot + 1).toLower();
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&](const char* e) { return extension == e; });
}

bool isPackagePath(const QByteArray& path)
{
    FileInfo info;
    return isPackageName(lastComponent(path)) && statusOf(path, info, FollowLinks::Yes) && info.isDirectory();
}

// Compares by identity while climbing from the target, so the text of the paths plays no part. An
// error on the way up ends in false, the same answer as reaching the root.
bool isFolderInside(const Folder& target, const FileInfo& source)
{
    FileInfo current;
    if (fileOps().folderStatus(target, current) != 0)
        return false;
    if (current.sameFileAs(source))
        return true;
    Folder at;
    const Folder* from = &target;
    // Up through "..", as the kernel resolves it, until the root (whose ".."
    // is itself); a bound on the steps guards against a looping file system.
    for (int step = 0; step < 4096; ++step) {
        Folder up;
        if (fileOps().openFolderAt(*from, "..", up) != 0)
            return false;
        FileInfo above;
        if (fileOps().folderStatus(up, above) != 0)
            return false;
        if (above.sameFileAs(source))
            return true;
        // Only at the root does ".." lead back to the same folder, so the climb is over without a
        // match.
        if (above.sameFileAs(current))
            return false;
        current = above;
        // The folder just opened has to outlive this round, since the next ".." is opened from it;
        // "up" itself ends with the loop body.
        at = std::move(up);
        from = &at;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Counting

void countTreeAt(CopyContext& context, const Folder& parent, const QByteArray& name, const FileInfo& seen,
                 std::atomic<quint64>& itemCounter, std::atomic<quint64>& byteCounter)
{
    // The callback goes through checkCancelled, so it waits during a pause as well as reporting a
    // cancel.
    platform::countTree(parent, name, seen, itemCounter, byteCounter, [&] { return context.checkCancelled(); },
                        QByteArray(kTemporaryPrefix));
}

// ---------------------------------------------------------------------------
// Moving aside, the move's clean-up, removal

bool moveExistingItemAside(const QByteArray& path, bool evenFolders)
{
    Folder parent;
    QByteArray name;
    if (platform::openParentOf(path, parent, name) != 0)
        return false;
    FileInfo info;
    // Nothing to look at means nothing in the way, so the caller may go on.
    if (fileOps().statusAt(parent, name, info, FollowLinks::No) != 0)
        return true;
    if (info.isDirectory() && !isPackageName(name) && !evenFolders)
        return true;
    // The free name is found by the shared rule on the text of the path,
    // which round-trips every name exactly.
    const QString text = platform::fromNative(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray aside = lastComponent(platform::toNative(uniqueFilePath(text)));
        // The shared rule gave back the same name, so there is no other name to move to, and
        // renaming an item to itself would not clear the target.
        if (aside == name)
            return false;
        // The name was free when it was looked up, but only NoReplace guarantees that the rename
        // does not overwrite an item created since.
        const int error = fileOps().renameAt(parent, name, parent, aside, RenameMode::NoReplace);
        if (error == 0)
            return true;
        // Someone took the free name meanwhile: look again.
        if (error != EEXIST)
            return false;
    }
    return false;
}

// Takes the identity recorded when the item was transferred and looks at the name again. Nothing
// is reported back: a source that cannot be removed simply stays.
void removeMovedSourceAt(const Folder& parent, const QByteArray& name, const FileInfo& moved)
{
    FileInfo now;
    if (fileOps().statusAt(parent, name, now, FollowLinks::No) != 0)
        return;
    // Something else took the name meanwhile: not what was moved.
    if (!now.sameFileAs(moved))
        return;
    // A folder goes only when empty (ENOTEMPTY keeps it, and what arrived
    // in it meanwhile); never recursively after a look.
    fileOps().removeAt(parent, name, now.isDirectory() ? RemoveKind::Folder : RemoveKind::File);
}

bool removeEntryRecursively(const Folder& parent, const QByteArray& name)
{
    QuietRemoval removal;
    return removal.removeEntry(parent, name) == platform::TreeRemoval::Outcome::Removed;
}

// A missing parent folder counts as success, because then nothing can be left at the path; any
// other error in reaching the parent is a failure.
bool removePathRecursively(const QByteArray& path)
{
    Folder parent;
    QByteArray name;
    const int error = platform::openParentOf(path, parent, name);
    if (error == ENOENT)
        return true;
    if (error != 0)
        return false;
    return removeEntryRecursively(parent, name);
}

bool removePathRecursively(const QString& path)
{
    return removePathRecursively(platform::toNative(path));
}
