/*
 * Claims a name by creating an empty file in one exclusive open, and gives it up again by
 * unlinking it.
 */
#include "platform/ExclusiveFile.h"

#include "platform/NativeName.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

int createNewFile(const QString& path)
{
    const QByteArray native = toNative(path);
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

bool removeNewFile(const QString& path)
{
    // A file that is already gone counts as removed.
    return ::unlink(toNative(path).constData()) == 0 || errno == ENOENT;
}

} // namespace platform
