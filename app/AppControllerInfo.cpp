// The information windows from the shell's side: a new window for a list of
// paths, and what the windows ask of the shell.
#include "app/AppController.h"

#include "app/MainWindow.h"
#include "dialogs/GetInfoPanel.h"
#include "panes/FileViewController.h"
#include "panes/FileViewControllerPaths.h"

bool AppController::openGetInfoPanel(const QStringList& paths)
{
    if (paths.isEmpty())
        return false;
    GetInfoPanelHost host;
    host.updateFolderSize = [this](const QString& path, quint64 size) { updateFolderSize(path, size); };
    host.folderPreviewImageForPath = &FileViewController::folderPreviewImageForPath;
    host.isVolumeMountPath = &FileViewController::isVolumeMountPath;
    host.windowClosed = [this](QWidget* panel) { listFileInfoWindows.removeAll(panel); };
    auto* panel = new GetInfoPanel(std::move(host), window);
    panel->filePaths().clear();
    panel->filePaths() << paths;
    listFileInfoWindows.append(panel);
    panel->showWindow();
    panel->refresh();
    return true;
}
