/*
 * Moves listed items to the Trash or removes them for good, on the calling thread, with progress
 * and questions going through the host. threadWork picks one of two loops and then does the
 * closing steps both share. Deleting goes over the list twice, first to add up totals and then to
 * remove; trashing makes one pass and falls back to permanent removal when the user agrees. The
 * host's counters tie it together: the loops and the tree removal raise them, and the update
 * pacing reads the item total.
 */
#include "jobs/DeleteEngine.h"

#include "jobs/AuthorizationCommand.h"
#include "jobs/FailureLog.h"
#include "jobs/TrashDestination.h"
#include "platform/FileOps.h"
#include "platform/NativeName.h"
#include "platform/TreeCount.h"
#include "platform/TreeRemoval.h"
#include "util/PathHelpers.h"

#include <QDateTime>
#include <cerrno>
#include <cstdio>

using platform::FileInfo;
using platform::Folder;
using platform::FollowLinks;
using platform::fileOps;

// The job's removal of one item's tree: each entry below it counts and may
// send an update, and each that stays is reported and listed.
class DeleteEngine::Removal : public platform::TreeRemoval {
public:
    Removal(DeleteEngine& engine, std::atomic<quint64>& items, std::atomic<quint64>& bytes)
        : engine_(engine)
        , items_(items)
        , bytes_(bytes)
    {
    }

protected:
    bool isCancelled() override { return engine_.checkCancelled(); }
    void entryDone(const Folder&, const QByteArray& name, const FileInfo& info) override
    {
        // Folders add no bytes, as in the count.
        ++items_;
        if (!info.isDirectory())
            bytes_ += info.size;
        if (engine_.shouldSendUpdate(items_.load())) {
            engine_.host_.updateTitle(platform::fromNative(name));
            engine_.host_.updateTotal();
        }
    }
    void entryFailed(const QByteArray& path, const QByteArray&, int) override { engine_.reportRemovalFailure(path); }
    // Only logged: this call neither lists the path nor raises the failure count.
    void folderUnreadable(const QByteArray& path, int) override { printFailureLine("cannot open directory", path); }

private:
    DeleteEngine& engine_;
    // References, so the caller decides where progress goes: the job's own counters in delete
    // mode, throwaway locals in trash mode. Both must outlive this object.
    std::atomic<quint64>& items_;
    std::atomic<quint64>& bytes_;
};

DeleteEngine::DeleteEngine(ActionPtr action, bool isTrash, DeleteEngineHost& host)
    : action_(std::move(action))
    , isTrash_(isTrash)
    , host_(host)
{
}

// Defined here, where AuthorizationCommand is a complete type; the header only declares it, and
// unique_ptr needs the full type to destroy it.
DeleteEngine::~DeleteEngine() = default;

AuthorizationCommand& DeleteEngine::authorization()
{
    // Created by the first item that needs it, then reused for the rest of the job until
    // threadWork resets it.
    if (!authorization_)
        authorization_ = std::make_unique<AuthorizationCommand>();
    return *authorization_;
}

bool DeleteEngine::checkCancelled()
{
    // The wait comes first, so a cancel made during a pause is seen as soon as the wait ends.
    host_.waitWhilePaused();
    return host_.isCancelled();
}

bool DeleteEngine::shouldSendUpdate(quint64 counter) const
{
    const quint64 total = host_.counters().totalCount.load();
    // Small jobs update on every item. The early return also keeps the divisor below from being
    // zero, which it would be for totals under 100.
    if (total < 101)
        return true;
    // With 1000 items the step is 10, so counters 0, 10, 20 and so on send an update; with 250 it
    // is 2.
    return counter % (total / 100) == 0;
}

void DeleteEngine::addFailure(const QString& path)
{
    host_.addFailure(path);
    // Counted here as well as listed by the host, so threadWork knows whether to call showFailed.
    ++failures_;
}

void DeleteEngine::reportRemovalFailure(const QByteArray& path)
{
    // Paths matching this test are dropped entirely: no log line, no list entry, no failure
    // question at the end.
    if (isAppleDoubleDSStoreCPath(path.constData()))
        return;
    printFailureLine("DELETE FAILED", path);
    addFailure(platform::fromNative(path));
}

void DeleteEngine::threadWork()
{
    host_.counters().totalCount = 0;
    if (isTrash_)
        trashItems();
    else
        deleteItems();
    // A cancelled loop simply returns, so failures gathered before the cancel are still shown and
    // the views still refreshed.
    if (failures_ > 0)
        host_.showFailed();
    host_.refreshFolderViews(action_->sourcePath);
    authorization_.reset();
}

void DeleteEngine::trashItems()
{
    CopyCounters& counters = host_.counters();
    // Only the listed items count in trash mode, so a folder is one step whatever it holds.
    counters.totalCount = static_cast<quint64>(action_->listItems.size());
    host_.prepareDelete();
    counters.totalCount2 = 0;
    const TrashRoots roots = currentTrashRoots();

    for (const ActionItem& item : action_->listItems) {
        if (checkCancelled())
            return;
        const QString& path = item.sourcePath;
        if (isWritableLocation(path)) {
            if (!trashPath(path) && !isAppleDoubleDSStore(path)) {
                if (host_.askDeleteInstead(path)) {
                    // The one item goes for good; its contents are not part
                    // of this job's progress.
                    std::atomic<quint64> entries{0}, bytes{0};
                    // False means cancelled, not failed; failures inside were already reported by
                    // removeItem.
                    if (!removeItem(path, entries, bytes))
                        return;
                } else {
                    addFailure(path);
                }
            }
        } else if (const auto destination = trashDestination(path, roots, QDateTime::currentDateTime())) {
            if (!movePrivilegedToTrash(path, *destination, authorization()))
                addFailure(path);
        } else if (host_.askDeleteInstead(path)) {
            if (!authorization().deleteFile(path))
                addFailure(path);
        } else {
            addFailure(path);
        }

        if (shouldSendUpdate(counters.totalCount2.load())) {
            host_.updateTitle(path);
            host_.updateTotal();
        }
        ++counters.totalCount2;
    }
    // Each update goes out before its item is counted: one more shows the
    // bar at its end.
    host_.updateTotal();
}

void DeleteEngine::deleteItems()
{
    CopyCounters& counters = host_.counters();
    counters.totalSize = 0;
    for (const ActionItem& item : action_->listItems) {
        if (checkCancelled())
            return;
        // The item as it is now: a folder that became a link meanwhile is
        // counted (and removed) as a link.
        Folder parent;
        QByteArray name;
        FileInfo info;
        // Links are not followed. If the parent cannot be opened or the status fails, the tree is
        // left out and the item still counts as one below.
        if (platform::openParentOf(platform::toNative(item.sourcePath), parent, name) == 0
            && fileOps().statusAt(parent, name, info, FollowLinks::No) == 0 && info.isDirectory())
            platform::countTree(parent, name, info, counters.totalCount, counters.totalSize,
                                [this] { return checkCancelled(); });
        counters.totalSize += item.fileSize;
        ++counters.totalCount;
    }
    // A cancel while the last item's tree was being counted is not seen by the loop check, so it
    // is caught here before removal starts.
    if (host_.isCancelled())
        return;

    host_.prepareDelete();
    counters.totalCount2 = 0;
    counters.totalSize2 = 0;
    for (const ActionItem& item : action_->listItems) {
        if (checkCancelled())
            return;
        if (isWritableLocation(item.sourcePath)) {
            // Entries below the item raise the job's counters during this call; the item itself is
            // added at the end of the loop body, mirroring the counting pass.
            if (!removeItem(item.sourcePath, counters.totalCount2, counters.totalSize2))
                return;
        } else if (!authorization().deleteFile(item.sourcePath)) {
            // Not left unreported: the user should learn that the item is
            // still there.
            addFailure(item.sourcePath);
        }

        if (shouldSendUpdate(counters.totalCount2.load())) {
            host_.updateTitle(item.sourcePath);
            host_.updateTotal();
        }
        ++counters.totalCount2;
        counters.totalSize2 += item.fileSize;
    }
    host_.updateTotal();
}

bool DeleteEngine::removeItem(const QString& path, std::atomic<quint64>& itemCounter,
                              std::atomic<quint64>& byteCounter)
{
    const QByteArray native = platform::toNative(path);
    Folder parent;
    QByteArray name;
    const int opened = platform::openParentOf(native, parent, name);
    // The return value only tells the caller whether to go on, so an item already gone and one
    // that failed both give true.
    if (opened == ENOENT)
        return true; // gone already: nothing left to remove
    if (opened != 0) {
        reportRemovalFailure(native);
        return true;
    }
    FileInfo info;
    const int found = fileOps().statusAt(parent, name, info, FollowLinks::No);
    // The item can also vanish between opening its parent and this check; that is no failure
    // either.
    if (found == ENOENT)
        return true;
    if (found != 0) {
        reportRemovalFailure(native);
        return true;
    }
    fileOps().beforeEntry(parent, name);
    Removal removal(*this, itemCounter, byteCounter);
    return removal.removeEntry(parent, name, info) != platform::TreeRemoval::Outcome::Cancelled;
}
