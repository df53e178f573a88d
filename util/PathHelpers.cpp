/*
 * Answers questions about paths by asking the system with native byte names, and derives folder,
 * volume, kind and free-name texts from them. Two wrappers carry most queries: statPath follows
 * links and serves the existence, folder and write tests, while lstatPath sees the link itself and
 * serves owner look-up, link resolving and the search for a free name. Swapping one for the other
 * changes the answers for links. No state is kept here, so an answer describes only the moment of
 * the call.
 */
#include "util/PathHelpers.h"

#include "util/PathComponents.h"

#include "platform/FileStatus.h"
#include "platform/MountTable.h"
#include "platform/NativeName.h"
#include "util/KindCache.h"

#include <QDir>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using pathtext::lastComponent;

QByteArray native(const QString& path)
{
    return platform::toNative(path);
}

bool statPath(const QString& path, struct stat& st)
{
    // st is filled only on success, so callers must test the result before reading it.
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0;
}

bool lstatPath(const QString& path, struct stat& st)
{
    return !path.isEmpty() && ::lstat(native(path).constData(), &st) == 0;
}

bool isWritableByUser(const QString& path)
{
    // access judges by the real user id, not the effective one, and follows links.
    return ::access(native(path).constData(), W_OK) == 0;
}

// The path less its last component, as the commands see it: "/a/b" -> "/a",
// "/a" -> "/", "a" -> "" (a relative name has no folder to check).
QString parentOf(const QString& path)
{
    QString clean = path;
    // Stopping at one character keeps "/" from becoming empty; "/a/b//" is cut to "/a/b" and then
    // gives "/a".
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return clean.left(slash);
}

// Reads a link's text into a buffer sized from lstat, growing it for links
// whose size lstat does not report (those of /proc report 0).
std::optional<QByteArray> readLinkText(const QByteArray& path, off_t reportedSize)
{
    // The extra byte lets a link of exactly the reported size pass the length test below at the
    // first try.
    std::vector<char> buffer(size_t(reportedSize > 0 ? reportedSize : 255) + 1);
    for (;;) {
        const ssize_t length = ::readlink(path.constData(), buffer.data(), buffer.size());
        if (length < 0)
            return std::nullopt;
        // readlink cuts long text silently and adds no terminator, so a full buffer may hold only
        // part of it. Only a shorter count proves the text whole; a reported size of 0 starts with
        // 256 bytes, then 512, and so on.
        if (size_t(length) < buffer.size())
            return QByteArray(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

bool pathExists(const QString& path)
{
    struct stat st;
    return statPath(path, st);
}

bool isFilePath(const QString& path)
{
    struct stat st;
    return statPath(path, st) && !S_ISDIR(st.st_mode);
}

bool isDirectoryPath(const QString& path)
{
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool isWritableLocation(const QString& path)
{
    const QString parent = parentOf(path);
    // A bare name such as "a" has an empty parent and is therefore refused, even if the current
    // folder is writable.
    if (parent.isEmpty() || !isDirectoryPath(parent) || !isWritableByUser(parent))
        return false;
    struct stat st;
    if (statPath(path, st) && !S_ISDIR(st.st_mode))
        return isWritableByUser(path);
    return true;
}

bool canOverwriteFile(const QString& path)
{
    struct stat st;
    // A failed stat counts as nothing to overwrite, which includes a dangling link; the parent
    // folder is not checked here.
    if (!statPath(path, st) || S_ISDIR(st.st_mode))
        return true;
    return isWritableByUser(path);
}

bool isPathInFolder(const QString& path, const QString& folder)
{
    if (path == folder)
        return true;
    // A folder written with a trailing "/" (above all "/" itself) already
    // ends at a boundary: everything below "/" lies in "/".
    if (folder.endsWith(QLatin1Char('/')))
        return path.startsWith(folder);
    // The size test guards the at() call, and the slash test keeps siblings apart: "/a/bc" starts
    // with "/a/b", but its character at index 4 is "c".
    return path.size() > folder.size() && path.startsWith(folder)
        && path.at(folder.size()) == QLatin1Char('/');
}

bool isAppleDoubleDSStore(const QString& path)
{
    return lastComponent(path) == QLatin1String("._.DS_Store");
}

bool isAppleDoubleDSStoreCPath(const char* path)
{
    if (!path)
        return false;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    return std::strcmp(name, "._.DS_Store") == 0;
}

std::optional<QString> directoryPathResolvingLink(const QString& path)
{
    struct stat st;
    if (!lstatPath(path, st))
        return std::nullopt;
    QString candidate = path;
    // Only one link is read here. If its target is a link too, the stat in isDirectoryPath follows
    // the rest, and the returned path is still that first target. A link that cannot be read
    // leaves the path itself to be tested.
    if (S_ISLNK(st.st_mode)) {
        const std::optional<QByteArray> text = readLinkText(native(path), st.st_size);
        if (text && !text->isEmpty()) {
            candidate = platform::fromNative(*text);
            // Relative link text counts from the link's folder: "/a/b/link" holding "../c" becomes
            // "/a/b/../c", cleaned to "/a/c".
            if (!candidate.startsWith(QLatin1Char('/'))) {
                const QString folder = parentOf(path);
                candidate = QDir::cleanPath((folder.isEmpty() ? QStringLiteral(".") : folder)
                                            + QLatin1Char('/') + candidate);
            }
        }
    }
    if (isDirectoryPath(candidate))
        return candidate;
    return std::nullopt;
}

quint32 fileOwnerID(const QString& path)
{
    struct stat st;
    // 0 is also root's id, so callers cannot tell a failure from a file owned by root.
    return lstatPath(path, st) ? quint32(st.st_uid) : 0;
}

std::optional<QString> volumeNameOfPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // The volume of a link is that of its target, as the file system sees it.
    QString resolved = platform::realPath(path).value_or(QString());
    // A path that cannot be resolved, such as one not yet created, is matched to a mount by its
    // cleaned text.
    if (resolved.isEmpty())
        resolved = QDir::cleanPath(path);
    const platform::MountEntry entry = platform::mountEntryForPath(resolved);
    if (entry.mountPoint.isEmpty())
        return std::nullopt;
    // The root needs its own case because lastComponent of "/" is empty.
    if (entry.mountPoint == QLatin1String("/")) {
        const QString label = platform::volumeLabel(entry);
        return label.isEmpty() ? QStringLiteral("/") : label;
    }
    return lastComponent(entry.mountPoint);
}

QString kindStringOfName(const QString& fileName, quint64 mode)
{
    // The mask drops the permission bits. Regular files, and a mode of 0, reach the default and
    // are judged by name.
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return kindTextForMimeName(QStringLiteral("inode/directory"));
    case S_IFCHR:
        return kindTextForMimeName(QStringLiteral("inode/chardevice"));
    case S_IFBLK:
        return kindTextForMimeName(QStringLiteral("inode/blockdevice"));
    case S_IFIFO:
        return kindTextForMimeName(QStringLiteral("inode/fifo"));
    case S_IFSOCK:
        return kindTextForMimeName(QStringLiteral("inode/socket"));
    default:
        return kindTextForFileName(fileName);
    }
}

QString kindStringOfPath(const QString& path)
{
    if (path.isEmpty())
        return QString(QLatin1String(""));
    QString expanded = path;
    // Only the user's own "~" is expanded: "~/x" becomes the home folder plus "/x", while "~name"
    // stays as written.
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded = homeDirectory() + expanded.mid(1);
    struct stat st;
    const quint64 mode = statPath(expanded, st) ? quint64(st.st_mode) : 0;
    return kindStringOfName(lastComponent(expanded), mode);
}

QString uniqueFilePath(const QString& path)
{
    // A name taken by a symbolic link, dangling or not, is not free: writing
    // there would follow the link to somewhere else.
    struct stat st;
    if (!lstatPath(path, st))
        return path;
    const QString parent = parentOf(path);
    const QString name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at the start or end marks no extension, so ".profile" gives ".profile-1" and "a."
    // gives "a.-1".
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot + 1) : QString();
    // A relative path keeps its candidates relative, and the root adds no second slash.
    const QString folder = parent.isEmpty() ? QString()
        : parent == QLatin1String("/")     ? parent
                                            : parent + QLatin1Char('/');
    for (qint64 n = 1;; ++n) {
        QString candidate = folder + stem + QLatin1Char('-') + QString::number(n);
        if (hasExtension)
            candidate += QLatin1Char('.') + extension;
        // lstat is used here as well, so a candidate held by a dangling link is skipped.
        if (!lstatPath(candidate, st))
            return candidate;
    }
}

QString homeDirectory()
{
    // $HOME's own bytes: a home folder's name need not be UTF-8 either.
    const QByteArray home = qgetenv("HOME");
    // An unset, empty or relative HOME is passed over in favour of Qt's own answer.
    if (home.startsWith('/'))
        return platform::fromNative(home);
    return QDir::homePath();
}

QString readableHomeDirectory()
{
    return homeDirectory();
}

bool createAliasFile(const QString& targetPath, const QString& aliasPath)
{
    if (targetPath.isEmpty() || aliasPath.isEmpty())
        return false;
    // The target text is stored as given and need not exist; a relative one is later read from the
    // alias's folder. An existing aliasPath makes the call fail rather than be replaced.
    return ::symlink(native(targetPath).constData(), native(aliasPath).constData()) == 0;
}
