/*
 * Moves items to the Trash through GIO, and supplies the steps for keeping a Trash folder by hand.
 * Those steps pass plain paths along: trashTopdirFor tells whether the item lies on another file
 * system than the home Trash, and its mount folder leads to an existing or a new per-user Trash
 * there. prepareTrashFolder has to come before writeTrashInfo, which creates its record inside
 * info/ and fails without that folder. The only state kept here is the replaceable mover.
 */
#include "platform/TrashMove.h"

#include "platform/NativeName.h"

#include <QDir>

#include <gio/gio.h>
#include <gio/gunixmounts.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::function<bool(const QString&)>& trashMover()
{
    static std::function<bool(const QString&)> mover;
    return mover;
}

bool lstatOf(const QString& path, struct stat& st)
{
    return ::lstat(platform::toNative(path).constData(), &st) == 0;
}

bool isOwnRealFolder(const QString& path, quint32 userId)
{
    struct stat st;
    // lstat describes a link itself, so a link to a folder fails the S_ISDIR test even when the
    // user owns both.
    return lstatOf(path, st) && S_ISDIR(st.st_mode) && st.st_uid == userId;
}

QString infoPath(const QString& trashFolder, const QString& name)
{
    return trashFolder + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
}

bool makeFolder(const QString& path)
{
    struct stat st;
    if (lstatOf(path, st))
        return S_ISDIR(st.st_mode);
    return ::mkdir(platform::toNative(path).constData(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    // One write may take only part of the bytes, so the loop resumes at done; an interrupted call
    // is repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

bool moveToTrash(const QString& path)
{
    // An empty function tests false, which sends the call on to GIO.
    if (const auto& mover = trashMover())
        return mover(path);
    GFile* file = g_file_new_for_path(platform::toNative(path).constData());
    GError* error = nullptr;
    const gboolean ok = g_file_trash(file, nullptr, &error);
    if (error)
        g_error_free(error);
    g_object_unref(file);
    return ok;
}

void setTrashMoverForTesting(std::function<bool(const QString& path)> mover)
{
    trashMover() = std::move(mover);
}

quint32 currentUserId()
{
    return ::getuid();
}

QString homeTrashFolder()
{
    QString dataHome = platform::fromNative(qgetenv("XDG_DATA_HOME"));
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QStringLiteral("/Trash"));
}

QString existingVolumeTrashFolder(const QString& topdir, quint32 userId)
{
    const QString top = topdir.endsWith(QLatin1Char('/')) ? topdir : topdir + QLatin1Char('/');
    const QString uid = QString::number(userId);
    // A shared .Trash without the sticky bit, or a link, could have been
    // planted by anyone to collect other users' files.
    const QString shared = top + QStringLiteral(".Trash");
    struct stat st;
    // The shared folder wins over .Trash-$uid when both qualify. Nothing is created here; an empty
    // string means neither is usable.
    if (lstatOf(shared, st) && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)
        && isOwnRealFolder(shared + QLatin1Char('/') + uid, userId))
        return shared + QLatin1Char('/') + uid;
    const QString own = top + QStringLiteral(".Trash-") + uid;
    if (isOwnRealFolder(own, userId))
        return own;
    return QString();
}

QString makeVolumeTrashFolder(const QString& topdir, quint32 userId)
{
    const QString top = topdir.endsWith(QLatin1Char('/')) ? topdir : topdir + QLatin1Char('/');
    const QString own = top + QStringLiteral(".Trash-") + QString::number(userId);
    ::mkdir(platform::toNative(own).constData(), 0700);
    // The result of mkdir is not looked at, since a folder that already exists serves as well.
    // This check decides, and it turns away a link, a plain file or another user's folder.
    return isOwnRealFolder(own, userId) ? own : QString();
}

// There are three answers: nothing when the item is on the home Trash's file system or one of the
// two cannot be examined, an empty string when no mount is found or it is a system-internal one,
// and otherwise the mount folder.
std::optional<QString> trashTopdirFor(const QString& path, const QString& homeTrash)
{
    struct stat item, home;
    if (!lstatOf(path, item))
        return std::nullopt;
    // The home Trash may not exist yet: the nearest folder above it that
    // does tells its file system.
    QString homeSide = QDir::cleanPath(homeTrash);
    // With only /a existing, /a/b/Trash is tried first, then /a/b, then /a. A relative path gives
    // up at once, and so does a failure at the root, so the loop ends.
    while (!lstatOf(homeSide, home)) {
        if (!homeSide.startsWith(QLatin1Char('/')) || homeSide == QLatin1String("/"))
            return std::nullopt;
        const qsizetype slash = homeSide.lastIndexOf(QLatin1Char('/'));
        homeSide = slash > 0 ? homeSide.left(slash) : QStringLiteral("/");
    }
    if (item.st_dev == home.st_dev)
        return std::nullopt;
    GUnixMountEntry* mount = g_unix_mount_for(platform::toNative(path).constData(), nullptr);
    if (!mount)
        return QString();
    const QString topdir = g_unix_mount_is_system_internal(mount)
        ? QString()
        : platform::fromNative(QByteArray(g_unix_mount_get_mount_path(mount)));
    g_unix_mount_free(mount);
    return topdir;
}

bool prepareTrashFolder(const QString& trashFolder)
{
    // The Trash folder and the folders above it that are missing.
    const QStringList parts = QDir::cleanPath(trashFolder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    // A part that exists is passed over whatever its type, so a linked parent works; a plain file
    // in the way makes the next mkdir fail.
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        struct stat st;
        if (!lstatOf(path, st) && ::mkdir(platform::toNative(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    const bool files = makeFolder(trashFolder + QStringLiteral("/files"));
    const bool info = makeFolder(trashFolder + QStringLiteral("/info"));
    return files && info;
}

QByteArray trashInfoText(const QString& originalPath, const QDateTime& deletionDate)
{
    QByteArray text("[Trash Info]\nPath=");
    // The slash is exempt from encoding, so /a/b c is written as /a/b%20c and keeps its
    // separators.
    text += platform::toNative(originalPath).toPercentEncoding("/");
    text += "\nDeletionDate=";
    text += deletionDate.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
    text += '\n';
    return text;
}

bool writeTrashInfo(const QString& trashFolder, const QString& name, const QString& originalPath,
                    const QDateTime& deletionDate)
{
    const QByteArray path = platform::toNative(infoPath(trashFolder, name));
    // O_EXCL makes creating the record a claim on the name: if one is already there, the call
    // fails and leaves it untouched.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, trashInfoText(originalPath, deletionDate));
    const bool closed = ::close(fd) == 0;
    // An error may surface only at close, so both results count. On failure the partial record is
    // removed, which frees the name again.
    if (written && closed)
        return true;
    ::unlink(path.constData());
    return false;
}

void removeTrashInfo(const QString& trashFolder, const QString& name)
{
    ::unlink(platform::toNative(infoPath(trashFolder, name)).constData());
}

} // namespace platform
