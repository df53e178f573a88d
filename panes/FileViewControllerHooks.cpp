// The hooks into the parts of the program that build on the file view: the
// pane with its tab bar and volume pop-up, the keys and the opening of items,
// type-ahead, the folder tree, the preview window, the display mode, the
// thumbnail view and the background icons and sizes. Until each is built, its hook gives the
// answer of a part that does nothing: no cursor, no cached icon, no change.
#include "panes/FileViewController.h"

void FileViewController::processingTab(bool) {}

void FileViewController::repaintProcessingTab() {}

void FileViewController::updateTabBar() {}

void FileViewController::updateVolumeBar() {}

void FileViewController::closeQuickLook() {}

std::optional<FileViewController::PaneVolume> FileViewController::selectedPaneVolume()
{
    return std::nullopt;
}

void FileViewController::updateTooltips() {}

void FileViewController::refreshTree(const QString&) {}

void FileViewController::onScroll() {}

void FileViewController::setImageBrowserMode(bool) {}

QImage FileViewController::iconForFile(const QString&)
{
    return QImage();
}

std::optional<QImage> FileViewController::cachedFileIcon(const QString&, qint64)
{
    return std::nullopt;
}

std::optional<QImage> FileViewController::cachedFolderPreview(const QString&, qint64)
{
    return std::nullopt;
}

std::optional<quint64> FileViewController::cachedPackageSize(const QString&, qint64)
{
    return std::nullopt;
}
