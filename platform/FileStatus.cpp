#include "platform/FileStatus.h"

#include "platform/NativeName.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform {

std::optional<FileStatus> fileStatus(const QString& path, LinkMode links)
{
    if (path.isEmpty())
        return std::nullopt;
    return fileStatusAt(AT_FDCWD, toNative(path).constData(), links);
}

std::optional<FileStatus> fileStatusAt(int folderFd, const char* name, LinkMode links)
{
    if (!name || !*name)
        return std::nullopt;
    struct statx sx {};
    const int flags = links == LinkMode::Follow ? 0 : AT_SYMLINK_NOFOLLOW;
    if (statx(folderFd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    FileStatus status;
    status.mode = sx.stx_mode;
    status.size = sx.stx_size;
    status.uid = sx.stx_uid;
    status.gid = sx.stx_gid;
    status.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    status.inode = sx.stx_ino;
    status.mtimeSeconds = sx.stx_mtime.tv_sec;
    status.mtimeNanoseconds = sx.stx_mtime.tv_nsec;
    // The kernel sets the bit only when the file system really keeps the
    // birth time; a zero value from a file system that fills it badly counts
    // as none too.
    if ((sx.stx_mask & STATX_BTIME) && sx.stx_btime.tv_sec != 0)
        status.birthSeconds = sx.stx_btime.tv_sec;
    return status;
}

std::optional<QString> realPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    char* resolved = ::realpath(toNative(path).constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    const QString result = fromNative(QByteArray(resolved));
    std::free(resolved);
    return result;
}

} // namespace platform
