#include "jobs/CopyEngine.h"

#include "jobs/AuthorizationCommand.h"
#include "jobs/CopyInternals.h"
#include "jobs/FailureLog.h"
#include "model/Settings.h"
#include "platform/NativeName.h"
#include "util/MessageBox.h"
#include "util/PathComponents.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

using platform::FileInfo;
using platform::Folder;
using platform::FollowLinks;
using platform::fileOps;

namespace {

using pathtext::lastComponent;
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

// Whether the user may add and remove names in the folder: what a rename,
// a new item and a replacement need. A read-only file in a writable folder
// is replaced like any other (its copy goes in under a temporary name), the
// same at the top of a job as inside a copied folder.
bool isWritableFolder(const QByteArray& folder)
{
    return ::access(folder.constData(), W_OK | X_OK) == 0;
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

const Folder* CopyEngine::folderOf(OpenFolder& cache, const QByteArray& path)
{
    if (cache.path != path || (!cache.folder.isOpen() && cache.error == 0)) {
        cache.path = path;
        cache.folder = Folder();
        cache.error = fileOps().openFolder(path, cache.folder);
    }
    return cache.error == 0 ? &cache.folder : nullptr;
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
    const QByteArray sourceFolder = platform::toNative(action_->sourcePath);
    const QByteArray targetFolder = platform::toNative(action_->targetPath);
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
        // The item as it is now, not as the listing saw it.
        const QByteArray source = platform::toNative(item.sourcePath);
        const Folder* parent = folderOf(sources_, parentFolder(source));
        FileInfo info;
        const bool found = parent && fileOps().statusAt(*parent, lastComponent(source), info, FollowLinks::No) == 0;
        if (found && info.isDirectory())
            countTreeAt(context, *parent, lastComponent(source), info, counters.totalCount, counters.totalSize);
        counters.totalSize += found && info.isDirectory() ? 4096 : found ? info.size : item.fileSize;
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
        fileOps().fileSystemSpace(platform::toNative(action_->targetPath));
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
    const QByteArray source = platform::toNative(item.sourcePath);
    const QByteArray target = platform::toNative(item.targetPath);
    const QByteArray name = lastComponent(source);
    const QByteArray targetName = lastComponent(target);

    int result = CopyResultFailed;
    bool skipped = false;
    bool bytesCounted = false;
    bool wholeItem = true; // false after a walk, which may leave entries behind
    bool anyPrivileged = false;
    FileInfo info;
    const Folder* sourceParent = folderOf(sources_, parentFolder(source));
    const Folder* targetParent = folderOf(targets_, parentFolder(target));
    if (sourceParent && targetParent && fileOps().statusAt(*sourceParent, name, info, FollowLinks::No) == 0) {
        fileOps().beforeEntry(*sourceParent, name);
        FileInfo sourceFolder, targetFolder;
        fileOps().folderStatus(*sourceParent, sourceFolder);
        if (fileOps().folderStatus(*targetParent, targetFolder) == 0 && context.firstWriteInto(targetFolder))
            copyinternals::removeStaleTemporaries(*targetParent);

        // Masks apply to files and packages; plain folders, links to folders
        // and dangling links go straight to their operation.
        FileInfo followed;
        const bool reachable = fileOps().statusAt(*sourceParent, name, followed, FollowLinks::Yes) == 0;
        const bool isFolder = info.isDirectory();
        const bool fileLike = (reachable && !followed.isDirectory()) || (isFolder && isPackageName(name));
        const bool sameVolume = isMoving_ && sourceFolder.device == targetFolder.device;
        const bool sourceWritable = isWritableFolder(parentFolder(source));
        const bool targetWritable = isWritableFolder(parentFolder(target));
        anyPrivileged = !sourceWritable || !targetWritable;
        // With masks a plain folder is walked, never moved or copied whole by
        // a rename or a privileged tool, which would carry what the masks
        // leave out.
        const bool mustWalk = isFolder && context.hasMasks() && !isPackageName(name);
        FileInfo existing;
        const bool targetIsFolder = fileOps().statusAt(*targetParent, targetName, existing, FollowLinks::Yes) == 0
            && existing.isDirectory();
        bool privileged = false;
        if (info.isSymLink())
            privileged = false; // links are made with the user's own rights
        else if (!isFolder)
            privileged = (sameVolume && !targetIsFolder) ? anyPrivileged : !targetWritable;
        else if (sameVolume)
            privileged = anyPrivileged && !mustWalk;
        else
            privileged = !mustWalk && !(targetWritable && (sourceWritable || !isMoving_));

        if (privileged) {
            const EntryOutcome outcome = transferPrivileged(context, item, *targetParent, targetName, fileLike,
                                                            sameVolume);
            if (outcome.passedOver || outcome.result == CopyResultCancelled)
                return;
            result = outcome.result;
            skipped = outcome.skipped;
        } else if (isFolder && isFolderInside(*targetParent, info)) {
            // Copying a folder into itself or below itself would copy what it
            // writes, without end.
            printFailureLine("cannot copy a folder into itself", source);
        } else {
            bool cancelled = false;
            const TransferKind kind = sameVolume ? TransferKind::SameVolumeMove
                : isMoving_                      ? TransferKind::Move
                                                 : TransferKind::Copy;
            // A plain folder is not filtered itself; its entries are.
            const TransferRequest request{*sourceParent, name, info, *targetParent, targetName, kind,
                                          fileLike || isFolder};
            const EntryOutcome outcome = transferEntry(context, request, cancelled);
            if (outcome.passedOver || cancelled)
                return;
            result = outcome.result;
            skipped = outcome.skipped;
            bytesCounted = outcome.bytesCounted;
            wholeItem = !outcome.walked;
        }
    } else {
        printFailureLine("cannot read", source);
    }
    if (result == CopyResultSkipped) {
        skipped = true;
        result = CopyResultDone;
    }
    if (result == CopyResultCancelled || host_.isCancelled())
        return;

    if (result == CopyResultDone && !skipped && isMoving_) {
        FileInfo left;
        const bool stillThere = fileOps().statusAt(*sourceParent, name, left, FollowLinks::No) == 0;
        // The privileged delete removes everything at the path, so it follows
        // only a transfer of the whole item; after a walk the rule below keeps
        // any folder that still holds an entry that was not moved.
        if (anyPrivileged && stillThere && wholeItem)
            authorization().deleteFile(item.sourcePath);
        else if (stillThere)
            removeMovedSourceAt(*sourceParent, name, info);
    }
    if (result == CopyResultFailed)
        context.reportFailure(source);

    if (context.shouldSendUpdate(counters.totalCount2.load())) {
        host_.updateTitle(item.sourcePath);
        host_.updateTotal();
    }
    ++counters.totalCount2;
    if (!bytesCounted)
        counters.totalSize2 += info.isDirectory() ? 4096 : info.size;
}

EntryOutcome CopyEngine::transferPrivileged(CopyContext& context, const ActionItem& item,
                                           const Folder& targetParent, const QByteArray& targetName, bool fileLike,
                                           bool sameVolume)
{
    const QByteArray source = platform::toNative(item.sourcePath);
    const QByteArray target = platform::toNative(item.targetPath);
    EntryOutcome outcome;
    const auto ran = [&](bool done) {
        outcome.result = done ? CopyResultDone : CopyResultFailed;
        return outcome;
    };
    FileInfo info;
    if (fileOps().status(source, info, FollowLinks::No) != 0)
        return ran(false);
    if (fileLike) {
        if (!context.passesMasks(source)) {
            outcome.skipped = true;
            return outcome;
        }
        std::optional<FileInfo> existing;
        FileInfo there;
        if (fileOps().statusAt(targetParent, targetName, there, FollowLinks::No) == 0) {
            existing = there;
            bool cancelled = false;
            if (const std::optional<EntryOutcome> ended =
                    settleExistingTarget(context, source, info, targetParent, targetName, existing, cancelled))
                return *ended;
            // The tools would put a file into the folder in the way, or a
            // folder in the file's place only after removing the file.
            if (existing && conflictKindOf(info, *existing) != ConflictKind::SameKind) {
                printFailureLine("cannot replace with administrator rights", target);
                return ran(false);
            }
        }
    }
    if (!info.isDirectory())
        return ran(isMoving_ ? authorization().moveFile(item.sourcePath, item.targetPath)
                             : authorization().copyFile(item.sourcePath, item.targetPath));
    if (sameVolume)
        return ran(authorization().moveFile(item.sourcePath, item.targetPath));
    // The tool copies the folder into the target's folder under its own name.
    return ran(authorization().copyFile(item.sourcePath, platform::fromNative(parentFolder(target))));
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
