#include "jobs/CopyRoutines.h"

#include "util/PathComponents.h"

#include "model/Settings.h"
#include "platform/FileOps.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

using platform::FileInfo;
using platform::FollowLinks;
using platform::fileOps;

namespace {

using pathtext::joinPath;
using pathtext::lastComponent;
using pathtext::parentFolder;

QString displayPath(const QByteArray& path)
{
    return QFile::decodeName(path);
}

bool statusOf(const QByteArray& path, FileInfo& info, FollowLinks follow)
{
    return fileOps().status(path, info, follow) == 0;
}

bool exists(const QByteArray& path, FollowLinks follow)
{
    FileInfo info;
    return statusOf(path, info, follow);
}

bool isExistingFolder(const QByteArray& path)
{
    FileInfo info;
    return statusOf(path, info, FollowLinks::Yes) && info.isDirectory();
}

bool isAppleDoubleDSStore(const QByteArray& path)
{
    return isAppleDoubleDSStoreCPath(path.constData());
}

// Permission bits as the file's owner may set them.
quint32 permissionBits(quint32 mode)
{
    return mode & 07777;
}

// Keeps a file's bytes and the state of the copy together, so every way out
// of copyFileWithProgress closes both files and removes what must go.
struct OpenFiles {
    int source = -1;
    int target = -1;
    ~OpenFiles()
    {
        if (source >= 0)
            fileOps().close(source);
        if (target >= 0)
            fileOps().close(target);
    }
};

// A new, unused name beside the target for the replacement of an existing
// file. Short and fixed-length, so it fits wherever the target's name fits.
int createReplacementFile(const QByteArray& target, QByteArray& tempPath, int& fd)
{
    const QByteArray folder = parentFolder(target);
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const quint32 tag = QRandomGenerator::global()->generate();
        tempPath = joinPath(folder, ".fh-copy-" + QByteArray::number(tag, 16).rightJustified(8, '0'));
        error = fileOps().createTarget(tempPath, fd);
    }
    return error;
}

} // namespace

// ---------------------------------------------------------------------------
// The job's context

CopyContext::CopyContext(CopyEngineHost& host, const Action& action)
    : host_(host)
    , action_(action)
    , bufferBytes_(std::max<quint64>(copyBufferBytes(), 4096))
{
    for (const QString& mask : action.filters)
        if (!mask.isEmpty())
            masks_.append(mask.toUtf8());
}

bool CopyContext::checkCancelled() const
{
    host_.waitWhilePaused();
    return host_.isCancelled();
}

bool CopyContext::passesMasks(const QByteArray& sourcePath) const
{
    if (masks_.isEmpty())
        return true;
    return std::any_of(masks_.begin(), masks_.end(), [&](const QByteArray& mask) {
        return matchWildcard(sourcePath.constData(), mask.constData());
    });
}

namespace {

// The time rule of "Overwrite Old": go on only when the source is newer, in
// whole seconds.
ClashDecision olderTargetOnly(const QByteArray& sourcePath, const QByteArray& targetPath)
{
    FileInfo source, target;
    if (!statusOf(sourcePath, source, FollowLinks::No) || !statusOf(targetPath, target, FollowLinks::No))
        return ClashDecision::Skip;
    return source.mtimeSeconds > target.mtimeSeconds ? ClashDecision::GoOn : ClashDecision::Skip;
}

ClashDecision keepBoth(const QByteArray& targetPath)
{
    return moveExistingItemAside(targetPath) ? ClashDecision::GoOnMovedAside : ClashDecision::Fail;
}

} // namespace

ClashDecision CopyContext::settleClash(const QByteArray& sourcePath, const QByteArray& targetPath) const
{
    if (isSameItem(sourcePath, targetPath)) {
        std::fprintf(stderr, "cannot copy onto itself: %s -> %s\n", sourcePath.constData(),
                     targetPath.constData());
        return ClashDecision::Fail;
    }
    switch (action_.optionConflict.load()) {
    case ConflictOptionSkipAll:
        return ClashDecision::Skip;
    case ConflictOptionOverwriteAll:
        return ClashDecision::GoOn;
    case ConflictOptionOverwriteOldAll:
        return olderTargetOnly(sourcePath, targetPath);
    case ConflictOptionKeepBothAll:
        return keepBoth(targetPath);
    default:
        break;
    }
    const qint64 answer = host_.askConflict(displayPath(targetPath), displayPath(sourcePath));
    // The sheet's answer resumes the job; read it only once it runs again.
    host_.waitWhilePaused();
    if (host_.isCancelled())
        return ClashDecision::Cancel;
    switch (answer) {
    case ConflictOptionSkipAll:
        return ClashDecision::Skip;
    case ConflictOptionOverwriteOldAll:
        return olderTargetOnly(sourcePath, targetPath);
    case ConflictOptionKeepBothAll:
        return keepBoth(targetPath);
    default:
        return ClashDecision::GoOn;
    }
}

void CopyContext::reportFailure(const QByteArray& path)
{
    if (isAppleDoubleDSStore(path))
        return;
    std::fprintf(stderr, "COPY FAILED: %s\n", path.constData());
    host_.addFailure(displayPath(path));
    ++failures_;
}

bool CopyContext::shouldSendUpdate(quint64 counter) const
{
    const quint64 total = host_.counters().totalCount.load();
    if (total < 101)
        return true;
    return counter % (total / 100) == 0;
}

// ---------------------------------------------------------------------------
// Tests of items

bool isSameItem(const QByteArray& sourcePath, const QByteArray& targetPath)
{
    FileInfo source, target;
    if (!statusOf(sourcePath, source, FollowLinks::No) || !statusOf(targetPath, target, FollowLinks::No))
        return false;
    if (source.sameFileAs(target))
        return true;
    FileInfo resolved;
    if (target.isSymLink() && statusOf(targetPath, resolved, FollowLinks::Yes) && resolved.sameFileAs(source))
        return true;
    if (source.isSymLink() && statusOf(sourcePath, resolved, FollowLinks::Yes) && resolved.sameFileAs(target))
        return true;
    return false;
}

bool isPackagePath(const QByteArray& path)
{
    static const char* const extensions[] = {"app",  "bundle", "framework", "plugin", "kext", "pkg",
                                             "mpkg", "rtfd",   "pages",     "key",    "numbers",
                                             "photoslibrary"};
    const QByteArray name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0 || dot == name.size() - 1)
        return false;
    const QByteArray extension = name.mid(dot + 1).toLower();
    const bool listed = std::any_of(std::begin(extensions), std::end(extensions),
                                    [&](const char* e) { return extension == e; });
    return listed && isExistingFolder(path);
}

// ---------------------------------------------------------------------------
// Counting

void countCopySourceTree(CopyContext& context, const QByteArray& folder,
                         std::atomic<quint64>& itemCounter, std::atomic<quint64>& byteCounter)
{
    QList<QByteArray> names;
    if (fileOps().listDirectory(folder, names) != 0) {
        std::fprintf(stderr, "cannot open directory: %s\n", folder.constData());
        return;
    }
    for (const QByteArray& name : names) {
        if (context.checkCancelled())
            return;
        const QByteArray path = joinPath(folder, name);
        FileInfo info;
        if (!statusOf(path, info, FollowLinks::No))
            continue;
        if (info.isDirectory())
            countCopySourceTree(context, path, itemCounter, byteCounter);
        else
            byteCounter += info.size;
        ++itemCounter;
    }
}

// ---------------------------------------------------------------------------
// One file

namespace {

int copyFileSettled(CopyContext& context, const QByteArray& source, const QByteArray& target);

} // namespace

// What a settled clash leaves to do: a result to answer at once, or nothing
// when the copy goes on (the existing item removed, or moved aside).
static std::optional<int> resultOfClash(ClashDecision decision, const QByteArray& target)
{
    switch (decision) {
    case ClashDecision::Skip:
        return CopyResultSkipped;
    case ClashDecision::Cancel:
        return CopyResultCancelled;
    case ClashDecision::Fail:
        return CopyResultFailed;
    case ClashDecision::GoOn:
        if (!removePathRecursively(target))
            return CopyResultFailed;
        return std::nullopt;
    case ClashDecision::GoOnMovedAside:
        return std::nullopt;
    }
    return std::nullopt;
}

int copyFileWithProgress(CopyContext& context, const QByteArray& source, const QByteArray& target,
                         std::optional<ClashDecision> settled)
{
    // A folder where the file must go: settle that clash here.
    FileInfo existing;
    if (statusOf(target, existing, FollowLinks::No) && existing.isDirectory()) {
        // Moved aside, the folder stays in place: creating the file there fails below.
        if (const std::optional<int> result = resultOfClash(settled ? *settled : context.settleClash(source, target), target))
            return *result;
    }
    return copyFileSettled(context, source, target);
}

namespace {

// Copies the bytes once any folder clash at the target is settled.
int copyFileSettled(CopyContext& context, const QByteArray& source, const QByteArray& target)
{
    CopyEngineHost& host = context.host();
    OpenFiles files;
    FileInfo info;
    if (fileOps().openSource(source, files.source, info) != 0) {
        std::fprintf(stderr, "copyfile error(1): %s -> %s\n", source.constData(), target.constData());
        return CopyResultFailed;
    }
    const quint64 size = info.size;

    // An existing item at the target (a file, a link, a folder left by Keep
    // Both) is not truncated: the copy goes to a new file beside it and
    // replaces it only once complete, so a full disk or a cancel never costs
    // the old contents. A new target is made under its own name, and only if
    // nothing appeared there meanwhile.
    FileInfo old;
    const bool replacing = statusOf(target, old, FollowLinks::No);
    if (replacing && old.isDirectory()) {
        std::fprintf(stderr, "copyfile error(3): %s -> %s\n", source.constData(), target.constData());
        return CopyResultFailed;
    }
    QByteArray written = target;
    const int createError = replacing ? createReplacementFile(target, written, files.target)
                                      : fileOps().createTarget(target, files.target);
    if (createError != 0) {
        std::fprintf(stderr, "copyfile error(3): %s -> %s\n", source.constData(), target.constData());
        return CopyResultFailed;
    }

    int result = CopyResultDone;
    if (size > 0) {
        host.updateTitle(displayPath(source));
        host.updateFile(0);
        quint64 chunk = std::min(size, context.bufferBytes());
        // The kernel copies within and between most local file systems
        // without a trip through our memory, as fast as cp; the buffer is
        // made only when it cannot (or stops early) and the copy goes on
        // with read and write. Either way the file moves chunk by chunk, so
        // pause, cancel and progress act between chunks.
        bool kernelCopy = true;
        std::unique_ptr<char[]> buffer;
        quint64 done = 0;
        int lastSent = 0;
        while (done < size) {
            if (context.checkCancelled()) {
                result = CopyResultCancelled;
                break;
            }
            qint64 copied = 0;
            if (kernelCopy) {
                const int error = fileOps().copyRange(files.source, files.target, qint64(chunk), copied);
                if (error != 0 && !platform::FileOps::isKernelCopyUnsupported(error)) {
                    std::fprintf(stderr, "copyfile write failed: %s\n", written.constData());
                    result = CopyResultFailed;
                    break;
                }
                if (error != 0 || quint64(copied) < chunk)
                    kernelCopy = false;
            }
            if (quint64(copied) < chunk) {
                const qint64 rest = qint64(chunk) - copied;
                if (!buffer)
                    buffer.reset(new char[chunk]);
                qint64 got = 0;
                const int readError = fileOps().read(files.source, buffer.get(), rest, got);
                // A file that ends early has shrunk while being copied.
                if (readError != 0 || got < rest) {
                    std::fprintf(stderr, "copyfile read failed: %s\n", source.constData());
                    result = CopyResultFailed;
                    break;
                }
                if (fileOps().write(files.target, buffer.get(), rest) != 0) {
                    std::fprintf(stderr, "copyfile write failed: %s\n", written.constData());
                    result = CopyResultFailed;
                    break;
                }
            }
            done += chunk;
            context.counters().totalSize2 += chunk;
            const int value = int(done * 500 / size);
            if (lastSent == 0 || lastSent < value) {
                host.updateFile(value);
                lastSent = value;
            }
            chunk = std::min(chunk, size - done);
        }
    }

    if (result == CopyResultDone
        && fileOps().setModeAndTimes(files.target, permissionBits(info.mode), info.atimeSeconds,
                                     info.mtimeSeconds) != 0) {
        // The bytes are all there; a file system without modes (FAT) keeps
        // the copy.
        std::fprintf(stderr, "copyfile could not keep mode and times: %s\n", target.constData());
    }
    const int targetFd = files.target;
    files.target = -1;
    // A network file system may report a failed write only here.
    if (fileOps().close(targetFd) != 0 && result == CopyResultDone)
        result = CopyResultFailed;

    if (result == CopyResultDone && replacing && fileOps().rename(written, target) != 0)
        result = CopyResultFailed;
    if (result != CopyResultDone)
        fileOps().unlink(written);
    return result;
}

} // namespace

// ---------------------------------------------------------------------------
// Folder trees

namespace {

// What became of one entry of a walk.
struct EntryOutcome {
    int result = CopyResultDone;
    bool skipped = false;
    bool passedOver = false;    // "._.DS_Store" already at the target: not counted
    bool bytesCounted = false;  // a routine added the entry's bytes itself
};

int walkTree(CopyContext& context, const QByteArray& source, const QByteArray& target,
             std::atomic<quint64>& itemCounter, std::atomic<quint64>& byteCounter, TransferKind kind,
             bool masksApply, bool& cancelled);

// A nested walk as an entry of its parent: skipped counts as done and
// skipped, cancelled as failed (the shared flag tells the parent to stop).
EntryOutcome nestedWalk(CopyContext& context, const QByteArray& source, const QByteArray& target,
                        std::atomic<quint64>& itemCounter, std::atomic<quint64>& byteCounter,
                        TransferKind kind, bool masksApply, bool& cancelled)
{
    EntryOutcome outcome;
    outcome.bytesCounted = true;
    const int nested = walkTree(context, source, target, itemCounter, byteCounter, kind, masksApply, cancelled);
    outcome.skipped = nested == CopyResultSkipped;
    outcome.result = nested == CopyResultSkipped ? CopyResultDone
        : nested == CopyResultCancelled          ? CopyResultFailed
                                                 : nested;
    return outcome;
}

// A folder or file renamed into place within one file system; a rename
// that the kernel refuses across file systems (EXDEV: a mount point inside
// the tree, a bind mount) is copied and then removed instead.
EntryOutcome renameOrTransfer(CopyContext& context, const QByteArray& source, const QByteArray& target,
                              bool isFolder, std::atomic<quint64>& itemCounter,
                              std::atomic<quint64>& byteCounter, bool masksApply, bool& cancelled)
{
    EntryOutcome outcome;
    const int error = isFolder ? fileOps().renameNoReplace(source, target) : fileOps().rename(source, target);
    if (error == 0)
        return outcome;
    if (error != EXDEV) {
        outcome.result = CopyResultFailed;
        return outcome;
    }
    if (isFolder)
        return nestedWalk(context, source, target, itemCounter, byteCounter, TransferKind::Move, masksApply,
                          cancelled);
    outcome.bytesCounted = true;
    outcome.result = copyFileWithProgress(context, source, target);
    if (outcome.result == CopyResultSkipped) {
        outcome.result = CopyResultDone;
        outcome.skipped = true;
    }
    return outcome;
}

EntryOutcome copyEntry(CopyContext& context, const QByteArray& source, const QByteArray& target,
                       const FileInfo& info, std::atomic<quint64>& itemCounter,
                       std::atomic<quint64>& byteCounter, TransferKind kind, bool masksApply,
                       bool& cancelled)
{
    EntryOutcome outcome;
    const bool isFolder = info.isDirectory();
    const bool isPackage = isFolder && isPackagePath(source);
    std::optional<ClashDecision> settled;

    // Plain folders are never filtered: their entries are.
    if (!isFolder || isPackage) {
        if (masksApply && !context.passesMasks(source)) {
            outcome.skipped = true;
            outcome.result = CopyResultSkipped;
            return outcome;
        }
        if (exists(target, FollowLinks::Yes)) {
            if (isAppleDoubleDSStore(target)) {
                outcome.passedOver = true;
                return outcome;
            }
            settled = context.settleClash(source, target);
            switch (*settled) {
            case ClashDecision::Skip:
                outcome.skipped = true;
                outcome.result = CopyResultSkipped;
                return outcome;
            case ClashDecision::Cancel:
                cancelled = true;
                outcome.result = CopyResultCancelled;
                return outcome;
            case ClashDecision::Fail:
                outcome.result = CopyResultFailed;
                return outcome;
            case ClashDecision::GoOn:
            case ClashDecision::GoOnMovedAside:
                break;
            }
        }
    }

    const bool renames = kind == TransferKind::SameVolumeMove;
    if (isFolder) {
        // A package that passed the masks is copied whole, like a file.
        const bool nestedMasks = masksApply && !isPackage;
        // With masks a plain folder is walked, never moved whole, or entries
        // the masks leave out would move along.
        const bool filtered = nestedMasks && context.hasMasks();
        if (renames && !filtered && !exists(target, FollowLinks::No))
            return renameOrTransfer(context, source, target, true, itemCounter, byteCounter, nestedMasks,
                                    cancelled);
        return nestedWalk(context, source, target, itemCounter, byteCounter, kind, nestedMasks, cancelled);
    }
    if (info.isSymLink()) {
        outcome.result = recreateSymLink(source, target) ? CopyResultDone : CopyResultFailed;
        return outcome;
    }
    if (renames && !isExistingFolder(target))
        return renameOrTransfer(context, source, target, false, itemCounter, byteCounter, masksApply,
                                cancelled);
    outcome.bytesCounted = true;
    outcome.result = copyFileWithProgress(context, source, target, settled);
    if (outcome.result == CopyResultSkipped) {
        outcome.result = CopyResultDone;
        outcome.skipped = true;
    }
    return outcome;
}

// The target folder for a walk: made, merged into, or settled as a clash.
int prepareTargetFolder(CopyContext& context, const QByteArray& source, const QByteArray& target)
{
    FileInfo existing;
    if (!statusOf(target, existing, FollowLinks::No))
        return fileOps().makeDirectory(target, 0755) == 0 ? CopyResultDone : CopyResultFailed;
    if (existing.isDirectory()) {
        FileInfo sourceInfo;
        // Merging a folder into itself would read what it writes.
        if (statusOf(source, sourceInfo, FollowLinks::Yes) && sourceInfo.sameFileAs(existing)) {
            std::fprintf(stderr, "cannot copy onto itself: %s -> %s\n", source.constData(), target.constData());
            return CopyResultFailed;
        }
        return CopyResultDone;
    }
    if (const std::optional<int> result = resultOfClash(context.settleClash(source, target), target))
        return *result;
    return fileOps().makeDirectory(target, 0755) == 0 ? CopyResultDone : CopyResultFailed;
}

int walkTree(CopyContext& context, const QByteArray& source, const QByteArray& target,
             std::atomic<quint64>& itemCounter, std::atomic<quint64>& byteCounter, TransferKind kind,
             bool masksApply, bool& cancelled)
{
    CopyEngineHost& host = context.host();
    QList<QByteArray> names;
    if (fileOps().listDirectory(source, names) != 0) {
        std::fprintf(stderr, "cannot open directory: %s\n", source.constData());
        return CopyResultFailed;
    }
    // Packages are replaced whole, never merged; only once the source is
    // known to be readable, so an unreadable source never costs the target.
    if (isPackagePath(source) && isExistingFolder(target) && !isSameItem(source, target))
        removePathRecursively(target);
    const int prepared = prepareTargetFolder(context, source, target);
    if (prepared == CopyResultCancelled)
        cancelled = true;
    if (prepared != CopyResultDone)
        return prepared;

    bool anyFailed = false;
    for (const QByteArray& name : names) {
        if (context.checkCancelled()) {
            cancelled = true;
            return CopyResultCancelled;
        }
        const QByteArray sourceEntry = joinPath(source, name);
        const QByteArray targetEntry = joinPath(target, name);
        FileInfo info;
        EntryOutcome outcome;
        if (!statusOf(sourceEntry, info, FollowLinks::No))
            outcome.result = CopyResultFailed;
        else
            outcome = copyEntry(context, sourceEntry, targetEntry, info, itemCounter, byteCounter, kind,
                                masksApply, cancelled);
        if (outcome.passedOver)
            continue;
        if (outcome.result == CopyResultCancelled) {
            cancelled = true;
            return CopyResultCancelled;
        }

        if (outcome.result == CopyResultDone && !outcome.skipped && !cancelled && kind != TransferKind::Copy)
            removeMovedSource(sourceEntry);
        if (outcome.result == CopyResultFailed) {
            anyFailed = true;
            if (!cancelled)
                context.reportFailure(sourceEntry);
        }

        ++itemCounter;
        if (!outcome.bytesCounted)
            byteCounter += info.size;
        if (context.shouldSendUpdate(itemCounter.load())) {
            host.updateTitle(QFile::decodeName(name));
            host.updateTotal();
        }
        if (cancelled)
            return CopyResultCancelled;
    }

    // A folder with a failed entry keeps the mode and times it was made with
    // and is listed itself; a move then keeps its source, which is not empty.
    if (anyFailed)
        return CopyResultFailed;
    FileInfo folder;
    if (statusOf(source, folder, FollowLinks::No))
        fileOps().setPathModeAndTimes(target, permissionBits(folder.mode), folder.atimeSeconds,
                                      folder.mtimeSeconds);
    return CopyResultDone;
}

} // namespace

int copyDirectoryTree(CopyContext& context, const QByteArray& source, const QByteArray& target,
                      std::atomic<quint64>& itemCounter, std::atomic<quint64>& byteCounter,
                      TransferKind kind, bool& cancelled)
{
    return walkTree(context, source, target, itemCounter, byteCounter, kind, !isPackagePath(source), cancelled);
}

// ---------------------------------------------------------------------------
// Links, moving aside, removal

bool recreateSymLink(const QByteArray& source, const QByteArray& target)
{
    QByteArray text;
    if (fileOps().readLink(source, text) != 0 || text.isEmpty())
        return false;
    return fileOps().makeSymLink(text, target) == 0;
}

bool moveExistingItemAside(const QByteArray& path)
{
    FileInfo info;
    if (!statusOf(path, info, FollowLinks::No))
        return true;
    if (info.isDirectory() && !isPackagePath(path))
        return true;
    // The free name is found by the shared rule; a name that does not survive
    // the trip through text (not valid UTF-8) cannot be numbered safely.
    const QString decoded = QFile::decodeName(path);
    if (QFile::encodeName(decoded) != path)
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray aside = QFile::encodeName(uniqueFilePath(decoded));
        if (aside == path)
            return false;
        const int error = fileOps().renameNoReplace(path, aside);
        if (error == 0)
            return true;
        // Someone took the free name meanwhile: look again.
        if (error != EEXIST)
            return false;
    }
    return false;
}

void removeMovedSource(const QByteArray& path)
{
    FileInfo info;
    if (!statusOf(path, info, FollowLinks::No))
        return;
    if (!info.isDirectory())
        fileOps().unlink(path);
    else if (isDirectoryEmpty(path))
        removePathRecursively(path);
}

bool removePathRecursively(const QByteArray& path)
{
    FileInfo info;
    if (!statusOf(path, info, FollowLinks::No))
        return true;
    if (info.isDirectory())
        return removeDirectoryRecursively(path);
    return fileOps().unlink(path) == 0;
}

bool removePathRecursively(const QString& path)
{
    return removePathRecursively(QFile::encodeName(path));
}

bool removeDirectoryRecursively(const QByteArray& path)
{
    QList<QByteArray> names;
    if (fileOps().listDirectory(path, names) != 0) {
        std::fprintf(stderr, "cannot open directory: %s\n", path.constData());
        return false;
    }
    for (const QByteArray& name : names) {
        const QByteArray entry = joinPath(path, name);
        FileInfo info;
        if (!statusOf(entry, info, FollowLinks::No))
            continue;
        const bool removed = info.isDirectory() ? removeDirectoryRecursively(entry)
                                                : fileOps().unlink(entry) == 0;
        if (!removed && !isAppleDoubleDSStore(entry))
            std::fprintf(stderr, "DELETE FAILED: %s\n", entry.constData());
    }
    return fileOps().removeDirectory(path) == 0;
}

bool isDirectoryEmpty(const QByteArray& path)
{
    QList<QByteArray> names;
    if (fileOps().listDirectory(path, names) != 0) {
        std::fprintf(stderr, "cannot open directory: %s\n", path.constData());
        return true;
    }
    return names.isEmpty();
}
