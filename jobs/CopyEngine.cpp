#include "jobs/CopyEngine.h"

#include "util/PathComponents.h"

#include "jobs/AuthorizationCommand.h"
#include "jobs/CopyRoutines.h"
#include "model/Settings.h"
#include "platform/FileOps.h"
#include "util/MessageBox.h"
#include "util/PathHelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <cstdio>

using platform::FileInfo;
using platform::FollowLinks;
using platform::fileOps;

namespace {

using pathtext::parentFolder;

QString tr(const char* text)
{
    return QCoreApplication::translate("CopyEngine", text);
}

bool statusOf(const QByteArray& path, FileInfo& info, FollowLinks follow)
{
    return fileOps().status(path, info, follow) == 0;
}

bool onSameDevice(const QByteArray& a, const QByteArray& b)
{
    FileInfo first, second;
    return statusOf(a, first, FollowLinks::Yes) && statusOf(b, second, FollowLinks::Yes)
        && first.device == second.device;
}

// The same folder, however it is spelled (a link, a bind mount, "a/../a").
bool isSameFolder(const QByteArray& a, const QByteArray& b)
{
    FileInfo first, second;
    return statusOf(a, first, FollowLinks::Yes) && statusOf(b, second, FollowLinks::Yes)
        && first.sameFileAs(second);
}

// Copying a folder into itself or below itself would copy what it writes,
// without end.
bool isTargetInsideSource(const QByteArray& source, const QByteArray& target)
{
    QByteArray realSource, realTargetFolder;
    if (fileOps().realPath(source, realSource) != 0
        || fileOps().realPath(parentFolder(target), realTargetFolder) != 0)
        return false;
    if (realSource == "/")
        return true;
    return realTargetFolder == realSource || realTargetFolder.startsWith(realSource + '/');
}

bool isAppleDoubleDSStore(const QByteArray& path)
{
    return isAppleDoubleDSStoreCPath(path.constData());
}

} // namespace

CopyEngine::CopyEngine(ActionPtr action, bool isMoving, CopyEngineHost& host)
    : action_(std::move(action))
    , isMoving_(isMoving)
    , host_(host)
{
}

CopyEngine::~CopyEngine() = default;

AuthorizationCommand& CopyEngine::authorization()
{
    if (!authorization_)
        authorization_ = std::make_unique<AuthorizationCommand>();
    return *authorization_;
}

void CopyEngine::threadWork()
{
    CopyContext context(host_, *action_);
    CopyCounters& counters = host_.counters();
    if (countItems(context) && hasRoomForCopy()) {
        host_.prepareCopy();
        counters.totalCount2 = 0;
        counters.totalSize2 = 0;
        for (const ActionItem& item : action_->listItems) {
            if (context.checkCancelled())
                break;
            handleItem(context, item);
        }
    }
    finish(context);
}

bool CopyEngine::countItems(CopyContext& context)
{
    CopyCounters& counters = host_.counters();
    counters.totalCount = 0;
    counters.totalSize = 0;
    const QByteArray sourceFolder = QFile::encodeName(action_->sourcePath);
    const QByteArray targetFolder = QFile::encodeName(action_->targetPath);
    bool first = true;
    for (const ActionItem& item : action_->listItems) {
        if (context.checkCancelled())
            break;
        if (first) {
            first = false;
            sameVolumeMove_ = isMoving_ && onSameDevice(sourceFolder, targetFolder);
            if (sameVolumeMove_ && isSameFolder(sourceFolder, targetFolder)) {
                host_.showError(MsgBoxIconWarning, tr("ERROR"), tr("Cannot Copy/Move to Same Directory"));
                host_.cancelJob();
                break;
            }
        }
        if (item.isRealDir())
            countCopySourceTree(context, QFile::encodeName(item.sourcePath), counters.totalCount,
                                counters.totalSize);
        counters.totalSize += item.isRealDir() ? 4096 : item.fileSize;
        ++counters.totalCount;
    }
    counters.timeCheck = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    return !host_.isCancelled();
}

bool CopyEngine::hasRoomForCopy()
{
    if (sameVolumeMove_)
        return true;
    const std::optional<platform::FileSystemSpace> space =
        fileOps().fileSystemSpace(QFile::encodeName(action_->targetPath));
    // Some FUSE file systems report a size of 0 (and so 0 free): they tell
    // nothing, and refusing would refuse every copy onto them.
    if (space && space->totalBytes == 0)
        return true;
    const quint64 freeBytes = space ? space->freeBytes : 0;
    if (freeBytes >= host_.counters().totalSize.load())
        return true;
    host_.showError(MsgBoxIconError, tr("ERROR"), tr("Not Enough Space in Target Disk."));
    return false;
}

void CopyEngine::handleItem(CopyContext& context, const ActionItem& item)
{
    CopyCounters& counters = host_.counters();
    const QByteArray source = QFile::encodeName(item.sourcePath);
    const QByteArray target = QFile::encodeName(item.targetPath);

    // Masks and clashes apply to files and packages; plain folders, links
    // to folders and dangling links go straight to their operation.
    FileInfo followed;
    const bool sourceReachable = statusOf(source, followed, FollowLinks::Yes);
    const bool fileLike = (sourceReachable && !followed.isDirectory()) || isPackagePath(source);

    int result = CopyResultDone;
    bool skipped = false;
    std::optional<ClashDecision> settled;
    if (fileLike) {
        FileInfo existing;
        if (!context.passesMasks(source)) {
            skipped = true;
        } else if (statusOf(target, existing, FollowLinks::Yes)) {
            if (isAppleDoubleDSStore(target))
                return;
            settled = context.settleClash(source, target);
            if (*settled == ClashDecision::Cancel)
                return;
            if (*settled == ClashDecision::Skip)
                skipped = true;
            else if (*settled == ClashDecision::Fail)
                result = CopyResultFailed;
        }
    }

    const bool sourceWritable = isWritableLocation(item.sourcePath);
    const bool targetWritable = isWritableLocation(item.targetPath);
    bool bytesCounted = false;
    bool wholeItemCopied = true; // false after a walk, which may leave entries behind
    if (!skipped && result == CopyResultDone) {
        bool walked = false;
        result = transferItem(context, item, sourceWritable, targetWritable, settled, bytesCounted, walked);
        wholeItemCopied = !walked;
        if (result == CopyResultSkipped) {
            skipped = true;
            result = CopyResultDone;
        }
    }
    if (result == CopyResultCancelled || host_.isCancelled())
        return;

    if (result == CopyResultDone && !skipped && isMoving_) {
        FileInfo left;
        const bool sourceStillThere = statusOf(source, left, FollowLinks::No);
        // The privileged delete removes everything at the path, so it follows
        // only a copy of the whole item; after a walk, the unprivileged rule
        // keeps any folder that still holds an entry that was not moved.
        if ((!sourceWritable || !targetWritable) && sourceStillThere && wholeItemCopied)
            authorization().deleteFile(item.sourcePath);
        else
            removeMovedSource(source);
    }
    if (result == CopyResultFailed)
        context.reportFailure(source);

    if (context.shouldSendUpdate(counters.totalCount2.load())) {
        host_.updateTitle(item.sourcePath);
        host_.updateTotal();
    }
    ++counters.totalCount2;
    if (!bytesCounted)
        counters.totalSize2 += item.fileSize;
}

int CopyEngine::transferItem(CopyContext& context, const ActionItem& item, bool sourceWritable,
                             bool targetWritable, std::optional<ClashDecision> settled, bool& bytesCounted,
                             bool& walked)
{
    CopyCounters& counters = host_.counters();
    const QByteArray source = QFile::encodeName(item.sourcePath);
    const QByteArray target = QFile::encodeName(item.targetPath);
    const auto privileged = [](bool ran) { return ran ? CopyResultDone : CopyResultFailed; };

    if (item.isSymLink)
        return recreateSymLink(source, target) ? CopyResultDone : CopyResultFailed;

    const bool sameVolume = isMoving_ && onSameDevice(parentFolder(source), parentFolder(target));
    FileInfo followed;
    const bool targetIsFolder = statusOf(target, followed, FollowLinks::Yes) && followed.isDirectory();

    if (!item.isDir) {
        if (sameVolume && !targetIsFolder) {
            if (!sourceWritable || !targetWritable)
                return privileged(authorization().moveFile(item.sourcePath, item.targetPath));
            const int error = fileOps().rename(source, target);
            if (error == 0)
                return CopyResultDone;
            if (error != EXDEV)
                return CopyResultFailed;
            // Another file system after all (a bind mount): copy, then the
            // move's clean-up removes the source.
        } else if (!targetWritable) {
            return privileged(isMoving_ ? authorization().moveFile(item.sourcePath, item.targetPath)
                                        : authorization().copyFile(item.sourcePath, item.targetPath));
        }
        bytesCounted = true;
        return copyFileWithProgress(context, source, target, settled);
    }

    if (isTargetInsideSource(source, target)) {
        std::fprintf(stderr, "cannot copy a folder into itself: %s -> %s\n", source.constData(),
                     target.constData());
        return CopyResultFailed;
    }
    // With masks a plain folder is walked, never moved or copied whole by a
    // rename or a privileged tool, which would carry what the masks leave out.
    const bool mustWalk = context.hasMasks() && !isPackagePath(source);
    bool cancelled = false;
    const auto walk = [&](TransferKind kind) {
        walked = true;
        bytesCounted = true;
        return copyDirectoryTree(context, source, target, counters.totalCount2, counters.totalSize2, kind,
                                 cancelled);
    };
    if (sameVolume) {
        if ((!sourceWritable || !targetWritable) && !mustWalk)
            return privileged(authorization().moveFile(item.sourcePath, item.targetPath));
        FileInfo existing;
        if (mustWalk || statusOf(target, existing, FollowLinks::No))
            return walk(TransferKind::SameVolumeMove);
        const int error = fileOps().renameNoReplace(source, target);
        if (error == 0)
            return CopyResultDone;
        if (error != EXDEV)
            return CopyResultFailed;
        return walk(TransferKind::Move);
    }
    if (mustWalk || (targetWritable && (sourceWritable || !isMoving_)))
        return walk(isMoving_ ? TransferKind::Move : TransferKind::Copy);
    // The tool copies the folder into the target's folder under its own name.
    return privileged(authorization().copyFile(item.sourcePath, QFile::decodeName(parentFolder(target))));
}

void CopyEngine::finish(CopyContext& context)
{
    if (isMoving_) {
        host_.refreshFolderViews(action_->sourcePath);
        if (appSettings->isShowingTree())
            host_.refreshTreeFolder(action_->sourcePath);
    }
    host_.refreshFolderViews(action_->targetPath);
    if (context.failureCount() > 0)
        host_.showFailed();
    authorization_.reset();
}
