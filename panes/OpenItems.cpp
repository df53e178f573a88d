/*
 * Decides what opening an item should do and hands paths to the desktop. The decision is only
 * returned, as a kind with a path or name, and carrying it out is left to the caller. Links are
 * resolved before the checks, so the target's type and extension count, not the link's.
 */
#include "panes/OpenItems.h"

#include "model/Settings.h"
#include "panes/FileViewControllerEntries.h"
#include "panes/FileViewControllerPaths.h"
#include "platform/FileStatus.h"
#include "platform/LaunchApp.h"
#include "platform/OpenUrl.h"
#include "util/PathHelpers.h"

#include <QStringList>

std::optional<QString> resolvedPath(const QString& path)
{
    // A relative or empty path gives no value, and realPath isn't asked.
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return platform::realPath(path);
}

QString pathExtension(const QString& path)
{
    QString base;
    QString ext;
    fileview::splitExtension(fileview::lastPathComponent(path), base, ext);
    return ext.isNull() ? QString(QLatin1String("")) : ext;
}

bool isFilePackageAtPath(const QString& path)
{
    // The name is tested first, so the directory check runs only for names that qualify.
    return fileview::isPackageName(fileview::lastPathComponent(path)) && isDirectoryPath(path);
}

bool isPreviewOpenType(const QString& path, const QString& types)
{
    // Only the extension is lowercased, so types must be in lower case: a.JPG gives jpg, which
    // matches in "jpg;png".
    const QString ext = pathExtension(path).toLower();
    const QStringList pieces = types.split(QLatin1Char(';'));
    return pieces.contains(ext);
}

bool isPreviewOpenType(const QString& path)
{
    return isPreviewOpenType(path, appSettings->previewOpenTypes());
}

bool openWithWorkspace(const QString& path, QString* error)
{
    if (error)
        error->clear();
    // A file that yields an application id is started as that application, with no files to open.
    if (isFilePath(path))
        if (const std::optional<QString> id = platform::applicationIdForPath(path))
            return platform::openFilesWithApplication({}, *id);
    return platform::openWithDefaultApplication(path, error);
}

OpenDecision decideOpen(const FileData* item, const QString& currentPath, bool isQuickLookVisible,
                        const QString& previewOpenTypes, PreviewWindow preview)
{
    using Kind = OpenDecision::Kind;
    if (!item)
        return {};
    if (item->isUpDirectory())
        return {Kind::GoUp, QString()};
    const QString path = fileview::joinedPath(currentPath, item->getFileName());
    // A path that can't be resolved is checked as it stands.
    const QString resolved = resolvedPath(path).value_or(path);
    if (isDirectoryPath(resolved)) {
        // A package is a directory as well, so it has to be picked out before the folder case.
        if (isFilePackageAtPath(resolved))
            return {Kind::OpenPackage, resolved};
        // Carries the item's own name, not the resolved path, so a linked folder is entered under
        // the link's name.
        return {Kind::EnterFolder, item->getFileName()};
    }
    if (isFilePath(resolved)) {
        if (preview == PreviewWindow::Exists && isPreviewOpenType(resolved, previewOpenTypes) && !isQuickLookVisible)
            return {Kind::ShowPreview, resolved};
        return {Kind::OpenFile, resolved};
    }
    // Neither a directory nor a file, such as an item that has vanished since it was listed.
    return {};
}
