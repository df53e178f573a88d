// Walking folder trees for copies and moves: one entry's masks, clash and
// operation, and the folder walks that merge into an existing folder, fill
// a new one, or build a replacement under a temporary name.
#include "jobs/CopyInternals.h"
#include "jobs/FailureLog.h"
#include "platform/NativeName.h"

#include <cerrno>
#include <cstdio>

using platform::FileInfo;
using platform::Folder;
using platform::FollowLinks;
using platform::RemoveKind;
using platform::RenameMode;
using platform::fileOps;
using namespace copyinternals;

namespace {

QPair<quint64, quint64> identityOf(const FileInfo& info)
{
    return {info.device, info.inode};
}

// Source entries of a move that go only once the item they went into is in
// place: a replacement built under a temporary name may still be thrown
// away, and the sources with it must then stay. Children come before their
// folders.
struct DeferredRemovals {
    QList<QPair<QByteArray, FileInfo>> entries;

    void run() const
    {
        for (const auto& [path, moved] : entries) {
            Folder parent;
            QByteArray name;
            if (platform::openParentOf(path, parent, name) == 0)
                removeMovedSourceAt(parent, name, moved);
        }
    }
};

// What a walk carries down: the job, its cancelled flag, where a move's
// removals go while a replacement is being built, and the folders above.
struct WalkState {
    CopyContext& context;
    bool& cancelled;
    DeferredRemovals* deferred = nullptr;
    QList<QPair<quint64, quint64>> ancestors;
};

EntryOutcome transfer(WalkState& state, const TransferRequest& request);

std::optional<FileInfo> existingAt(const Folder& folder, const QByteArray& name)
{
    FileInfo info;
    if (fileOps().statusAt(folder, name, info, FollowLinks::No) != 0)
        return std::nullopt;
    return info;
}

enum class TargetFolder { Existing, New };

int walkEntries(WalkState& state, const Folder& source, const FileInfo& sourceInfo, const Folder& target,
                TransferKind kind, bool masksApply, TargetFolder targetFolder)
{
    CopyContext& context = state.context;
    CopyCounters& counters = context.counters();
    QList<QByteArray> names;
    if (fileOps().listFolder(source, names) != 0) {
        printFailureLine("cannot open directory", source.path());
        return CopyResultFailed;
    }
    state.ancestors.append(identityOf(sourceInfo));
    bool anyFailed = false;
    bool stopped = false;
    for (const QByteArray& name : names) {
        if (context.checkCancelled()) {
            state.cancelled = true;
            stopped = true;
            break;
        }
        // Our own temporaries are nobody's data.
        if (isTemporaryName(name))
            continue;
        FileInfo info;
        EntryOutcome outcome;
        if (fileOps().statusAt(source, name, info, FollowLinks::No) != 0) {
            outcome.result = CopyResultFailed;
        } else {
            fileOps().beforeEntry(source, name);
            const TransferRequest request{source, name, info, target, name, kind, masksApply,
                                          targetFolder == TargetFolder::New};
            outcome = transfer(state, request);
        }
        if (outcome.passedOver)
            continue;
        if (outcome.result == CopyResultCancelled) {
            state.cancelled = true;
            stopped = true;
            break;
        }
        if (outcome.result == CopyResultDone && !outcome.skipped && !state.cancelled && kind != TransferKind::Copy) {
            if (state.deferred)
                state.deferred->entries.append({source.entryPath(name), info});
            else
                removeMovedSourceAt(source, name, info);
        }
        if (outcome.result == CopyResultFailed) {
            anyFailed = true;
            if (!state.cancelled)
                context.reportFailure(source.entryPath(name));
        }
        ++counters.totalCount2;
        if (!outcome.bytesCounted)
            counters.totalSize2 += info.size;
        if (context.shouldSendUpdate(counters.totalCount2.load())) {
            context.host().updateTitle(platform::fromNative(name));
            context.host().updateTotal();
        }
        if (state.cancelled) {
            stopped = true;
            break;
        }
    }
    state.ancestors.removeLast();
    if (stopped)
        return CopyResultCancelled;
    return anyFailed ? CopyResultFailed : CopyResultDone;
}

bool refuseIntoItself(const WalkState& state, const TransferRequest& request)
{
    // A folder this job made, or one it is walking already, reached again
    // through a bind mount or a loop: copying it would nest without end.
    if (!state.context.isMadeFolder(request.source) && !state.ancestors.contains(identityOf(request.source)))
        return false;
    printFailureLine("cannot copy a folder into itself", request.sourceParent.entryPath(request.sourceName));
    return true;
}

// A plain folder merged into the folder already at the target.
int walkIntoExisting(WalkState& state, const TransferRequest& request, const FileInfo& existing, bool masksApply)
{
    if (request.source.sameFileAs(existing)) {
        printFailureLine("cannot copy onto itself", request.sourceParent.entryPath(request.sourceName));
        return CopyResultFailed;
    }
    if (refuseIntoItself(state, request))
        return CopyResultFailed;
    Folder source, target;
    if (platform::openCheckedFolderAt(request.sourceParent, request.sourceName, request.source, source) != 0) {
        printFailureLine("cannot open directory", request.sourceParent.entryPath(request.sourceName));
        return CopyResultFailed;
    }
    if (platform::openCheckedFolderAt(request.targetParent, request.targetName, existing, target) != 0)
        return CopyResultFailed;
    if (state.context.firstWriteInto(existing))
        removeStaleTemporaries(target);
    const int result =
        walkEntries(state, source, request.source, target, request.kind, masksApply, TargetFolder::Existing);
    if (result == CopyResultDone)
        applyMetadata(source.fd(), target.fd(), request.source, target.path());
    return result;
}

// A new folder filled entry by entry: at its own name when nothing is in
// the way, else under a temporary name beside the existing item, which it
// replaces once it is complete (a cancel or failure keeps the old item).
int buildFolder(WalkState& state, const TransferRequest& request, const std::optional<FileInfo>& existing,
                bool masksApply)
{
    if (refuseIntoItself(state, request))
        return CopyResultFailed;
    Folder source;
    if (platform::openCheckedFolderAt(request.sourceParent, request.sourceName, request.source, source) != 0) {
        printFailureLine("cannot open directory", request.sourceParent.entryPath(request.sourceName));
        return CopyResultFailed;
    }
    const Folder& into = request.targetParent;
    const bool replacing = existing.has_value();
    QByteArray name = request.targetName;
    // Private while it fills: what it will hold is nobody else's to read yet.
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        if (replacing)
            name = newTemporaryName();
        error = fileOps().makeFolderAt(into, name, 0700);
        if (!replacing)
            break;
    }
    if (error != 0)
        return CopyResultFailed;
    Folder made;
    FileInfo madeInfo;
    if (fileOps().openFolderAt(into, name, made) != 0 || fileOps().folderStatus(made, madeInfo) != 0) {
        fileOps().removeAt(into, name, RemoveKind::Folder);
        return CopyResultFailed;
    }
    state.context.rememberMadeFolder(madeInfo);
    if (replacing)
        fileOps().lock(made.fd(), false);

    // A move into a replacement copies and removes its sources only once
    // the replacement is in place.
    DeferredRemovals own;
    DeferredRemovals* const outer = state.deferred;
    TransferKind kind = request.kind;
    if (replacing && kind != TransferKind::Copy && !outer)
        state.deferred = &own;
    if (state.deferred && kind == TransferKind::SameVolumeMove)
        kind = TransferKind::Move;
    const qsizetype mark = state.deferred ? state.deferred->entries.size() : 0;

    int result = walkEntries(state, source, request.source, made, kind, masksApply, TargetFolder::New);
    // Its final mode and times also after a failed entry or a cancel.
    applyMetadata(source.fd(), made.fd(), request.source, made.path());
    if (replacing) {
        if (result == CopyResultDone && placeTemporary(into, name, request.targetName, existing) != 0)
            result = CopyResultFailed;
        if (result != CopyResultDone) {
            removeEntryRecursively(into, name);
            if (state.deferred)
                state.deferred->entries.resize(mark);
        } else if (state.deferred == &own) {
            own.run();
        }
        state.deferred = outer;
    }
    return result;
}

// A same-volume move of a whole folder by one rename: into a free name, or
// under a temporary name and then in the place of the existing item.
int renameFolder(const TransferRequest& request, const std::optional<FileInfo>& existing)
{
    const Folder& into = request.targetParent;
    if (!existing)
        return fileOps().renameAt(request.sourceParent, request.sourceName, into, request.targetName,
                                  RenameMode::NoReplace);
    const QByteArray temporary = newTemporaryName();
    if (const int error = fileOps().renameAt(request.sourceParent, request.sourceName, into, temporary,
                                             RenameMode::NoReplace))
        return error;
    const int error = placeTemporary(into, temporary, request.targetName, existing);
    if (error != 0)
        fileOps().renameAt(into, temporary, request.sourceParent, request.sourceName, RenameMode::NoReplace);
    return error;
}

// A same-volume move of a non-folder by rename, which replaces another
// non-folder in one step; a folder in the way goes once the item is there.
int renameFile(const TransferRequest& request, const std::optional<FileInfo>& existing)
{
    if (!existing || !existing->isDirectory())
        return fileOps().renameAt(request.sourceParent, request.sourceName, request.targetParent,
                                  request.targetName, existing ? RenameMode::Replace : RenameMode::NoReplace);
    return renameFolder(request, existing);
}

EntryOutcome transfer(WalkState& state, const TransferRequest& request)
{
    CopyContext& context = state.context;
    EntryOutcome outcome;
    const bool isFolder = request.source.isDirectory();
    const bool isPackage = isFolder && isPackageName(request.sourceName);
    const QByteArray sourcePath = request.sourceParent.entryPath(request.sourceName);
    const QByteArray targetPath = request.targetParent.entryPath(request.targetName);

    // Plain folders are never filtered: their entries are.
    if ((!isFolder || isPackage) && request.masksApply && !context.passesMasks(sourcePath)) {
        outcome.skipped = true;
        outcome.result = CopyResultSkipped;
        return outcome;
    }
    std::optional<FileInfo> existing =
        request.intoNewFolder ? std::nullopt : existingAt(request.targetParent, request.targetName);
    const bool merge = existing && isFolder && !isPackage && existing->isDirectory();
    if (existing && !merge) {
        if (const std::optional<EntryOutcome> ended = settleExistingTarget(
                context, sourcePath, request.source, request.targetParent, request.targetName, existing,
                state.cancelled))
            return *ended;
    }

    const bool renames = request.kind == TransferKind::SameVolumeMove;
    if (isFolder) {
        // A package that passed the masks is copied whole, like a file.
        const bool nestedMasks = request.masksApply && !isPackage;
        // With masks a plain folder is walked, never moved whole, or entries
        // the masks leave out would move along.
        const bool filtered = nestedMasks && context.hasMasks();
        int result = CopyResultFailed;
        bool walked = true;
        if (existing && existing->isDirectory() && !isPackage) {
            result = walkIntoExisting(state, request, *existing, nestedMasks);
        } else if (renames && !filtered) {
            const int error = renameFolder(request, existing);
            walked = error == EXDEV;
            if (error == 0)
                result = CopyResultDone;
            else if (error == EXDEV) // a mount point inside the tree, a bind mount
                result = buildFolder(state, TransferRequest{request.sourceParent, request.sourceName, request.source,
                                                            request.targetParent, request.targetName,
                                                            TransferKind::Move, request.masksApply},
                                     existing, nestedMasks);
        } else {
            result = buildFolder(state, request, existing, nestedMasks);
        }
        outcome.walked = walked;
        outcome.bytesCounted = walked;
        // A nested walk that was skipped counts as done and skipped; one
        // that was cancelled as failed (the flag tells the parent to stop).
        outcome.skipped = result == CopyResultSkipped;
        outcome.result = result == CopyResultSkipped ? CopyResultDone
            : result == CopyResultCancelled          ? CopyResultFailed
                                                     : result;
        return outcome;
    }
    if (request.source.isSymLink()) {
        outcome.result = copyLinkAt(context, request, existing);
        return outcome;
    }
    if (renames) {
        const int error = renameFile(request, existing);
        if (error == 0)
            return outcome;
        if (error != EXDEV) {
            outcome.result = CopyResultFailed;
            return outcome;
        }
    }
    outcome.bytesCounted = true;
    TransferRequest copy{request.sourceParent, request.sourceName, request.source, request.targetParent,
                         request.targetName, renames ? TransferKind::Move : request.kind, request.masksApply};
    outcome.result = copyFileAt(context, copy, existing);
    return outcome;
}

} // namespace

ConflictKind conflictKindOf(const FileInfo& source, const FileInfo& existing)
{
    if (existing.isDirectory() == source.isDirectory())
        return ConflictKind::SameKind;
    return existing.isDirectory() ? ConflictKind::ExistingIsFolder : ConflictKind::ExistingIsNotFolder;
}

std::optional<EntryOutcome> settleExistingTarget(CopyContext& context, const QByteArray& sourcePath,
                                                 const FileInfo& source, const Folder& targetParent,
                                                 const QByteArray& targetName, std::optional<FileInfo>& existing,
                                                 bool& cancelled)
{
    EntryOutcome outcome;
    if (!source.isDirectory() && isAppleDoubleDSStore(targetParent.entryPath(targetName))) {
        outcome.passedOver = true;
        return outcome;
    }
    switch (context.settleClash(sourcePath, targetParent.entryPath(targetName), conflictKindOf(source, *existing))) {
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
    case ClashDecision::GoOnMovedAside:
        existing = existingAt(targetParent, targetName);
        break;
    case ClashDecision::GoOn:
        break;
    }
    return std::nullopt;
}

EntryOutcome transferEntry(CopyContext& context, const TransferRequest& request, bool& cancelled)
{
    WalkState state{context, cancelled, nullptr, {}};
    return transfer(state, request);
}
