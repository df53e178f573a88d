#pragma once
// The engine of the compare job: the contents of two files, byte for byte,
// on the job's worker thread. No widgets; the panel (or a test) is the host.
#include <QString>
#include <QtGlobal>
#include <atomic>

// The answers of compareFileContents.
enum CompareResult : qint32 {
    CompareResultSame = 0,
    CompareResultDifferent = 1,
    CompareResultUnreadable = 2, // a file cannot be opened or read, or is no regular file
    CompareResultCancelled = 3,
};

// Every call comes from the worker thread.
class CompareHost {
public:
    virtual ~CompareHost() = default;
    // Returns once the job is not paused (or has been cancelled).
    virtual void waitWhilePaused() = 0;
    virtual bool isCancelled() const = 0;
    // The size is known; returns once the panel has shown it.
    virtual void prepareCompare() = 0;
    // One more chunk compared equal; returns once the panel has shown it.
    virtual void updateTotal() = 0;
};

// Compares the two files in chunks of the smaller of their length and
// chunkBytes, in two buffers of that size (never mapped into memory: a file
// cut short meanwhile would kill the process). totalSize becomes the length
// and totalCount the bytes compared so far. Files of different lengths are
// answered at once without reading, two empty files too. Links are
// followed; anything but a regular file (a FIFO, a device) is unreadable,
// and so is a file that ends before its length. Before every chunk the
// worker waits while paused and stops when cancelled.
qint32 compareFileContents(const QString& first, const QString& second, std::atomic<quint64>& totalCount,
                           std::atomic<quint64>& totalSize, CompareHost& host, quint64 chunkBytes);
// The same with the copy buffer's size as chunk.
qint32 compareFileContents(const QString& first, const QString& second, std::atomic<quint64>& totalCount,
                           std::atomic<quint64>& totalSize, CompareHost& host);
