// Opening the items of a file view: the everyday open of Return, Enter and
// double-clicks, the open by the desktop, entering packages, opening the
// selection with a named application, and the zoom that marks what opened.
//
// A missing cursor, an item that vanished or a link that leads nowhere ends
// an open quietly, and an application's own start is not awaited; when the
// desktop refuses to launch anything for a file, the user is told why.
#include "panes/FileViewController.h"

#include "model/Settings.h"
#include "panes/FileListView.h"
#include "panes/FileViewControllerPaths.h"
#include "panes/FileViewHost.h"
#include "panes/OpenAnimation.h"
#include "panes/OpenItems.h"
#include "platform/LaunchApp.h"
#include "platform/OpenUrl.h"
#include "util/MessageBox.h"
#include "util/PathHelpers.h"

#include <QCoreApplication>
#include <QHeaderView>

namespace {

// The zoom plays for at most this many items of one open.
constexpr int kMaxZoomsPerOpen = 10;
// In the list the zoom starts from the icon column's width.
constexpr int kListZoomWidth = 36;
// In thumbnail mode the zoom picture is made at this size, and its frame is
// the item's frame inset on every side and raised.
constexpr int kThumbnailZoomSize = 64;
constexpr int kThumbnailZoomInset = 8;
constexpr int kThumbnailZoomRaise = 32;

} // namespace

void FileViewController::openCurrentFileOnlyOne()
{
    const qint64 cursor = selectedIndex();
    const std::shared_ptr<FileData> item = selectedItem();
    // Until the program has its preview window, every file goes to its
    // application at once.
    const PreviewWindow preview = fileViewHost()->isCommandAvailable(QStringLiteral("cmdView:")) ? PreviewWindow::Exists
                                                                                                : PreviewWindow::Missing;
    const OpenDecision open = decideOpen(item.get(), currentPath(), fileViewHost()->isQuickLookVisible(),
                                         appSettings->previewOpenTypes(), preview);
    switch (open.kind) {
    case OpenDecision::Kind::Nothing:
        return;
    case OpenDecision::Kind::GoUp:
        chDir(QStringLiteral(".."));
        return;
    case OpenDecision::Kind::EnterFolder:
        chDir(open.path);
        return;
    case OpenDecision::Kind::OpenPackage:
        doubleClickAnimationEffect(cursor);
        workspaceOpenFile(open.path);
        return;
    case OpenDecision::Kind::ShowPreview:
        doubleClickAnimationEffect(cursor);
        fileViewHost()->performCommand(QStringLiteral("cmdView:"), this);
        return;
    case OpenDecision::Kind::OpenFile:
        doubleClickAnimationEffect(cursor);
        workspaceOpenFile(open.path);
        closeQuickLook();
        return;
    }
}

void FileViewController::openCurrentFileInSystem()
{
    const qint64 cursor = selectedIndex();
    const std::shared_ptr<FileData> item = selectedItem();
    if (!item)
        return;
    if (item->isDirNotPackage()) {
        chDir(item->getFileName());
        return;
    }
    doubleClickAnimationEffect(cursor);
    workspaceOpenFile(fileview::joinedPath(currentPath(), item->getFileName()));
    closeQuickLook();
}

void FileViewController::showPackageContents()
{
    const std::shared_ptr<FileData> item = selectedItem();
    if (item && item->isPackage())
        chDir(item->getFileName());
}

void FileViewController::openCurrentFileWithApp(const QString& applicationName)
{
    const std::vector<qint64> rows = selectedItemIndexes();
    if (rows.empty())
        return;
    const QString folder = currentPath();
    QStringList paths;
    for (const qint64 row : rows) {
        const QString path = fileview::joinedPath(folder, listFiles()[size_t(row)]->getFileName());
        const QString resolved = resolvedPath(path).value_or(path);
        if (!pathExists(resolved))
            continue;
        paths << resolved;
        if (paths.size() <= kMaxZoomsPerOpen)
            doubleClickAnimationEffect(row);
    }
    if (paths.isEmpty())
        return;
    workspaceOpenFiles(paths, bundleIdentifierForApplicationName(applicationName));
}

std::optional<QString> FileViewController::bundleIdentifierForApplicationName(const QString& applicationName)
{
    const std::optional<QString> path = platform::applicationPathForName(applicationName);
    if (!path)
        return std::nullopt;
    return platform::applicationIdForPath(*path);
}

// --- The zoom -------------------------------------------------------------------------------

QRect FileViewController::rectOfRow(qint64 row)
{
    if (isThumbnialView())
        return thumbnailItemFrame(row);
    if (!fileView_ || row < 0 || row >= qint64(listFiles().size()))
        return QRect();
    // The whole row, whatever order the columns are in, in the coordinates
    // of the area that shows the rows.
    const QHeaderView* header = fileView_->horizontalHeader();
    const int top = fileView_->rowViewportPosition(int(row));
    const int height = fileView_->rowHeight(int(row));
    const int left = header->sectionViewportPosition(header->logicalIndex(0));
    return QRect(left, top, header->length(), height);
}

void FileViewController::doubleClickAnimationEffect(qint64 row)
{
    if (row < 0 || row >= qint64(listFiles().size()))
        return;
    const std::shared_ptr<FileData> item = listFiles()[size_t(row)];
    QRect frame = rectOfRow(row);
    if (isThumbnialView()) {
        // Made once per item and kept on it for the next open.
        if (item->imageTemp().isNull())
            item->setImageTemp(imageWithPath(item->getFullPath(), QSize(kThumbnailZoomSize, kThumbnailZoomSize)));
        frame = frame.adjusted(kThumbnailZoomInset, kThumbnailZoomInset, -kThumbnailZoomInset, -kThumbnailZoomInset)
                    .translated(0, -kThumbnailZoomRaise);
        doubleClickAnimationEffectInternal(item->imageTemp(), frame);
        return;
    }
    frame.setWidth(kListZoomWidth);
    doubleClickAnimationEffectInternal(item->Icon(), frame);
}

void FileViewController::doubleClickAnimationEffectInternal(const QImage& picture, const QRect& rect)
{
    if (picture.isNull())
        return;
    if (isThumbnialView())
        playZoomAnimation(thumbnailView(), picture, rect, ZoomGrowth::Double);
    else if (fileView_)
        playZoomAnimation(fileView_->viewport(), picture, rect, ZoomGrowth::ThreeTimes);
}

// --- Double-clicks ----------------------------------------------------------------------------

void FileViewController::doubleClickInTable()
{
    // A double-click on the column headers never reaches the rows' area, so
    // it neither opens nor pops anything.
    if (!fileView_)
        return;
    if (fileView_->clickedRow() == -1) {
        if (fileViewHost()->isCommandAvailable(QStringLiteral("cmdQuickBookmark:")))
            fileViewHost()->performCommand(QStringLiteral("cmdQuickBookmark:"), this);
        return;
    }
    openCurrentFileOnlyOne();
}

void FileViewController::imageBrowserCellWasDoubleClickedAtIndex(qint64 index)
{
    if (index != -1)
        openCurrentFileOnlyOne();
}

// --- Hooks of the later parts and the desktop ---------------------------------------------------

void FileViewController::workspaceOpenFile(const QString& path)
{
    QString error;
    if (!openWithWorkspace(path, &error) && !error.isEmpty())
        runMessageBox(MsgBoxIconError, QCoreApplication::translate("FileView", "ERROR"), error, MsgBoxTypeOK, 1);
}

void FileViewController::workspaceOpenFiles(const QStringList& paths, const std::optional<QString>& applicationId)
{
    if (applicationId && platform::openFilesWithApplication(paths, *applicationId))
        return;
    // Without the named application the desktop chooses, file by file.
    for (const QString& path : paths)
        platform::openWithDefaultApplication(path);
}
