#include "jobs/DeleteEngine.h"

#include "util/PathComponents.h"

#include "jobs/AuthorizationCommand.h"
#include "jobs/TrashDestination.h"
#include "platform/FileOps.h"
#include "util/PathHelpers.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <cstdio>

using platform::FileInfo;
using platform::FollowLinks;
using platform::fileOps;

namespace {

using pathtext::joinPath;

// The item itself, never what a link points to: a link to a folder is
// removed as a link.
bool isRealFolder(const QByteArray& path)
{
    FileInfo info;
    return fileOps().status(path, info, FollowLinks::No) == 0 && info.isDirectory();
}

} // namespace

DeleteEngine::DeleteEngine(ActionPtr action, bool isTrash, DeleteEngineHost& host)
    : action_(std::move(action))
    , isTrash_(isTrash)
    , host_(host)
{
}

DeleteEngine::~DeleteEngine() = default;

AuthorizationCommand& DeleteEngine::authorization()
{
    if (!authorization_)
        authorization_ = std::make_unique<AuthorizationCommand>();
    return *authorization_;
}

bool DeleteEngine::checkCancelled()
{
    host_.waitWhilePaused();
    return host_.isCancelled();
}

bool DeleteEngine::shouldSendUpdate(quint64 counter) const
{
    const quint64 total = host_.counters().totalCount.load();
    if (total < 101)
        return true;
    return counter % (total / 100) == 0;
}

void DeleteEngine::addFailure(const QString& path)
{
    host_.addFailure(path);
    ++failures_;
}

void DeleteEngine::reportRemovalFailure(const QByteArray& path)
{
    if (isAppleDoubleDSStoreCPath(path.constData()))
        return;
    std::fprintf(stderr, "DELETE FAILED: %s\n", path.constData());
    addFailure(QFile::decodeName(path));
}

void DeleteEngine::threadWork()
{
    host_.counters().totalCount = 0;
    if (isTrash_)
        trashItems();
    else
        deleteItems();
    if (failures_ > 0)
        host_.showFailed();
    host_.refreshFolderViews(action_->sourcePath);
    authorization_.reset();
}

void DeleteEngine::trashItems()
{
    CopyCounters& counters = host_.counters();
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
                    if (!removeItem(path, entries, bytes))
                        return;
                } else {
                    addFailure(path);
                }
            }
        } else if (const auto destination = trashDestination(path, roots, QDateTime::currentDateTime())) {
            if (!movePrivilegedToTrash(path, *destination))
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
        const QByteArray path = QFile::encodeName(item.sourcePath);
        if (isRealFolder(path))
            countDirectoryTree(path, counters.totalCount, counters.totalSize);
        counters.totalSize += item.fileSize;
        ++counters.totalCount;
    }
    if (host_.isCancelled())
        return;

    host_.prepareDelete();
    counters.totalCount2 = 0;
    counters.totalSize2 = 0;
    for (const ActionItem& item : action_->listItems) {
        if (checkCancelled())
            return;
        if (isWritableLocation(item.sourcePath)) {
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
    const QByteArray native = QFile::encodeName(path);
    FileInfo info;
    const int found = fileOps().status(native, info, FollowLinks::No);
    if (found == ENOENT)
        return true; // gone already: nothing left to remove
    const bool folder = found == 0 && info.isDirectory();
    if (folder && !removeDirectoryContents(native, itemCounter, byteCounter))
        return false;
    const int removed = folder ? fileOps().removeDirectory(native) : fileOps().unlink(native);
    if (removed != 0 && removed != ENOENT)
        reportRemovalFailure(native);
    return true;
}

void DeleteEngine::countDirectoryTree(const QByteArray& folder, std::atomic<quint64>& itemCounter,
                                      std::atomic<quint64>& byteCounter)
{
    QList<QByteArray> names;
    if (fileOps().listDirectory(folder, names) != 0) {
        std::fprintf(stderr, "cannot open directory: %s\n", folder.constData());
        return;
    }
    for (const QByteArray& name : names) {
        if (checkCancelled())
            return;
        const QByteArray entry = joinPath(folder, name);
        FileInfo info;
        if (fileOps().status(entry, info, FollowLinks::No) != 0)
            continue;
        if (info.isDirectory())
            countDirectoryTree(entry, itemCounter, byteCounter);
        else
            byteCounter += info.size;
        ++itemCounter;
    }
}

bool DeleteEngine::removeDirectoryContents(const QByteArray& folder, std::atomic<quint64>& itemCounter,
                                           std::atomic<quint64>& byteCounter)
{
    QList<QByteArray> names;
    if (fileOps().listDirectory(folder, names) != 0) {
        // Its contents stay; removing the folder itself then fails and is
        // listed.
        std::fprintf(stderr, "cannot open directory: %s\n", folder.constData());
        return true;
    }
    for (const QByteArray& name : names) {
        if (checkCancelled())
            return false;
        const QByteArray entry = joinPath(folder, name);
        FileInfo info;
        const int found = fileOps().status(entry, info, FollowLinks::No);
        const bool isFolder = found == 0 && info.isDirectory();
        if (isFolder && !removeDirectoryContents(entry, itemCounter, byteCounter))
            return false;
        if (found != ENOENT) {
            const int removed = isFolder ? fileOps().removeDirectory(entry) : fileOps().unlink(entry);
            if (removed != 0 && removed != ENOENT)
                reportRemovalFailure(entry);
        }
        // Folders add no bytes, as in the count.
        ++itemCounter;
        if (found == 0 && !isFolder)
            byteCounter += info.size;
        if (shouldSendUpdate(itemCounter.load())) {
            host_.updateTitle(QFile::decodeName(name));
            host_.updateTotal();
        }
    }
    return true;
}
