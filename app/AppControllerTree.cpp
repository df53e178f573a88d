// The folder tree from the shell's side: made with the panes and shown
// between them, its synchronisation, theme and re-reads, and the commands it
// carries out while it has the keyboard focus.
#include "app/AppController.h"

#include "app/MainWindow.h"
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "panes/TreePaneController.h"
#include "panes/TreeView.h"
#include "util/SystemHelpers.h"

#include <QSplitter>

class AppController::TreeHostBridge : public TreePaneHost {
public:
    explicit TreeHostBridge(AppController* controller) : controller_(controller) {}
    QWidget* firstResponder() const override { return controller_->firstResponder(controller_->window); }
    FileViewController* lastFileView() const override { return controller_->lastFileView; }
    FileViewController* fileViewController() const override { return controller_->fileViewController(); }
    FileViewController* anotherFileViewController(FileViewController* view) const override
    {
        return controller_->anotherFileViewController(view);
    }
    std::optional<QString> makeDir(const QString& folder) override { return controller_->makeDir(folder); }
    std::optional<QString> renameItem(const QString& name, const QString& folder) override
    {
        return controller_->renameItem(name, folder);
    }
    void updateTabViewPath(const QString& path) override { controller_->updateTabViewPath(path); }
    bool pasteFrom(const QMimeData* data, const QString& target) override
    {
        return controller_->pasteFrom(data, target);
    }

private:
    AppController* controller_;
};

void AppController::createTreePane()
{
    if (treePane)
        return;
    treeHost_ = std::make_shared<TreeHostBridge>(this);
    treePane = std::make_shared<TreePaneContoller>(treeHost_.get());
    treeView = treePane->treeView();
    // Between the two panes; shown from the start when the settings say so.
    // Showing and hiding it later is the layout command's.
    splitView->insertWidget(qMin(1, splitView->count()), treeView);
    treeView->setVisible(!isSandboxed() && appSettings->isShowingTree());
}

void AppController::initSync()
{
    if (treePane)
        treePane->initSync();
}

void AppController::reloadTreeConfig()
{
    if (treePane)
        treePane->reloadConfigAll();
}

void AppController::refreshTreeFolder(const QString& folder)
{
    if (treePane && appSettings->isShowingTree())
        treePane->refresh(folder);
}

bool AppController::treeTakesCommand(const QString& action) const
{
    return treePane && treeView && firstResponder(window) == treeView && TreePaneContoller::handlesCommand(action);
}
