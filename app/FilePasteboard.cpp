/*
 * Moves file selections to and from the clipboard and prepares what a paste needs.
 * pasteJobFromList turns the pasted names into one copy record without copying anything itself;
 * the folder tests and copyNameForTarget answer questions about a target, and
 * createAliasesInFolder makes its links at once. Paths are split as text by the small helpers at
 * the top, while the folder tests ask the file system, so different spellings of a folder compare
 * equal.
 */
#include "app/FilePasteboard.h"

#include "platform/FileStatus.h"
#include "util/PathHelpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <sys/stat.h>

namespace {

// Other programs may write a folder with a trailing "/"; the item is the
// folder itself.
QString withoutTrailingSlashes(const QString& path)
{
    QString clean = path;
    // Stopping at one character keeps "/" itself from becoming empty.
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

QString lastComponent(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString folderOf(const QString& path)
{
    // "/home/docs" gives "/home". For "/docs" the slash is at 0, and left(0) would be empty, so
    // the root is returned; a name without a slash gets the root too.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Something is at the path, a dangling link included.
bool isNameTaken(const QString& path)
{
    return platform::fileStatus(path, platform::LinkMode::DoNotFollow).has_value();
}

// A path that cannot be resolved becomes an empty string, which isTargetInsideFolder checks for.
QString realPath(const QString& path) { return platform::realPath(path).value_or(QString()); }

} // namespace

bool writeFileListToClipboard(const QStringList& paths, bool cut)
{
    if (paths.isEmpty())
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setMimeData(platform::fileListMimeData(paths, cut));
    return true;
}

std::optional<PasteJob> pasteJobFromList(const platform::PastedFileList& list, const QString& targetFolder)
{
    auto action = std::make_shared<Action>();
    action->Type = ActionTypeCopy;
    for (const QString& name : list.paths) {
        const QString path = withoutTrailingSlashes(name);
        const QString itemName = lastComponent(path);
        // The path "/" has no last component and is skipped along with the vanished names.
        if (itemName.isEmpty() || !pathExists(path))
            continue;
        const QString folder = folderOf(path);
        // Tested before the append below, so the first name that is kept sets the record's
        // folders, even when earlier names were skipped.
        if (action->listItems.isEmpty()) {
            action->sourcePath = folder;
            action->targetPath = targetFolder;
        }
        // The link itself is examined, not what it points to, so size and mode are the link's own.
        // If the status fails, the item goes in with size 0 and not as a link.
        const std::optional<platform::FileStatus> status = platform::fileStatus(path, platform::LinkMode::DoNotFollow);
        const bool isSymLink = status && S_ISLNK(status->mode);
        action->listItems.append(ActionItem::initWithItem(itemName, folder, targetFolder, status ? status->size : 0,
                                                          isDirectoryPath(path), isSymLink));
    }
    if (action->listItems.isEmpty())
        return std::nullopt;
    return PasteJob{action, list.cut};
}

bool isSameFolder(const QString& first, const QString& second)
{
    const auto a = platform::fileStatus(first, platform::LinkMode::Follow);
    const auto b = platform::fileStatus(second, platform::LinkMode::Follow);
    // Inode numbers are unique only within one device, so both must match.
    return a && b && a->device == b->device && a->inode == b->inode;
}

bool isTargetInsideFolder(const QString& targetFolder, const QString& folder)
{
    const QString target = realPath(targetFolder);
    const QString real = realPath(folder);
    // If either path cannot be resolved the answer is false, which here means "not known to be
    // inside".
    if (target.isEmpty() || real.isEmpty())
        return false;
    return isPathInFolder(target, real);
}

bool isTargetInsideItem(const QString& targetFolder, const ActionItem& item)
{
    return item.isRealDir() && isTargetInsideFolder(targetFolder, item.sourcePath);
}

QString copyNameForTarget(const QString& targetPath)
{
    const QString folder = folderOf(targetPath);
    const QString name = lastComponent(targetPath);
    // The extension as the lists show it: after the last dot, when the dot
    // neither starts nor ends the name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" splits into "a.tar" and "gz" and gives "a.tar-Copy1.gz"; ".bashrc" and "notes."
    // have no extension and take the suffix at their end.
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot + 1) : QString();
    const QString prefix = folder == QLatin1String("/") ? folder : folder + QLatin1Char('/');
    // Ends at the first free name. Nothing is created to hold it, so the name is free only at the
    // moment of the test.
    for (qint64 n = 1;; ++n) {
        QString candidate = prefix + stem + QStringLiteral("-Copy%1").arg(n);
        if (hasExtension)
            candidate += QLatin1Char('.') + extension;
        if (!isNameTaken(candidate))
            return candidate;
    }
}

void createAliasesInFolder(const QStringList& paths, const QString& targetFolder)
{
    const QString prefix = targetFolder.endsWith(QLatin1Char('/')) ? targetFolder : targetFolder + QLatin1Char('/');
    for (const QString& name : paths) {
        const QString path = withoutTrailingSlashes(name);
        const QString itemName = lastComponent(path);
        if (itemName.isEmpty())
            continue;
        const QString alias = prefix + itemName;
        // An item already there is never replaced, so a link drop onto the
        // items' own folder leaves them as they are.
        if (isNameTaken(alias))
            continue;
        createAliasFile(path, alias);
    }
}
