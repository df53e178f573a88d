/*
 * Thin wrappers over system calls that change, remove, create or look up one item by path. Those
 * that change something return 0 or the errno value. Apart from resolvedPath, which follows links
 * to the end, they act on a link itself or refuse it.
 */
#include "platform/FileAttributes.h"

#include "platform/NativeName.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int setItemTimes(const QString& path, qint64 seconds)
{
    struct timespec times[2];
    // Access and modification time both get the same whole second.
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, toNative(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int setItemMode(const QString& path, quint32 mode)
{
    const QByteArray native = toNative(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return errno;
    // The mode of a link cannot be changed, and chmod would reach its target instead.
    if (S_ISLNK(st.st_mode))
        return EOPNOTSUPP;
    // Opened without following a link, so a link put there since the check
    // is refused rather than followed.
    const int fd = ::open(native.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat opened;
    int rc = ::fstat(fd, &opened) == 0 ? 0 : errno;
    if (rc == 0 && S_ISLNK(opened.st_mode))
        rc = EOPNOTSUPP;
    if (rc == 0) {
        // fchmod takes no O_PATH descriptor; the descriptor's own entry in
        // /proc names exactly the opened item.
        const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
        // The mask drops the file type bits, so 0100644 from a stat is applied as 0644; setuid,
        // setgid and sticky pass through.
        rc = ::chmod(self.constData(), mode & 07777) == 0 ? 0 : errno;
    }
    ::close(fd);
    return rc;
}

int removeItem(const QString& path)
{
    const QByteArray native = toNative(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return errno;
    // rmdir removes only an empty folder; one with contents gives an error and stays untouched. A
    // link to a folder is unlinked.
    const int rc = S_ISDIR(st.st_mode) ? ::rmdir(native.constData()) : ::unlink(native.constData());
    return rc == 0 ? 0 : errno;
}

int makeFolder(const QString& path, quint32 mode)
{
    // The umask still takes bits away from mode.
    return ::mkdir(toNative(path).constData(), mode) == 0 ? 0 : errno;
}

QString resolvedPath(const QString& path)
{
    char* resolved = ::realpath(toNative(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString result = fromNative(QByteArray(resolved));
    std::free(resolved);
    return result;
}

bool itemExists(const QString& path)
{
    struct stat st;
    // A dangling link counts as existing, because lstat does not follow it.
    return !path.isEmpty() && ::lstat(toNative(path).constData(), &st) == 0;
}

} // namespace platform
