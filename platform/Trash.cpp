#include "platform/Trash.h"

#include "platform/FileOps.h"
#include "platform/MountTable.h"
#include "platform/NativeName.h"
#include "platform/TreeRemoval.h"

#include <QDir>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString homeTrash()
{
    QString dataHome = fromNative(qgetenv("XDG_DATA_HOME"));
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/Trash");
}

bool isOwnRealFolder(const QString& path)
{
    struct stat st;
    return ::lstat(toNative(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// The shared $topdir/.Trash must be a real folder with the sticky bit, or it
// is not to be used (anyone could have planted it).
bool isSharedTrashRoot(const QString& path)
{
    struct stat st;
    return ::lstat(toNative(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
}

// Emptying walks by descriptor and never enters a mount root: a bind mount
// inside the Trash (of the same device too) keeps its source's contents.
class TrashRemoval : public TreeRemoval {
protected:
    // Trashed read-only folders must become writable to be emptied; the
    // change never goes through a link.
    void prepareFolder(const Folder& parent, const QByteArray& name, const FileInfo& info) override
    {
        if (info.userId == ::geteuid() && (info.mode & S_IRWXU) != S_IRWXU)
            ::fchmodat(parent.fd(), name.constData(), (info.mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW);
    }
};

bool emptySubfolder(const Folder& trash, const char* name)
{
    Folder folder;
    const int error = fileOps().openFolderAt(trash, name, folder);
    if (error != 0)
        return error == ENOENT; // nothing was ever trashed here
    TrashRemoval removal;
    return removal.removeContents(folder) == TreeRemoval::Outcome::Removed;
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
    struct stat st;
    if (::stat(toNative(home).constData(), &st) == 0 && S_ISDIR(st.st_mode))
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
    Folder trash;
    if (fileOps().openFolder(toNative(trashFolder), trash) != 0)
        return false;
    bool ok = emptySubfolder(trash, "files");
    ok = emptySubfolder(trash, "info") && ok;
    // The size cache describes what was in files/; gone with it.
    const int removed = fileOps().removeAt(trash, "directorysizes", RemoveKind::File);
    if (removed != 0 && removed != ENOENT)
        ok = false;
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
