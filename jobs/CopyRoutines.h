#pragma once
// The folder and file routines of the copy/move engine: counting a tree,
// copying, moving and merging trees with masks and clash handling, copying
// one file in chunks, moving an existing target aside, and removing what a
// move has carried over.
//
// They run on the job's worker thread and reach the panel only through the
// CopyEngineHost. Trees are walked by descriptor (platform::Folder): every
// folder is opened from its open parent without following a link and
// checked to be the folder that was looked at, so a folder swapped for a
// link while the job runs never leads the walk out of the tree. Names are
// native bytes, so a name that is not valid UTF-8 is copied as it is. Every
// file-system call goes through platform::fileOps(), which tests replace.
//
// What the routines promise, whatever fails or is cancelled:
// - a source is removed only after its copy is complete and in place, and a
//   moved file that changed while it was copied stays where it was;
// - an existing target is replaced only once its replacement is complete: a
//   new item is built under a hidden temporary name beside it and swapped in
//   (a file over a folder and the reverse, a package over a package too);
// - an existing target that is the source itself (a link, a hard link, a
//   second spelling of the folder) is never touched;
// - a new folder stays private (0700) while it fills and gets its source's
//   mode and times at the end, also after a failed entry or a cancel;
// - setuid and setgid survive only where the owner and group are kept.
#include "jobs/Action.h"
#include "jobs/CopyEngineHost.h"
#include "platform/FileOps.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <atomic>
#include <optional>

// The answers of the tree walks and copyFileWithProgress.
enum CopyResult : int {
    CopyResultDone = 0,
    CopyResultCancelled = 1,
    CopyResultSkipped = 2,
    CopyResultFailed = 3,
};

// How a tree's entries get to the target: copied, moved across file systems
// (copied, then each source entry removed), or moved by renaming within one
// file system.
enum class TransferKind { Copy, Move, SameVolumeMove };

// What the clash rule decided for one existing target.
enum class ClashDecision {
    GoOn,           // replace (or merge into) the existing target
    GoOnMovedAside, // Keep Both moved the existing item aside
    Skip,
    Cancel,         // the job was cancelled while asking
    Fail,           // the target is the source itself, or moving it aside failed
};

// The name every temporary of ours starts with: a file or folder being
// built beside its target, or an old item on its way out.
inline constexpr char kTemporaryPrefix[] = ".fh-copy-";
bool isTemporaryName(const QByteArray& name);

// What one job gives the routines: its host, its masks and conflict option,
// the buffer size, and what the job has learnt on its way (hard links, the
// folders it made, the folders it has cleaned of stale temporaries).
class CopyContext {
public:
    CopyContext(CopyEngineHost& host, const Action& action);

    CopyEngineHost& host() const { return host_; }
    CopyCounters& counters() const { return host_.counters(); }
    quint64 bufferBytes() const { return bufferBytes_; }

    // Waits while paused, then answers whether the job is cancelled.
    bool checkCancelled() const;

    // No masks: everything passes; else at least one mask matches the full
    // source path (ignoring case, "*" crossing "/"). An empty mask matches
    // nothing.
    bool hasMasks() const { return hasMasks_; }
    bool passesMasks(const QByteArray& sourcePath) const;

    // The clash rule for a source whose target exists, after the same-item
    // test. Reads the job's conflict option afresh; under "Ask Confirm" asks
    // the host with sourcePath. A clash of a folder with a non-folder is
    // asked whatever the option, and Keep Both then moves a folder aside too.
    ClashDecision settleClash(const QByteArray& sourcePath, const QByteArray& targetPath,
                              ConflictKind kind = ConflictKind::SameKind) const;

    // "COPY FAILED: <path>" on standard error and the path in the host's
    // failure list; nothing for "._.DS_Store".
    void reportFailure(const QByteArray& path);
    int failureCount() const { return failures_; }

    // The one-per-hundredth rule: with 101 or more counted items, only every
    // (totalCount / 100)-th value of the counter sends an update.
    bool shouldSendUpdate(quint64 counter) const;

    // Hard links within the job stay links: where the first name of a file
    // with several names was copied to.
    std::optional<QByteArray> firstCopyOf(const platform::FileInfo& source) const;
    bool hasCopies() const { return !firstCopies_.isEmpty(); }
    void rememberCopy(const platform::FileInfo& source, const QByteArray& targetPath);
    // The folders this job made: a walk never takes one as a source (a
    // target inside the source through a bind mount would nest without end).
    void rememberMadeFolder(const platform::FileInfo& folder);
    bool isMadeFolder(const platform::FileInfo& folder) const;
    // True the first time the job writes into this existing folder.
    bool firstWriteInto(const platform::FileInfo& folder);
    // Whether owners are given to copies (only root may).
    bool keepsOwners() const { return keepsOwners_; }

private:
    CopyEngineHost& host_;
    const Action& action_;
    QList<QByteArray> masks_;
    bool hasMasks_ = false;
    quint64 bufferBytes_;
    int failures_ = 0;
    bool keepsOwners_ = false;
    QHash<QPair<quint64, quint64>, QByteArray> firstCopies_;
    QSet<QPair<quint64, quint64>> madeFolders_;
    QSet<QPair<quint64, quint64>> cleanedFolders_;
};

// Whether an existing target is the source itself: the same directory entry
// (a hard link, a second spelling), a link at the target that leads to the
// source, or a source link that leads to the target. Two different links to
// one third file are not the same item.
bool isSameItem(const QByteArray& sourcePath, const QByteArray& targetPath);

// A folder name with one of the package extensions (a folder the file views
// show as a single item): copied whole, never merged.
bool isPackageName(const QByteArray& name);
// The same for a path, links followed: a folder with such a name.
bool isPackagePath(const QByteArray& path);

// What became of one item or entry.
struct EntryOutcome {
    int result = CopyResultDone;
    bool skipped = false;
    bool passedOver = false;   // "._.DS_Store" already at the target: not counted
    bool bytesCounted = false; // a routine added the entry's bytes itself
    bool walked = false;       // a folder walk, which may leave entries behind
};

// One entry of a source folder and where it goes. The engine uses the same
// steps for the job's own items as the walks use for the entries below them.
struct TransferRequest {
    const platform::Folder& sourceParent;
    QByteArray sourceName;
    platform::FileInfo source; // as just looked at, links not followed
    const platform::Folder& targetParent;
    QByteArray targetName;
    TransferKind kind = TransferKind::Copy;
    bool masksApply = true;    // the masks decide whether it goes at all
    // The target folder is one this walk made empty and fills alone: nothing
    // can be in the way, so nothing is looked up there first (a name taken
    // meanwhile all the same is never replaced: the copy fails).
    bool intoNewFolder = false;
};

// What the clash rule makes of an item already at the target (existing):
// an outcome when the entry ends there (skipped, passed over as a
// "._.DS_Store", failed, or cancelled, which also raises cancelled), else
// nothing, the entry goes on, and existing is what is at the target now
// (nothing once Keep Both has moved it aside).
std::optional<EntryOutcome> settleExistingTarget(CopyContext& context, const QByteArray& sourcePath,
                                                 const platform::FileInfo& source, const platform::Folder& targetParent,
                                                 const QByteArray& targetName,
                                                 std::optional<platform::FileInfo>& existing, bool& cancelled);
// Whether the item at the target is of the other kind than the source.
ConflictKind conflictKindOf(const platform::FileInfo& source, const platform::FileInfo& existing);

// Masks, clash and operation for one entry (not its move clean-up, which
// the caller does once the entry is counted). Raises cancelled when the
// walk saw the job cancelled.
EntryOutcome transferEntry(CopyContext& context, const TransferRequest& request, bool& cancelled);

// Adds the entries below the folder to the two counters (nested folders add
// no bytes of their own). Stops when the job is cancelled.
void countTreeAt(CopyContext& context, const platform::Folder& parent, const QByteArray& name,
                 const platform::FileInfo& seen, std::atomic<quint64>& itemCounter,
                 std::atomic<quint64>& byteCounter);

// Copies one regular file in chunks of the copy buffer, with its own
// progress bar, to the end of the file. A FIFO, socket or device is refused
// (it would block or never end). An existing file at the target is replaced
// only when the copy is complete; a failed or cancelled copy leaves it as it
// was. Something else at the target is settled by the clash rule first.
int copyFileWithProgress(CopyContext& context, const QByteArray& source, const QByteArray& target);

// Keep Both: a plain folder stays (folders merge) unless evenFolders;
// anything else moves to the first free numbered name. False when it could
// not be moved.
bool moveExistingItemAside(const QByteArray& path, bool evenFolders = false);

// The move's clean-up of one done item or entry: a file or link still at
// the source (the one that was moved) is removed; a folder only when it is
// empty (it may hold skipped entries, or entries that arrived meanwhile).
void removeMovedSourceAt(const platform::Folder& parent, const QByteArray& name, const platform::FileInfo& moved);

// Deletes a file, link (not what it points to) or whole folder tree, by
// descriptor. True when nothing is left at the path. Entries that stay are
// written to standard error as "DELETE FAILED: <path>".
bool removePathRecursively(const QByteArray& path);
bool removePathRecursively(const QString& path);
bool removeEntryRecursively(const platform::Folder& parent, const QByteArray& name);

// Whether the target folder lies in the source folder or is it: the target
// and each folder above it, up to the root, compared with the source by
// device and inode (a link, a second spelling or a case-insensitive volume
// cannot hide it).
bool isFolderInside(const platform::Folder& target, const platform::FileInfo& source);
