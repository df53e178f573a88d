#include "app/ItemCommands.h"

#include "jobs/CopyRoutines.h"
#include "panes/FileViewControllerEntries.h"
#include "platform/FileOps.h"
#include "platform/NativeName.h"
#include "util/PathComponents.h"
#include "util/PathHelpers.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using platform::FileInfo;
using platform::FollowLinks;
using platform::fileOps;
using platform::toNative;

namespace items {

namespace {

// More numbered names than any folder holds; the search ends there.
constexpr int kMaxAsideNumber = 100000;

std::optional<FileInfo> statusOf(const QByteArray& path)
{
    FileInfo info;
    if (fileOps().status(path, info, FollowLinks::No) != 0)
        return std::nullopt;
    return info;
}

// "report.txt" -> "report-3.txt", as uniqueFilePath numbers its names.
QByteArray numberedPath(const QString& folder, const QString& name, int number)
{
    QString base;
    QString ext;
    fileview::splitExtension(name, base, ext);
    QString numbered = base + QLatin1Char('-') + QString::number(number);
    if (!ext.isNull())
        numbered += QLatin1Char('.') + ext;
    return toNative(pathtext::joinPath(folder, numbered));
}

// The item at folder/name to the first free numbered name beside it. A name
// taken in the meantime only moves the search on.
std::optional<QByteArray> moveAside(const QString& folder, const QString& name)
{
    const QByteArray path = toNative(pathtext::joinPath(folder, name));
    for (int number = 1; number <= kMaxAsideNumber; ++number) {
        const QByteArray aside = numberedPath(folder, name, number);
        const int error = fileOps().renameNoReplace(path, aside);
        if (error == 0)
            return aside;
        if (error != EEXIST && error != ENOTEMPTY)
            return std::nullopt;
    }
    return std::nullopt;
}

// The folder's listing shows the item under exactly this name.
bool listedUnder(const QString& folder, const QString& name, const FileInfo& item)
{
    QList<QByteArray> names;
    if (fileOps().listDirectory(toNative(folder), names) != 0 || !names.contains(toNative(name)))
        return false;
    const std::optional<FileInfo> now = statusOf(toNative(pathtext::joinPath(folder, name)));
    return now && now->sameFileAs(item);
}

} // namespace

bool isAcceptableName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString refusedNameMessage()
{
    return QCoreApplication::translate("AppController", "A name cannot contain '/' and cannot be '.' or '..'.");
}

qsizetype lengthWithoutExtension(const QString& name)
{
    QString base;
    QString ext;
    fileview::splitExtension(name, base, ext);
    return base.size();
}

QString nameFromTypedText(const QString& typed, const QString& oldName)
{
    QString base;
    QString ext;
    fileview::splitExtension(typed, base, ext);
    if (ext != QLatin1String("*"))
        return typed;
    QString oldBase;
    QString oldExt;
    fileview::splitExtension(oldName, oldBase, oldExt);
    return oldExt.isNull() ? base : base + QLatin1Char('.') + oldExt;
}

QString documentName(const QString& typed)
{
    QString base;
    QString ext;
    fileview::splitExtension(typed, base, ext);
    if (!ext.isNull())
        return typed;
    // "memo." has an empty extension: it gets the text one after its dot.
    return typed.endsWith(QLatin1Char('.')) ? typed + QLatin1String("txt") : typed + QLatin1String(".txt");
}

RenameOutcome renameItem(const QString& folder, const QString& oldName, const QString& newName,
                         const RenameQuestions& questions)
{
    const RenameOutcome failed{std::nullopt, RenameError::Failed};
    if (!isAcceptableName(newName) || !isAcceptableName(oldName))
        return {std::nullopt, RenameError::RefusedName};

    const bool caseOnly = newName != oldName && newName.compare(oldName, Qt::CaseInsensitive) == 0;
    const QString oldPath = pathtext::joinPath(folder, oldName);
    const QString newPath = pathtext::joinPath(folder, newName);
    const QByteArray nativeOld = toNative(oldPath);
    const QByteArray nativeNew = toNative(newPath);
    const std::optional<FileInfo> item = statusOf(nativeOld);
    if (!item)
        return failed;

    // Something at the new name, the item itself included (the same name
    // typed again, or a case change where case does not count).
    std::optional<QByteArray> aside;
    if (const std::optional<FileInfo> existing = statusOf(nativeNew)) {
        if (existing->isDirectory() != item->isDirectory())
            return failed;
        if (!questions.confirmReplace || !questions.confirmReplace())
            return {};
        aside = moveAside(folder, newName);
        if (!aside)
            return failed;
    }

    if (isWritableLocation(newPath)) {
        if (fileOps().renameNoReplace(nativeOld, nativeNew) == 0) {
            if (aside)
                removePathRecursively(*aside);
            return {newName, RenameError::None};
        }
        // Back under its name; a name taken meanwhile keeps the item aside
        // rather than replacing anything.
        if (aside)
            fileOps().renameNoReplace(*aside, nativeNew);
        if (caseOnly && listedUnder(folder, newName, *item))
            return {newName, RenameError::None};
        return failed;
    }

    if (aside) {
        fileOps().renameNoReplace(*aside, nativeNew);
        return failed;
    }
    // The tool skips a taken name and still ends with status 0: only the
    // item under its new name counts.
    if (questions.privilegedMove && questions.privilegedMove(oldPath, newPath)) {
        const std::optional<FileInfo> moved = statusOf(nativeNew);
        if (moved && moved->sameFileAs(*item))
            return {newName, RenameError::None};
    }
    return failed;
}

MakeFolderOutcome makeFolder(const QString& folder, const QString& name,
                             const std::function<bool(const QString& path)>& privilegedMakeDir)
{
    if (!isAcceptableName(name))
        return MakeFolderOutcome::RefusedName;
    const QString path = pathtext::joinPath(folder, name);
    if (isWritableLocation(path))
        return fileOps().makeDirectory(toNative(path), 0755) == 0 ? MakeFolderOutcome::Made
                                                                   : MakeFolderOutcome::Failed;
    return privilegedMakeDir && privilegedMakeDir(path) ? MakeFolderOutcome::Made : MakeFolderOutcome::NotMade;
}

bool createEmptyDocument(const QString& path)
{
    int fd = -1;
    do {
        fd = ::open(toNative(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    return ::close(fd) == 0 || errno == EINTR;
}

} // namespace items
