#include "platform/Trash.h"

#include "platform/MountTable.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString homeTrash()
{
    QString dataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/Trash");
}

bool isOwnRealFolder(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// The shared $topdir/.Trash must be a real folder with the sticky bit, or it
// is not to be used (anyone could have planted it).
bool isSharedTrashRoot(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
}

// Removes every entry of the open folder dirFd; the folder stays. Entries on
// another device than device are left alone.
bool removeContents(int dirFd, dev_t device);

bool removeEntry(int parentFd, const char* name, dev_t device)
{
    struct stat st;
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT;
    if (st.st_dev != device)
        return false; // a mount point inside the Trash: never walk into it

    // Trashed read-only folders must become writable to be emptied.
    if (st.st_uid == ::geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmodat(parentFd, name, (st.st_mode & 07777) | S_IRWXU, 0);
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool ok = false;
    if (fd >= 0) {
        ok = removeContents(fd, device);
        ::close(fd);
    }
    return (::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
}

bool removeContents(int dirFd, dev_t device)
{
    const int listFd = ::dup(dirFd);
    if (listFd < 0)
        return false;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return false;
    }
    // Read all names first: removing while reading may skip entries.
    QList<QByteArray> names;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    bool ok = true;
    for (const QByteArray& name : names)
        ok = removeEntry(dirFd, name.constData(), device) && ok;
    return ok;
}

bool emptySubfolder(int trashFd, const char* name)
{
    const int fd = ::openat(trashFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT; // nothing was ever trashed here
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && removeContents(fd, st.st_dev);
    ::close(fd);
    return ok;
}

} // namespace

QStringList trashFolders()
{
    QStringList folders;
    QSet<QString> seen;
    auto add = [&](const QString& path) {
        const QString clean = QDir::cleanPath(path);
        if (!seen.contains(clean)) {
            seen.insert(clean);
            folders.append(clean);
        }
    };
    const QString home = homeTrash();
    if (QFileInfo(home).isDir())
        add(home);
    const QString uid = QString::number(::getuid());
    for (const MountEntry& mount : readMountTable()) {
        const QString top = mount.mountPoint.endsWith(QLatin1Char('/')) ? mount.mountPoint
                                                                       : mount.mountPoint + QLatin1Char('/');
        const QString shared = top + QStringLiteral(".Trash");
        if (isSharedTrashRoot(shared) && isOwnRealFolder(shared + QLatin1Char('/') + uid))
            add(shared + QLatin1Char('/') + uid);
        if (isOwnRealFolder(top + QStringLiteral(".Trash-") + uid))
            add(top + QStringLiteral(".Trash-") + uid);
    }
    return folders;
}

bool emptyTrashFolder(const QString& trashFolder)
{
    const int fd = ::open(QFile::encodeName(trashFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = emptySubfolder(fd, "files");
    ok = emptySubfolder(fd, "info") && ok;
    // The size cache describes what was in files/; gone with it.
    if (::unlinkat(fd, "directorysizes", 0) != 0 && errno != ENOENT)
        ok = false;
    ::close(fd);
    return ok;
}

bool emptyTrash()
{
    bool ok = true;
    for (const QString& folder : trashFolders())
        ok = emptyTrashFolder(folder) && ok;
    return ok;
}

} // namespace platform
