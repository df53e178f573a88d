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
    // The list's side of a measured package (updateFolderSize:size:) and
    // the folders' preview pictures come with their parts; until then a
    // package keeps its list size and a folder shows its icon.
    host.updateFolderSize = [](const QString&, quint64) {};
    host.folderPreviewImageForPath = [](const QString&) { return QImage(); };
    host.isVolumeMountPath = [](const QString&) { return false; };
    host.windowClosed = [this](QWidget* panel) { listFileInfoWindows.removeAll(panel); };
    auto* panel = new GetInfoPanel(std::move(host), window);
    panel->filePaths().clear();
    panel->filePaths() << paths;
    listFileInfoWindows.append(panel);
    panel->showWindow();
    panel->refresh();
    return true;
}

void AppController::cmdGetInfo(QObject*)
{
    FileViewController* view = fileViewController();
    if (!view || !fileViews_ || fileViews_->selectedIndex(view) == -1)
        return;
    QStringList paths;
    for (const std::shared_ptr<FileData>& item : fileViews_->selectedItems(view))
        paths << fileview::joinedPath(view->currentPath(), item->getFileName());
    openGetInfoPanel(paths);
}
