/*
 * Decides whether two files hold the same bytes. Both are opened through a small owner that closes
 * its descriptor on every return, their sizes are compared, and only equal sizes above zero reach
 * the loop that reads the two files in step. The two atomics carry the progress: they are stored
 * before the host is told, so what it reads from them is current.
 */
#include "jobs/CompareFiles.h"

#include "model/Settings.h"
#include "platform/FileOps.h"
#include "platform/NativeName.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Closes the file on every way out.
class OpenFile {
public:
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (fd >= 0)
            platform::fileOps().close(fd);
    }

    // The regular file the path names, links followed; opening never waits
    // (a FIFO would wait for a writer forever).
    bool open(const QString& path)
    {
        const QByteArray native = platform::toNative(path);
        QByteArray resolved;
        if (native.isEmpty() || platform::fileOps().realPath(native, resolved) != 0)
            return false;
        return platform::fileOps().openSource(resolved, fd, info) == 0;
    }

    // -1 stands for no descriptor; the destructor closes from 0 upwards.
    int fd = -1;
    platform::FileInfo info;
};

void reportOpenFailure()
{
    std::fputs("read file error(-1)", stderr);
}

} // namespace

qint32 compareFileContents(const QString& first, const QString& second, std::atomic<quint64>& totalCount,
                           std::atomic<quint64>& totalSize, CompareHost& host, quint64 chunkBytes)
{
    OpenFile one;
    if (!one.open(first)) {
        reportOpenFailure();
        return CompareResultUnreadable;
    }
    OpenFile two;
    if (!two.open(second)) {
        reportOpenFailure();
        return CompareResultUnreadable;
    }
    const quint64 length = one.info.size;
    if (length != two.info.size)
        return CompareResultDifferent;
    if (length == 0)
        return CompareResultSame;

    totalSize = length;
    totalCount = 0;
    host.prepareCompare();

    // At least 1, so a chunkBytes of 0 cannot make a loop that never advances, and at most the
    // length, so a small file gets small buffers.
    quint64 chunk = qMin(length, qMax<quint64>(chunkBytes, 1));
    const std::unique_ptr<char[]> bufferOne(new (std::nothrow) char[chunk]);
    const std::unique_ptr<char[]> bufferTwo(new (std::nothrow) char[chunk]);
    if (!bufferOne || !bufferTwo)
        return CompareResultUnreadable;

    quint64 compared = 0;
    for (;;) {
        host.waitWhilePaused();
        if (host.isCancelled())
            return CompareResultCancelled;
        qint64 gotOne = 0;
        qint64 gotTwo = 0;
        const auto want = static_cast<qint64>(chunk);
        // want never goes past the length taken at opening, so a short read is a failure here and
        // not the normal end.
        if (platform::fileOps().read(one.fd, bufferOne.get(), want, gotOne) != 0 || gotOne < want
            || platform::fileOps().read(two.fd, bufferTwo.get(), want, gotTwo) != 0 || gotTwo < want)
            return CompareResultUnreadable;
        if (std::memcmp(bufferOne.get(), bufferTwo.get(), chunk) != 0)
            return CompareResultDifferent;
        compared += chunk;
        totalCount = compared;
        host.updateTotal();
        if (compared >= length)
            return CompareResultSame;
        // The last chunk shrinks to the rest: a length of 10 in chunks of 4 is read as 4, 4 and 2.
        // compared is below length here, so the subtraction cannot wrap.
        chunk = qMin(chunk, length - compared);
    }
}

qint32 compareFileContents(const QString& first, const QString& second, std::atomic<quint64>& totalCount,
                           std::atomic<quint64>& totalSize, CompareHost& host)
{
    return compareFileContents(first, second, totalCount, totalSize, host, copyBufferBytes());
}
