/*
 * Opens regular files for reading and replaces files as a whole. replaceFileAtomically fills a
 * temporary file through writeAll, sets its mode, syncs it if asked, closes it and renames it, in
 * that order. Once an error is recorded the remaining steps except the close are skipped, and the
 * first error is the one returned. It creates no folders; makeFolders does that.
 */
#include "platform/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int writeAll(int fd, const char* data, qint64 length)
{
    // write may take fewer bytes than offered: if 4 of 10 are written, the next round offers the
    // other 6.
    while (length > 0) {
        const ssize_t written = ::write(fd, data, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        length -= written;
    }
    return 0;
}

quint32 currentUmask()
{
    // Setting the umask to read it would race with other threads creating
    // files; the kernel reports it here without changing it.
    static const quint32 mask = [] {
        // Stands when no Umask line can be read; a new file then gets 0666 & ~022 = 0644.
        quint32 value = 022;
        if (FILE* status = std::fopen("/proc/self/status", "re")) {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "Umask: %o", &value) == 1)
                    break;
            std::fclose(status);
        }
        return value & 0777;
    }();
    return mask;
}

} // namespace

std::optional<OpenedFile> openRegularFile(const QByteArray& nativePath)
{
    if (nativePath.isEmpty())
        return std::nullopt;
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    // The opened item itself is checked, so nothing can be swapped in
    // between a check and the read.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return OpenedFile{fd, quint64(st.st_size), qint64(st.st_mtim.tv_sec)};
}

int replaceFileAtomically(const QByteArray& nativePath, const QByteArray& bytes, std::optional<quint32> mode,
                          Durability durability)
{
    if (nativePath.isEmpty() || nativePath.endsWith('/'))
        return EINVAL;
    if (!mode) {
        struct stat existing;
        if (::stat(nativePath.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
            mode = quint32(existing.st_mode & 07777);
        else
            mode = 0666 & ~currentUmask();
    }
    const qsizetype slash = nativePath.lastIndexOf('/');
    // /a/pic.png gives /a/.pic.png.XXXXXX: rename cannot cross file systems, so the temporary file
    // must share the folder.
    QByteArray temporary = nativePath.left(slash + 1) + '.' + nativePath.mid(slash + 1) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, bytes.constData(), bytes.size());
    // mkostemp creates the file with mode 0600; fchmod ignores the umask, so the mode is set
    // exactly.
    if (!error && ::fchmod(fd, mode_t(*mode)) != 0)
        error = errno;
    // EINVAL means that this file does not support syncing, not that its data was lost.
    if (!error && durability == Durability::Synced && ::fdatasync(fd) != 0 && errno != EINVAL)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), nativePath.constData()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.constData());
    return error;
}

bool makeFolders(const QByteArray& nativePath, quint32 mode)
{
    struct stat st;
    if (nativePath.isEmpty())
        return false;
    if (::stat(nativePath.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const qsizetype slash = nativePath.lastIndexOf('/');
    // The recursion ends at the first part of the path: slash is 0 for /x and -1 for x.
    if (slash > 0 && !makeFolders(nativePath.left(slash), mode))
        return false;
    // EEXIST covers a folder someone else made since the first stat; the second one tells it from
    // a file.
    if (::mkdir(nativePath.constData(), mode_t(mode)) == 0 || errno == EEXIST)
        return ::stat(nativePath.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    return false;
}

} // namespace platform
