// Starting file work: the copy, move, delete and trash commands, cut, copy and
// paste through the file pasteboard, paste as aliases, emptying the Trash,
// and the job list the panels join while they run.
#include "app/AppController.h"

#include "app/DialogImage.h"
#include "app/FilePasteboard.h"
#include "app/MainWindow.h"
#include "jobs/ActionPanel.h"
#include "jobs/CopyPanel.h"
#include "jobs/CopyProgPanel.h"
#include "jobs/DeleteProgPanel.h"
#include "jobs/JobShell.h"
#include "panes/FileViewController.h"
#include "panes/FileViewHost.h"
#include "panes/FolderWatcher.h"
#include "panes/PreviewPanelWindow.h"
#include "platform/Trash.h"
#include "util/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLineEdit>
#include <QThread>
#include <QWindow>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("AppController", text); }

constexpr int questionImageSide = 128;

// The only button is OK, so the answer is dropped; the caller must still return by itself to stop
// the job.
void refuseTarget(const QString& text) { runMessageBox(MsgBoxIconWarning, tr("ERROR"), text, MsgBoxTypeOK, 1); }

QString joinPath(const QString& folder, const QString& name)
{
    // The root folder already ends in a slash: "/" and "etc" give "/etc", while "/home" and "a"
    // give "/home/a".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Cuts the path at its last slash, so "/a/b" gives "/a". A slash at position 0, as in "/a", or no
// slash at all gives "/", never an empty folder.
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// From here the panel owns the job and leaves the job list when it closes.
void startJobPanel(ActionPanel* panel, const ActionPtr& action)
{
    panel->showAttached();
    panel->setAction(action);
    panel->doWork();
}

} // namespace

// Passes the calls of the job code on to the controller. It keeps a bare pointer, so it must not
// be called once the controller is gone; uninstallJobHosts withdraws it.
class AppController::JobShellBridge : public JobShell {
public:
    explicit JobShellBridge(AppController* controller) : controller_(controller) {}
    void updateTabViewPath(const QString& folder) override { controller_->updateTabViewPath(folder); }
    // The leading :: picks the free function. Without it the name would find this override and
    // call itself without end.
    void refreshViewsMonitoringPath(const QString& folder) override { ::refreshViewsMonitoringPath(folder); }
    void refreshTreeFolder(const QString& folder) override { controller_->refreshTreeFolder(folder); }
    void openPathAtAnotherPane(const QString& folder) override { controller_->openPathAtAnotherPane(folder); }
    void changeFileJobAniImage() override { controller_->cmdChangeFileJobAniImage(nullptr); }

private:
    AppController* controller_;
};

// The same kind of bridge for the file views: their requests end in the controller's own commands,
// so a view needs no knowledge of AppController. It too relies on the controller outliving its
// use.
class AppController::FileViewHostBridge : public FileViewHost {
public:
    explicit FileViewHostBridge(AppController* controller) : controller_(controller) {}
    void focusAnotherPane(FileViewController* view) override { controller_->focusAnotherPane(view); }
    void performCommand(const QString& action, FileViewController* sender) override
    {
        controller_->performCommand(action, sender);
    }
    void doFileWork(int jobType) override { controller_->doFileWork(jobType); }
    bool isCommandAvailable(const QString& action) const override
    {
        return AppController::isCommandAvailable(action);
    }
    void showQuickLookSelectedItem(bool show) override { controller_->showQuickLookSelectedItem(show); }
    bool pasteFrom(const QMimeData* data, const QString& target) override
    {
        return controller_->pasteFrom(data, target);
    }
    bool pasteLinkFrom(const QMimeData* data, const QString& target) override
    {
        return controller_->pasteLinkFrom(data, target);
    }
    QMenu* menuPopup() const override { return controller_->menuPopup(); }
    bool isQuickLookVisible() const override { return controller_->isQuickLookVisible(); }
    void closePreviewPanel() override
    {
        if (controller_->previewPanel && controller_->previewPanel->isVisible())
            controller_->previewPanel->close();
    }
    void refreshTree(const QString& path) override { controller_->refreshTreeFolder(path); }
    void selectNextTab(FileViewController* view, bool backwards) override
    {
        // The pane is found by the view it currently shows. A null view, or one that is current in
        // neither pane, changes no tab.
        for (PaneAccess* pane : {controller_->leftPane.get(), controller_->rightPane.get()})
            if (pane && view && pane->fileViewController() == view)
                pane->selectNextTab(backwards);
    }

private:
    AppController* controller_;
};

void AppController::installJobHosts()
{
    // The controller's shared pointers own both bridges, while the setters get bare pointers. The
    // members must therefore stay filled until uninstallJobHosts has run.
    jobShell_ = std::make_shared<JobShellBridge>(this);
    setJobShell(jobShell_.get());
    fileViewHost_ = std::make_shared<FileViewHostBridge>(this);
    setFileViewHost(fileViewHost_.get());
}

void AppController::uninstallJobHosts()
{
    // Only this controller's own bridge is withdrawn; if another shell has been set in the
    // meantime, it stays in place. The view host below follows the same rule.
    if (&jobShell() == jobShell_.get())
        setJobShell(nullptr);
    if (fileViewHost() == fileViewHost_.get())
        setFileViewHost(nullptr);
}

// Builds one Action from the active view's selection, has the user confirm it, and hands it to
// runAction. Each early return leaves the files as they were, because no job exists before that
// last call.
void AppController::doFileWork(int jobType)
{
    // The range test needs the four action types to stay contiguous, with copy the lowest and
    // trash the highest.
    if (jobType < ActionTypeCopy || jobType > ActionTypeTrash)
        return;
    FileViewController* active = nullptr;
    FileViewController* another = nullptr;
    if (!PanelHelper(&active, &another, nullptr) || !fileViews_)
        return;
    // Folder size calculation is halted in both views before the selection is read and a dialog
    // opens. The second view may be missing, the active one may not.
    active->stopCalcSubDir();
    if (another)
        another->stopCalcSubDir();

    const std::vector<std::shared_ptr<FileData>> selection = fileViews_->selectedItems(active);
    if (selection.empty())
        return;
    auto action = std::make_shared<Action>();
    action->Type = jobType;
    action->sourcePath = active->currentPath();
    // Without a second view the target is empty, and the copy dialog then opens with an empty
    // target field.
    action->targetPath = another ? another->currentPath() : QString();
    for (const std::shared_ptr<FileData>& item : selection) {
        // A volume row is a folder too: copied as a file it could only fail.
        action->listItems.append(ActionItem::initWithItem(item->getFileName(), action->sourcePath,
                                                          action->targetPath, item->Size(), item->isDirectory(),
                                                          item->SymLink()));
    }

    if (jobType == ActionTypeCopy || jobType == ActionTypeMove) {
        CopyPanel dialog(jobType == ActionTypeMove, mainWindow);
        dialog.setAction(action);
        dialog.txtTarget()->setText(action->targetPath);
        if (dialog.exec() != 1)
            return;
        // The checks come after the dialog, so they judge the target the action holds once the
        // user has agreed.
        if (isSameFolder(action->sourcePath, action->targetPath)) {
            refuseTarget(tr("Cannot Copy/Move to Same Directory"));
            return;
        }
        // One bad item refuses the whole job: copying the folder /a/b to /a/b/c would put it
        // inside itself, so its siblings are not copied either.
        for (const ActionItem& item : action->listItems)
            if (isTargetInsideItem(action->targetPath, item)) {
                refuseTarget(tr("Cannot Copy/Move to Sub Directory"));
                return;
            }
    } else {
        // Copy and move are handled above and the range test removed everything else, so what is
        // not trash here is an immediate delete.
        const bool trash = jobType == ActionTypeTrash;
        const QImage image =
            dialogImage(trash ? QStringLiteral("recycle-bin") : QStringLiteral("shredder"), questionImageSide);
        const QString title = trash ? tr("TRASH") : tr("DELETE");
        const QString question = trash ? tr("Do you want to remove selected items to Trash ?")
                                       : tr("Do you really want to delete selected items immediately ?");
        // Only the answer 1 goes on; any other result counts as a refusal.
        if (runMessageBoxWithImage(image, title, question, MsgBoxTypeYesNo, 0) != 1)
            return;
    }
    runAction(action);
}

// Chooses the panel by type: delete and trash share one, with a flag to tell them apart, and every
// other type goes to the copy panel, with a flag for move.
bool AppController::runAction(const ActionPtr& action)
{
    const qint64 type = action->Type;
    ActionPanel* panel = nullptr;
    if (type == ActionTypeDelete || type == ActionTypeTrash)
        panel = new DeleteProgPanel(type == ActionTypeTrash, mainWindow);
    else
        panel = new CopyProgPanel(type == ActionTypeMove, mainWindow);
    startJobPanel(panel, action);
    // Says that the panel was started, not that the work succeeded; failures do not come back
    // through this value.
    return true;
}

// Joins each selected name to the view's folder, so the clipboard holds full paths and stays
// usable after the view moves elsewhere. The cut flag travels with the list and decides later
// whether a paste moves or copies.
bool AppController::copyFilesToPasteboard(bool cut)
{
    FileViewController* active = nullptr;
    if (!PanelHelper(&active, nullptr, nullptr) || !fileViews_)
        return false;
    const QString folder = active->currentPath();
    QStringList paths;
    for (const std::shared_ptr<FileData>& item : fileViews_->selectedItems(active))
        paths.append(joinPath(folder, item->getFileName()));
    return writeFileListToClipboard(paths, cut);
}

void AppController::copy(QObject*) { copyFilesToPasteboard(false); }

void AppController::cut(QObject*) { copyFilesToPasteboard(true); }

void AppController::paste(QObject*)
{
    FileViewController* active = nullptr;
    if (!PanelHelper(&active, nullptr, nullptr))
        return;
    pasteFrom(QGuiApplication::clipboard()->mimeData(), active->currentPath());
}

// Serves the paste command as well as the views, which come in through FileViewHostBridge with
// data of their own. It returns false when the data holds no usable file list, a target is refused
// or the user declines.
bool AppController::pasteFrom(const QMimeData* pasteboard, const QString& target)
{
    const std::optional<platform::PastedFileList> list = platform::fileListFromMimeData(pasteboard);
    if (!list)
        return false;
    // Compares the pointers to tell the clipboard from data handed in by a view; only the
    // clipboard may be emptied after a cut.
    const bool fromClipboard = pasteboard == QGuiApplication::clipboard()->mimeData();
    std::optional<PasteJob> job = pasteJobFromList(*list, target);
    if (!job)
        return false;
    // Items are taken by reference because a changed target name must reach the job. The loop ends
    // before any work starts, so a refusal at the last item still leaves nothing half pasted.
    for (ActionItem& item : job->action->listItems) {
        if (isTargetInsideItem(target, item)) {
            refuseTarget(tr("Cannot Copy/Move to Same/Sub Directory"));
            return false;
        }
        // Pasted into its own folder, an item is copied beside itself.
        if (isSameFolder(folderOf(item.sourcePath), target))
            item.targetPath = copyNameForTarget(item.targetPath);
    }
    // Only a cut asks first, since it removes the files from where they were; a copy starts at
    // once.
    if (job->cut) {
        if (runMessageBox(MsgBoxIconQuestion, tr("Cut & Paste"),
                          tr("Do you really want to paste items ?\nIt's accompanied by moving files."),
                          MsgBoxTypeYesNo, 0)
            != 1)
            return false;
        // The same cut cannot be pasted twice.
        if (fromClipboard)
            QGuiApplication::clipboard()->clear();
    }
    // No dialog: the job asks at every clash and takes every file.
    startJobPanel(new CopyProgPanel(job->cut, mainWindow), job->action);
    return true;
}

bool AppController::pasteLinkFrom(const QMimeData* pasteboard, const QString& target)
{
    const std::optional<platform::PastedFileList> list = platform::fileListFromMimeData(pasteboard);
    if (!list)
        return false;
    // Only the paths are used: a list marked as cut also just gets aliases, and its files stay
    // where they are.
    createAliasesInFolder(list->paths, target);
    return true;
}

void AppController::cmdCopyTo(QObject*) { doFileWork(ActionTypeCopy); }

void AppController::cmdMoveTo(QObject*) { doFileWork(ActionTypeMove); }

void AppController::cmdTrash(QObject*) { doFileWork(ActionTypeTrash); }

void AppController::cmdEmptyTrash(QObject*)
{
    if (runMessageBox(MsgBoxIconWarning, tr("Empty Trash"),
                      tr("Do you really want to empty trash bin ?\nYou cannot get those items back"), MsgBoxTypeYesNo,
                      0)
        != 1)
        return;
    // A full Trash takes a while to remove; the window stays usable, and a
    // second request while it runs has nothing more to do.
    if (emptyTrashThread_ && emptyTrashThread_->isRunning())
        return;
    // The function runs outside the GUI thread, so nothing in it may touch widgets.
    QThread* thread = QThread::create([] { platform::emptyTrash(); });
    thread->setObjectName(QStringLiteral("Empty Trash"));
    // The thread object frees itself through the event loop after its run has ended; deleting it
    // while it runs would abort the program.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    emptyTrashThread_ = thread;
    thread->start();
}

void AppController::cmdBringAllFileJobs(QObject*)
{
    int count = 0;
    QWindow* main = window ? window->windowHandle() : nullptr;
    // First the top-level windows that belong to the main window. The link is the transient parent
    // of the native window, so a widget without a native window is passed over.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible() || !top->windowHandle() || !main
            || top->windowHandle()->transientParent() != main)
            continue;
        top->raise();
        top->activateWindow();
        ++count;
    }
    for (ActionPanel* panel : listFileJobWindows) {
        if (panel->parentWindow() != mainWindow) {
            // Raising alone does not restore a minimized window, so it is shown normally first.
            if (panel->isMinimized())
                panel->showNormal();
            panel->raise();
            panel->activateWindow();
        }
        // Panels attached to the main window count too, though they are not raised. The click
        // counter below thus runs only when there is neither a window nor a job.
        ++count;
    }
    // The counter takes seconds, so 1500 milliseconds are passed as 1.5.
    if (count == 0 && bringAllClicks_.countClick(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0))
        cmdChangeFileJobAniImage(nullptr);
}

bool AppController::needToShowFileJobTools() const
{
    QList<JobPanelFacts> facts;
    // Progress is passed as a constant 0.0, so the answer can depend only on the panels and on
    // whether they are attached to the main window.
    for (ActionPanel* panel : listFileJobWindows)
        facts.append({0.0, panel->parentWindow() == mainWindow});
    return ::needToShowFileJobTools(facts);
}

void AppController::updateFileJobIndicator()
{
    QList<JobPanelFacts> facts;
    for (ActionPanel* panel : listFileJobWindows)
        facts.append({panel->percentOfJob(), panel->parentWindow() == mainWindow});
    // The state is stored first, then the tools are shown or hidden by it, and last the indicator
    // is applied.
    fileJobIndicator_ = fileJobIndicatorState(facts);
    showFileJobTools(fileJobIndicator_.shown);
    applyFileJobIndicator();
}
