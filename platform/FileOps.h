#pragma once
// The file-system calls of the copy, move and delete engines, behind one
// small interface, so a test can make a single call fail the way a real
// disk does (ENOSPC from write, EXDEV from rename, EACCES) without needing a
// full disk or a second file system.
//
// Paths are native byte strings (QFile::encodeName), never decoded: a name
// that is not valid UTF-8 is copied exactly. Every call answers 0 or the
// errno value of the failure, and retries EINTR itself.
#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <optional>

namespace platform {

struct FileInfo {
    quint32 mode = 0; // st_mode: type and permission bits
    quint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 atimeSeconds = 0;
    qint64 mtimeSeconds = 0;

    bool isDirectory() const;
    bool isSymLink() const;
    bool isRegular() const;
    // The same inode on the same device.
    bool sameFileAs(const FileInfo& other) const
    {
        return device == other.device && inode == other.inode;
    }
};

enum class FollowLinks { No, Yes };

struct FileSystemSpace {
    quint64 freeBytes = 0;  // available to an unprivileged user
    quint64 totalBytes = 0; // 0 when the file system does not say
};

class FileOps {
public:
    virtual ~FileOps() = default;

    virtual int status(const QByteArray& path, FileInfo& info, FollowLinks follow);

    // Opens a copy source for reading. The open neither follows a link nor
    // blocks (a FIFO would wait for a writer forever); anything but a
    // regular file is refused with EINVAL. info receives its fstat.
    virtual int openSource(const QByteArray& path, int& fd, FileInfo& info);
    // Creates a new file for writing, mode 0600 until the copy has finished;
    // fails with EEXIST when anything (a dangling link too) is at the path.
    virtual int createTarget(const QByteArray& path, int& fd);
    // Reads until the buffer is full or the file ends; got is what arrived.
    virtual int read(int fd, char* buffer, qint64 length, qint64& got);
    // Writes the whole buffer or fails (ENOSPC, EIO, EDQUOT, ...).
    virtual int write(int fd, const char* buffer, qint64 length);
    // Copies up to length bytes from the source's file position to the
    // target's inside the kernel (no trip through our memory). copied is
    // what arrived; it falls short when the source ends or the kernel stops
    // early, and the caller goes on with read and write from there. Errors
    // for which isKernelCopyUnsupported holds mean: use read and write.
    virtual int copyRange(int sourceFd, int targetFd, qint64 length, qint64& copied);
    static bool isKernelCopyUnsupported(int error);
    // Close can report a delayed write error (network file systems).
    virtual int close(int fd);
    // Permission bits and whole-second times of an open file or a path (the
    // path's own item, links not followed).
    virtual int setModeAndTimes(int fd, quint32 mode, qint64 atime, qint64 mtime);
    virtual int setPathModeAndTimes(const QByteArray& path, quint32 mode, qint64 atime, qint64 mtime);

    virtual int rename(const QByteArray& from, const QByteArray& to);
    // Renames only when nothing exists at `to` (EEXIST otherwise).
    virtual int renameNoReplace(const QByteArray& from, const QByteArray& to);
    virtual int unlink(const QByteArray& path);
    virtual int removeDirectory(const QByteArray& path);
    virtual int makeDirectory(const QByteArray& path, quint32 mode);
    virtual int makeSymLink(const QByteArray& text, const QByteArray& path);
    // The link's text, of any length.
    virtual int readLink(const QByteArray& path, QByteArray& text);
    // The names in the folder, "." and ".." left out, in directory order.
    virtual int listDirectory(const QByteArray& path, QList<QByteArray>& names);
    // The canonical path (links and "." / ".." resolved); the item must exist.
    virtual int realPath(const QByteArray& path, QByteArray& resolved);

    virtual std::optional<FileSystemSpace> fileSystemSpace(const QByteArray& path);
};

// The calls in use: the real ones unless a test set its own.
FileOps& fileOps();
// A test's stand-in (not owned); null returns to the real calls. Set it
// only while no job runs.
void setFileOps(FileOps* ops);

} // namespace platform
