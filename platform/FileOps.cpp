#include "platform/FileOps.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

FileInfo infoFromStat(const struct stat& st)
{
    FileInfo info;
    info.mode = st.st_mode;
    info.size = static_cast<quint64>(st.st_size);
    info.device = st.st_dev;
    info.inode = st.st_ino;
    info.atimeSeconds = st.st_atim.tv_sec;
    info.mtimeSeconds = st.st_mtim.tv_sec;
    return info;
}

int result(int rc)
{
    return rc == 0 ? 0 : errno;
}

void wholeSecondTimes(struct timespec times[2], qint64 atime, qint64 mtime)
{
    times[0].tv_sec = static_cast<time_t>(atime);
    times[0].tv_nsec = 0;
    times[1].tv_sec = static_cast<time_t>(mtime);
    times[1].tv_nsec = 0;
}

FileOps g_realOps;
std::atomic<FileOps*> g_ops{nullptr};

} // namespace

bool FileInfo::isDirectory() const { return S_ISDIR(mode); }
bool FileInfo::isSymLink() const { return S_ISLNK(mode); }
bool FileInfo::isRegular() const { return S_ISREG(mode); }

int FileOps::status(const QByteArray& path, FileInfo& info, FollowLinks follow)
{
    struct stat st;
    const int rc = follow == FollowLinks::Yes ? ::stat(path.constData(), &st)
                                              : ::lstat(path.constData(), &st);
    if (rc != 0)
        return errno;
    info = infoFromStat(st);
    return 0;
}

int FileOps::openSource(const QByteArray& path, int& fd, FileInfo& info)
{
    fd = -1;
    // Opening a device can act on it (a tape rewinds); refuse anything but a
    // regular file before opening, and check again on what was opened.
    struct stat before;
    if (::lstat(path.constData(), &before) != 0)
        return errno;
    if (!S_ISREG(before.st_mode))
        return EINVAL;
    int handle;
    do {
        handle = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0)
        return errno;
    struct stat st;
    if (::fstat(handle, &st) != 0) {
        const int error = errno;
        ::close(handle);
        return error;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(handle);
        return EINVAL;
    }
    // Regular files ignore O_NONBLOCK, except on some network file systems
    // with mandatory locks; clear it so reads there wait as usual.
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags >= 0)
        ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK);
    // Large files are read once, front to back.
    ::posix_fadvise(handle, 0, 0, POSIX_FADV_SEQUENTIAL);
    info = infoFromStat(st);
    fd = handle;
    return 0;
}

int FileOps::createTarget(const QByteArray& path, int& fd)
{
    do {
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
}

int FileOps::read(int fd, char* buffer, qint64 length, qint64& got)
{
    got = 0;
    while (got < length) {
        const ssize_t n = ::read(fd, buffer + got, static_cast<size_t>(length - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        got += n;
    }
    return 0;
}

int FileOps::write(int fd, const char* buffer, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, buffer + done, static_cast<size_t>(length - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write that takes nothing and reports no error would loop forever.
        if (n == 0)
            return EIO;
        done += n;
    }
    return 0;
}

int FileOps::copyRange(int sourceFd, int targetFd, qint64 length, qint64& copied)
{
    copied = 0;
    while (copied < length) {
        const ssize_t n = ::copy_file_range(sourceFd, nullptr, targetFd, nullptr,
                                            static_cast<size_t>(length - copied), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        copied += n;
    }
    return 0;
}

bool FileOps::isKernelCopyUnsupported(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

int FileOps::close(int fd)
{
    // Linux releases the descriptor even when close fails; never retry.
    return result(::close(fd));
}

int FileOps::setModeAndTimes(int fd, quint32 mode, qint64 atime, qint64 mtime)
{
    const int modeResult = result(::fchmod(fd, static_cast<mode_t>(mode & 07777)));
    struct timespec times[2];
    wholeSecondTimes(times, atime, mtime);
    const int timeResult = result(::futimens(fd, times));
    return modeResult != 0 ? modeResult : timeResult;
}

int FileOps::setPathModeAndTimes(const QByteArray& path, quint32 mode, qint64 atime, qint64 mtime)
{
    // chmod follows links; callers pass folders they have just created, but
    // check anyway so a swapped-in link never gets its target's mode changed.
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    int modeResult = 0;
    if (!S_ISLNK(st.st_mode))
        modeResult = result(::chmod(path.constData(), static_cast<mode_t>(mode & 07777)));
    struct timespec times[2];
    wholeSecondTimes(times, atime, mtime);
    const int timeResult = result(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW));
    return modeResult != 0 ? modeResult : timeResult;
}

int FileOps::rename(const QByteArray& from, const QByteArray& to)
{
    return result(::rename(from.constData(), to.constData()));
}

int FileOps::renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot rename without replacing: test first (a small
    // window remains, as with any tool on such a file system).
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return result(::rename(from.constData(), to.constData()));
}

int FileOps::unlink(const QByteArray& path)
{
    return result(::unlink(path.constData()));
}

int FileOps::removeDirectory(const QByteArray& path)
{
    return result(::rmdir(path.constData()));
}

int FileOps::makeDirectory(const QByteArray& path, quint32 mode)
{
    return result(::mkdir(path.constData(), static_cast<mode_t>(mode)));
}

int FileOps::makeSymLink(const QByteArray& text, const QByteArray& path)
{
    return result(::symlink(text.constData(), path.constData()));
}

int FileOps::readLink(const QByteArray& path, QByteArray& text)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    if (!S_ISLNK(st.st_mode))
        return EINVAL;
    // lstat gives the text's length; some file systems report 0, and the
    // link may change meanwhile, so grow until the text fits.
    qint64 size = st.st_size > 0 ? st.st_size + 1 : 256;
    for (;;) {
        QByteArray buffer(size, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), buffer.data(), static_cast<size_t>(size));
        if (n < 0)
            return errno;
        if (n < size) {
            buffer.truncate(n);
            text = buffer;
            return 0;
        }
        size *= 2;
    }
}

int FileOps::listDirectory(const QByteArray& path, QList<QByteArray>& names)
{
    names.clear();
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return errno;
    for (;;) {
        errno = 0;
        const struct dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        names.append(QByteArray(name));
    }
    const int error = errno;
    ::closedir(dir);
    return error;
}

int FileOps::realPath(const QByteArray& path, QByteArray& resolved)
{
    char* real = ::realpath(path.constData(), nullptr);
    if (!real)
        return errno;
    resolved = QByteArray(real);
    std::free(real);
    return 0;
}

std::optional<FileSystemSpace> FileOps::fileSystemSpace(const QByteArray& path)
{
    struct statvfs vfs;
    if (::statvfs(path.constData(), &vfs) != 0)
        return std::nullopt;
    FileSystemSpace space;
    space.freeBytes = static_cast<quint64>(vfs.f_bavail) * vfs.f_frsize;
    space.totalBytes = static_cast<quint64>(vfs.f_blocks) * vfs.f_frsize;
    return space;
}

FileOps& fileOps()
{
    FileOps* ops = g_ops.load();
    return ops ? *ops : g_realOps;
}

void setFileOps(FileOps* ops)
{
    g_ops.store(ops);
}

} // namespace platform
