// One file or link of a copy: its bytes to the end of the file, holes kept,
// hard links within the job kept as links, and cp -a's metadata, all on a
// temporary beside the target that goes into place only when complete.
#include "jobs/CopyInternals.h"
#include "jobs/FailureLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using platform::FileInfo;
using platform::Folder;
using platform::RemoveKind;
using platform::SeekKind;
using platform::fileOps;

namespace copyinternals {

namespace {

void printPair(const char* what, const QByteArray& source, const QByteArray& target)
{
    std::fprintf(stderr, "%s: %s -> %s\n", what, failureLogName(displayPath(source)).toUtf8().constData(),
                 failureLogName(displayPath(target)).toUtf8().constData());
}

// Moves up to `want` bytes at the files' positions: inside the kernel while
// it can, else through one buffer. moved 0 means the source has ended.
int moveChunk(int source, int target, qint64 want, bool& kernelCopy, std::unique_ptr<char[]>& buffer,
              qint64 bufferSize, qint64& moved)
{
    moved = 0;
    if (kernelCopy) {
        const int error = fileOps().copyRange(source, target, want, moved);
        // What arrived counts; an error comes back on the next call.
        if (error == 0 || moved > 0)
            return 0;
        if (!platform::FileOps::isKernelCopyUnsupported(error))
            return error;
        kernelCopy = false;
    }
    if (!buffer)
        buffer.reset(new char[size_t(bufferSize)]);
    qint64 got = 0;
    if (const int error = fileOps().read(source, buffer.get(), std::min(want, bufferSize), got))
        return error;
    if (got == 0)
        return 0;
    if (const int error = fileOps().write(target, buffer.get(), got))
        return error;
    moved = got;
    return 0;
}

// The bytes of one file, chunk by chunk, to wherever the file ends now (not
// where it ended when it was opened). A file that takes less room than its
// size has holes: only its data is copied, and the holes stay holes. end
// receives the size the copy reached.
int copyBytes(CopyContext& context, int source, int target, const FileInfo& opened, const QByteArray& sourcePath,
              qint64& end)
{
    CopyEngineHost& host = context.host();
    CopyCounters& counters = context.counters();
    const quint64 size = opened.size;
    if (size > 0) {
        host.updateTitle(displayPath(sourcePath));
        host.updateFile(0);
    }
    const qint64 bufferSize = qint64(context.bufferBytes());
    const qint64 chunk = size > 0 ? std::min<qint64>(qint64(size), bufferSize) : bufferSize;
    bool sparse = opened.allocatedBytes < opened.size;
    bool kernelCopy = true;
    std::unique_ptr<char[]> buffer;
    qint64 offset = 0;
    qint64 extentEnd = 0;
    int lastSent = 0;
    for (;;) {
        if (context.checkCancelled())
            return CopyResultCancelled;
        qint64 want = chunk;
        if (sparse && offset >= extentEnd) {
            qint64 data = 0;
            const int error = fileOps().seek(source, offset, SeekKind::Data, data);
            if (error == ENXIO) {
                // Only a hole is left: the copy ends as large as the file.
                FileInfo now;
                if (fileOps().openFileStatus(source, now) == 0 && qint64(now.size) > offset) {
                    counters.totalSize2 += now.size - quint64(offset);
                    offset = qint64(now.size);
                    if (fileOps().setSize(target, offset) != 0)
                        return CopyResultFailed;
                }
                break;
            }
            if (error != 0) {
                sparse = false; // the file system cannot tell: copy every byte
            } else {
                qint64 hole = 0;
                if (fileOps().seek(source, data, SeekKind::Hole, hole) != 0 || hole <= data)
                    hole = data + chunk;
                counters.totalSize2 += quint64(data - offset);
                offset = data;
                extentEnd = hole;
            }
            if (fileOps().setPositions(source, target, offset) != 0)
                return CopyResultFailed;
        }
        if (sparse)
            want = std::min(chunk, extentEnd - offset);
        qint64 moved = 0;
        if (const int error = moveChunk(source, target, want, kernelCopy, buffer, bufferSize, moved)) {
            std::fprintf(stderr, "copyfile failed (%s): %s\n", std::strerror(error),
                         failureLogName(displayPath(sourcePath)).toUtf8().constData());
            return CopyResultFailed;
        }
        if (moved == 0)
            break;
        offset += moved;
        counters.totalSize2 += quint64(moved);
        if (size > 0) {
            const int value = int(std::min<quint64>(quint64(offset), size) * 500 / size);
            if (lastSent == 0 || lastSent < value) {
                host.updateFile(value);
                lastSent = value;
            }
        }
    }
    end = offset;
    return CopyResultDone;
}

// A second name of a file whose first name this job has copied already.
bool linkToFirstCopy(const QByteArray& firstCopy, const Folder& into, const QByteArray& name,
                     const std::optional<FileInfo>& existing)
{
    if (!existing)
        return fileOps().makeHardLinkAt(firstCopy, into, name) == 0;
    const QByteArray temporary = newTemporaryName();
    if (fileOps().makeHardLinkAt(firstCopy, into, temporary) != 0)
        return false;
    if (placeTemporary(into, temporary, name, existing) == 0)
        return true;
    fileOps().removeAt(into, temporary, RemoveKind::File);
    return false;
}

// Unnamed files get their name through /proc, which a container may lack.
bool unnamedFilesWork()
{
    static const bool works = ::access("/proc/self/fd", X_OK) == 0;
    return works;
}

void applyLinkMetadata(const Folder& folder, const QByteArray& name, const FileInfo& source)
{
    if (::geteuid() == 0)
        fileOps().setOwnerAt(folder, name, source.userId, source.groupId);
    fileOps().setTimesAt(folder, name, source.accessTime, source.modifyTime);
}

} // namespace

void applyMetadata(int sourceFd, int targetFd, const FileInfo& source, const QByteArray& targetPath)
{
    // The owner first: a change of owner clears setuid, setgid and file
    // capabilities, which come back below where they may. A copy made with
    // the source's owner and group already (a user copying their own files)
    // needs no change, which costs the file system far more than the look.
    FileInfo made;
    const bool ownedAlready = fileOps().openFileStatus(targetFd, made) == 0 && made.userId == source.userId
                              && made.groupId == source.groupId;
    const bool ownerKept = ownedAlready || fileOps().setOwner(targetFd, source.userId, source.groupId) == 0;
    if (!ownerKept)
        fileOps().setGroup(targetFd, source.groupId);
    int attributesWritten = 0;
    fileOps().copyExtendedAttributes(sourceFd, targetFd, attributesWritten);
    // A program that runs as its owner must not run as the copier instead.
    quint32 mode = source.mode & 07777;
    if (!ownerKept)
        mode &= ~quint32(S_ISUID | S_ISGID);
    // A copy made with its permissions already needs no change of mode. A
    // change of owner or an access list written since the look may have
    // changed them: only then is the mode looked at again.
    FileInfo now = made;
    const bool lookAgain = !ownedAlready || attributesWritten > 0;
    const bool modeAlready = (!lookAgain || fileOps().openFileStatus(targetFd, now) == 0) && (now.mode & 07777) == mode;
    if (!modeAlready && fileOps().setMode(targetFd, mode) != 0)
        printFailureLine("could not keep the mode", targetPath); // a file system without modes (FAT)
    fileOps().setTimes(targetFd, source.accessTime, source.modifyTime);
}

int copyFileAt(CopyContext& context, const TransferRequest& request, const std::optional<FileInfo>& existing)
{
    const Folder& into = request.targetParent;
    const QByteArray sourcePath = request.sourceParent.entryPath(request.sourceName);
    const QByteArray targetPath = into.entryPath(request.targetName);

    // Looked up whatever the count of names says now: a move has removed
    // the names it carried over already.
    if (context.hasCopies())
        if (const auto first = context.firstCopyOf(request.source))
            if (linkToFirstCopy(*first, into, request.targetName, existing)) {
                context.counters().totalSize2 += request.source.size;
                return CopyResultDone;
            }

    // Opening a device can act on it (a tape rewinds), and a FIFO would
    // never end: only what was seen to be a regular file is opened.
    int source = -1;
    FileInfo opened;
    if (!request.source.isRegular()
        || fileOps().openSourceAt(request.sourceParent, request.sourceName, source, opened) != 0) {
        printPair("copyfile error(1)", sourcePath, targetPath);
        return CopyResultFailed;
    }
    // The entry must still be the file that was looked at.
    if (!opened.sameFileAs(request.source)) {
        printFailureLine("changed during the job", sourcePath);
        fileOps().close(source);
        return CopyResultFailed;
    }
    // A new item is written without a name where the file system allows and
    // named once complete, else under a temporary name; a replacement always
    // under a temporary name, which then takes the old item's place.
    QByteArray temporary;
    int target = -1;
    const bool unnamed = !existing && unnamedFilesWork()
                         && fileOps().createUnnamedFileAt(into, target, opened.mode & 0777) == 0;
    if (!unnamed && createTemporaryFile(into, temporary, target) != 0) {
        printPair("copyfile error(3)", sourcePath, targetPath);
        fileOps().close(source);
        return CopyResultFailed;
    }

    qint64 end = 0;
    int result = copyBytes(context, source, target, opened, sourcePath, end);
    // A move deletes its source: it must be the file that was copied, whole.
    if (result == CopyResultDone && request.kind != TransferKind::Copy) {
        FileInfo now;
        if (fileOps().openFileStatus(source, now) != 0 || !now.unchangedSince(opened) || quint64(end) != now.size) {
            printFailureLine("changed while being moved", sourcePath);
            result = CopyResultFailed;
        }
    }
    if (result == CopyResultDone)
        applyMetadata(source, target, opened, targetPath);
    fileOps().close(source);
    if (unnamed) {
        // Named only now, while it is open (a file without a name that is
        // closed is gone); a name taken meanwhile is never replaced.
        const bool named = result == CopyResultDone && fileOps().linkOpenFileAt(target, into, request.targetName) == 0;
        if (result == CopyResultDone && !named) {
            printPair("copyfile could not put the copy in place", sourcePath, targetPath);
            result = CopyResultFailed;
        }
        // A network file system may report a failed write only here.
        if (fileOps().close(target) != 0 && result == CopyResultDone) {
            fileOps().removeAt(into, request.targetName, RemoveKind::File);
            result = CopyResultFailed;
        }
    } else {
        if (fileOps().close(target) != 0 && result == CopyResultDone)
            result = CopyResultFailed;
        if (result == CopyResultDone && placeTemporary(into, temporary, request.targetName, existing) != 0) {
            printPair("copyfile could not put the copy in place", sourcePath, targetPath);
            result = CopyResultFailed;
        }
        if (result != CopyResultDone)
            fileOps().removeAt(into, temporary, RemoveKind::File);
    }
    if (result == CopyResultDone && opened.linkCount > 1)
        context.rememberCopy(opened, targetPath);
    return result;
}

int copyLinkAt(CopyContext&, const TransferRequest& request, const std::optional<FileInfo>& existing)
{
    const Folder& into = request.targetParent;
    QByteArray text;
    if (fileOps().readLinkAt(request.sourceParent, request.sourceName, text) != 0 || text.isEmpty())
        return CopyResultFailed;
    if (!existing) {
        if (fileOps().makeSymLinkAt(text, into, request.targetName) != 0)
            return CopyResultFailed;
        applyLinkMetadata(into, request.targetName, request.source);
        return CopyResultDone;
    }
    QByteArray temporary;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temporary = newTemporaryName();
        error = fileOps().makeSymLinkAt(text, into, temporary);
    }
    if (error != 0)
        return CopyResultFailed;
    applyLinkMetadata(into, temporary, request.source);
    if (placeTemporary(into, temporary, request.targetName, existing) != 0) {
        fileOps().removeAt(into, temporary, RemoveKind::File);
        return CopyResultFailed;
    }
    return CopyResultDone;
}

} // namespace copyinternals

int copyFileWithProgress(CopyContext& context, const QByteArray& source, const QByteArray& target)
{
    Folder sourceParent, targetParent;
    QByteArray sourceName, targetName;
    FileInfo info;
    if (platform::openParentOf(source, sourceParent, sourceName) != 0
        || platform::openParentOf(target, targetParent, targetName) != 0
        || fileOps().statusAt(sourceParent, sourceName, info, platform::FollowLinks::No) != 0 || !info.isRegular()) {
        copyinternals::printPair("copyfile error(1)", source, target);
        return CopyResultFailed;
    }
    bool cancelled = false;
    TransferRequest request{sourceParent, sourceName, info, targetParent, targetName};
    request.masksApply = false;
    const EntryOutcome outcome = transferEntry(context, request, cancelled);
    return outcome.skipped ? CopyResultSkipped : outcome.result;
}
