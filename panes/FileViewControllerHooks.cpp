// The hooks into the parts of the program that build on the file view: the
// pane with its tab bar and volume pop-up, the keys and the opening of items,
// type-ahead, the folder tree and the preview window.
// Until each is built, its hook gives the answer of a part
// that does nothing: no cursor, no change.
#include "panes/FileViewController.h"

#include "panes/FileViewHost.h"

void FileViewController::processingTab(bool) {}

void FileViewController::repaintProcessingTab() {}

void FileViewController::updateTabBar() {}

void FileViewController::updateVolumeBar() {}

void FileViewController::closeQuickLook() {}

std::optional<FileViewController::PaneVolume> FileViewController::selectedPaneVolume()
{
    return std::nullopt;
}

void FileViewController::refreshTree(const QString& path) { fileViewHost()->refreshTree(path); }
