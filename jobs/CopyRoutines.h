#pragma once
// The folder and file routines of the copy/move engine: counting a tree,
// copying, moving and merging trees with masks and clash handling, copying
// one file in chunks, moving an existing target aside, and removing what a
// move has carried over.
//
// They run on the job's worker thread and reach the panel only through the
// CopyEngineHost. Paths are native byte strings (QFile::encodeName), so a
// name that is not valid UTF-8 is copied as it is. Every file-system call
// goes through platform::fileOps(), which tests replace to fail on purpose.
//
// What the routines promise, whatever fails: a source is removed only after
// its copy is complete; an existing target that is the source itself (a
// link, a hard link, a second spelling of the folder) is never touched; an
// overwritten file is replaced only once its new contents are complete.
#include "jobs/Action.h"
#include "jobs/CopyEngineHost.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <optional>

// The answers of copyDirectoryTree and copyFileWithProgress.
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
    GoOn,          // replace (or merge into) the existing target
    GoOnMovedAside, // Keep Both moved the existing item aside (a plain folder stays)
    Skip,
    Cancel,        // the job was cancelled while asking
    Fail,          // the target is the source itself, or moving it aside failed
};

// What one job gives the routines: its host, its masks and conflict option,
// the buffer size, and the failure list bookkeeping.
class CopyContext {
public:
    CopyContext(CopyEngineHost& host, const Action& action);

    CopyEngineHost& host() const { return host_; }
    CopyCounters& counters() const { return host_.counters(); }
    quint64 bufferBytes() const { return bufferBytes_; }

    // Waits while paused, then answers whether the job is cancelled.
    bool checkCancelled() const;

    // No masks: everything passes; else at least one mask matches the full
    // source path (ignoring case, "*" crossing "/").
    bool hasMasks() const { return !masks_.isEmpty(); }
    bool passesMasks(const QByteArray& sourcePath) const;

    // The clash rule for a source whose target exists, after the same-item
    // test. Reads the job's conflict option afresh; under "Ask Confirm" asks
    // the host with sourcePath.
    ClashDecision settleClash(const QByteArray& sourcePath, const QByteArray& targetPath) const;

    // "COPY FAILED: <path>" on standard error and the path in the host's
    // failure list; nothing for "._.DS_Store".
    void reportFailure(const QByteArray& path);
    int failureCount() const { return failures_; }

    // The one-per-hundredth rule: with 101 or more counted items, only every
    // (totalCount / 100)-th value of the counter sends an update.
    bool shouldSendUpdate(quint64 counter) const;

private:
    CopyEngineHost& host_;
    const Action& action_;
    QList<QByteArray> masks_;
    quint64 bufferBytes_;
    int failures_ = 0;
};

// Whether an existing target is the source itself: the same directory entry
// (a hard link, a second spelling), a link at the target that leads to the
// source, or a source link that leads to the target. Two different links to
// one third file are not the same item.
bool isSameItem(const QByteArray& sourcePath, const QByteArray& targetPath);

// A folder with one of the package extensions (a folder the file views show
// as a single item): copied whole, never merged. Links followed.
bool isPackagePath(const QByteArray& path);

// Adds the entries below the folder to the two counters (nested folders add
// no bytes of their own). Stops when the job is cancelled.
void countCopySourceTree(CopyContext& context, const QByteArray& folder,
                         std::atomic<quint64>& itemCounter, std::atomic<quint64>& byteCounter);

// Copies, moves or merges one folder into target; the counters are the
// job's done counters. Raises cancelled when the walk saw the job cancelled.
int copyDirectoryTree(CopyContext& context, const QByteArray& source, const QByteArray& target,
                      std::atomic<quint64>& itemCounter, std::atomic<quint64>& byteCounter,
                      TransferKind kind, bool& cancelled);

// Copies one regular file in chunks of the copy buffer, with its own
// progress bar. A FIFO, socket or device is refused (it would block or never
// end). An existing file at the target is replaced only when the copy is
// complete; a failed or cancelled copy leaves it as it was.
// A caller that has already settled the clash at the target passes its
// decision, so a folder in the way is not asked about twice.
int copyFileWithProgress(CopyContext& context, const QByteArray& source, const QByteArray& target,
                         std::optional<ClashDecision> settled = std::nullopt);

// Link re-creation: a link with the same text at the target path; true when
// it was made. An existing item at the target is never replaced.
bool recreateSymLink(const QByteArray& source, const QByteArray& target);

// Keep Both: a plain folder stays (folders merge); anything else moves to the
// first free numbered name. False when it could not be moved.
bool moveExistingItemAside(const QByteArray& path);

// After a moved item or entry is done: a file or link still at the source is
// removed; a folder only when it is empty (it may hold skipped entries).
void removeMovedSource(const QByteArray& path);

// Deletes a file, link (not what it points to) or whole folder tree. True
// when nothing is left at the path. Entries that stay are written to
// standard error as "DELETE FAILED: <path>".
bool removePathRecursively(const QByteArray& path);
bool removePathRecursively(const QString& path);
bool removeDirectoryRecursively(const QByteArray& path);

// True when the folder holds no entry, and also when it cannot be read
// (removing it then fails harmlessly).
bool isDirectoryEmpty(const QByteArray& path);
