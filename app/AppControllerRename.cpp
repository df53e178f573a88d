// Rename, new folder, new document and the alias on the Desktop: the
// dialogs and messages around the file work of ItemCommands.h.
#include "app/AppController.h"

#include "app/DialogImage.h"
#include "app/ItemCommands.h"
#include "app/MainWindow.h"
#include "jobs/AuthorizationCommand.h"
#include "panes/FileViewController.h"
#include "util/InputTextPanel.h"
#include "util/MessageBox.h"
#include "util/PathComponents.h"
#include "util/PathHelpers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QThread>

namespace {

// Asks for a name in a modal dialog, hands it to the items functions and reports failures in
// message boxes. renameItem and makeDir do this for a given folder and return a name or nullopt;
// doRename and doMakeDir find the active view, call them, then refresh the tabs before selecting
// the name. Work that needs administrator rights comes back through callbacks to
// waitForPrivileged, which blocks its caller while a worker thread runs the tool.
QString tr(const char* text) { return QCoreApplication::translate("AppController", text); }

// The dialog as every command here sets it up; the caller runs it.
void prepareInput(InputTextPanel& panel, const char* image, const QString& title, const QString& prompt,
                  const QString& text)
{
    panel.showWindow();
    panel.setWindowTitle(title);
    panel.txtMsg->setText(prompt);
    panel.txtInput->setText(text);
    panel.setIcon(dialogImage(QLatin1String(image)));
    // The controls are updated last, when the prompt, the text and the icon are in place.
    panel.updateControls();
}

// The tools with administrator rights block until the desktop has asked for
// the password and the tool has ended; meanwhile the window keeps painting
// but takes no input.
bool waitForPrivileged(const std::function<bool(AuthorizationCommand&)>& work)
{
    bool result = false;
    // The lambda borrows result and work by reference; that holds because this function doesn't
    // return before the thread has ended.
    QThread* thread = QThread::create([&result, &work] {
        AuthorizationCommand command;
        result = work(command);
    });
    QEventLoop loop;
    // Connected before the start, so the signal can't be missed. The loop lives in the calling
    // thread, so quit is queued: work that ends before exec is entered still stops the loop.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal comes shortly before the thread really ends. Waiting here makes the
    // delete legal and the plain bool readable without a lock.
    thread->wait();
    delete thread;
    return result;
}

void showError(int icon, const QString& message)
{
    runMessageBox(icon, tr("ERROR"), message, MsgBoxTypeOK, 1);
}

} // namespace

// Returns nullopt when the dialog is cancelled; otherwise the outcome's own name, after any error
// has been shown. The caller goes by whether a name is present, not by the error.
std::optional<QString> AppController::renameItem(const QString& name, const QString& curDir)
{
    InputTextPanel panel(window);
    prepareInput(panel, "rename-icon", tr("Rename"), tr("Input New Name of Item"), name);
    // Preselects the part before the extension: if the length for "report.txt" is 6, typing
    // replaces "report" and leaves ".txt".
    panel.txtInput->setSelection(0, int(items::lengthWithoutExtension(name)));
    if (panel.runModal() != 1)
        return std::nullopt;
    const QString newName = items::nameFromTypedText(panel.txtInput->text(), name);

    // The rename itself shows no dialogs from here; it calls these two functions when it needs an
    // answer or more rights.
    items::RenameQuestions questions;
    questions.confirmReplace = [] {
        return runMessageBox(MsgBoxIconQuestion, tr("Replace Item"),
                             tr("Same named item already exists.\nDo you want to overwrite on it ?"), MsgBoxTypeYesNo,
                             0)
            == 1;
    };
    questions.privilegedMove = [](const QString& from, const QString& to) {
        // Capturing from and to by reference is enough, since waitForPrivileged blocks until the
        // tool is done.
        return waitForPrivileged([&](AuthorizationCommand& command) { return command.moveFileNoReplace(from, to); });
    };
    const items::RenameOutcome outcome = items::renameItem(curDir, name, newName, questions);
    // Just these two errors get a message; another outcome passes silently.
    if (outcome.error == items::RenameError::RefusedName)
        showError(MsgBoxIconError, items::refusedNameMessage());
    else if (outcome.error == items::RenameError::Failed)
        showError(MsgBoxIconError, tr("Failed to rename item."));
    return outcome.name;
}

void AppController::doRename()
{
    FileViewController* active = nullptr;
    qint64 row = -1;
    // PanelHelper already refuses a missing selection; the range test guards the at() below
    // against a row beyond the current list.
    if (!PanelHelper(&active, nullptr, &row) || row < 0 || row >= qint64(active->listFiles().size()))
        return;
    // The dialog runs its own loop: the view is held until it is done.
    const std::shared_ptr<FileViewController> view = active->shared_from_this();
    // The shared pointer keeps the item alive even if the list is reloaded while the dialog is
    // open.
    const std::shared_ptr<FileData> item = view->listFiles().at(size_t(row));
    if (item->isUpDirectory())
        return;
    // Read before the dialog, so the rename and the refresh use the same folder even if the view
    // moves on meanwhile.
    const QString folder = view->currentPath();
    if (const std::optional<QString> name = renameItem(item->getFileName(), folder)) {
        // The refresh goes first: the new name has to be in the list before it can be selected.
        updateTabViewPath(folder);
        if (fileViews_)
            fileViews_->selectItem(view.get(), *name);
    }
}

void AppController::cmdRename(QObject*) { doRename(); }

// Returns the typed name only for a folder that was made. A cancelled dialog and the other
// outcomes all give nullopt, so the caller neither refreshes nor selects.
std::optional<QString> AppController::makeDir(const QString& folder)
{
    InputTextPanel panel(window);
    prepareInput(panel, "new-folder-icon", tr("New Folder"), tr("Input Name of New Folder"), QString());
    if (panel.runModal() != 1)
        return std::nullopt;
    const QString name = panel.txtInput->text();
    const items::MakeFolderOutcome outcome = items::makeFolder(folder, name, [](const QString& path) {
        return waitForPrivileged([&](AuthorizationCommand& command) { return command.makeDir(path); });
    });
    switch (outcome) {
    case items::MakeFolderOutcome::Made:
        return name;
    case items::MakeFolderOutcome::RefusedName:
        showError(MsgBoxIconError, items::refusedNameMessage());
        break;
    case items::MakeFolderOutcome::Failed:
        showError(MsgBoxIconWarning, tr("Cannot create directory"));
        break;
    // Ends without a message, unlike Failed.
    case items::MakeFolderOutcome::NotMade:
        break;
    }
    return std::nullopt;
}

void AppController::doMakeDir()
{
    FileViewController* active = fileViewController();
    if (!active)
        return;
    // Holds the view through the dialog's own loop, as in doRename. No row is needed here, so this
    // also works in an empty folder.
    const std::shared_ptr<FileViewController> view = active->shared_from_this();
    const QString folder = view->currentPath();
    if (const std::optional<QString> name = makeDir(folder)) {
        updateTabViewPath(folder);
        if (fileViews_)
            fileViews_->selectItem(view.get(), *name);
    }
}

void AppController::cmdMakeNewDir(QObject*) { doMakeDir(); }

void AppController::cmdNewDocument(QObject*)
{
    FileViewController* active = fileViewController();
    if (!active)
        return;
    const std::shared_ptr<FileViewController> view = active->shared_from_this();
    InputTextPanel panel(window);
    prepareInput(panel, "new-file-icon", tr("New Item and Edit"), tr("Input New Name of Item and Edit."), QString());
    if (panel.runModal() != 1 || panel.txtInput->text().isEmpty())
        return;
    const QString typed = panel.txtInput->text();
    // The typed text is checked before documentName derives the final name from it; from there on
    // only that derived name is used.
    if (!items::isAcceptableName(typed)) {
        showError(MsgBoxIconError, items::refusedNameMessage());
        return;
    }
    const QString name = items::documentName(typed);
    // A taken name ends the command: the item there stays as it is.
    if (!items::createEmptyDocument(pathtext::joinPath(view->currentPath(), name)))
        return;
    view->chDir(QString());
    // The open call takes no name and acts on the view's current file, so it runs only when
    // selectItem reports success. Otherwise a different file could open.
    if (fileViews_ && fileViews_->selectItem(view.get(), name))
        view->openCurrentFileOnlyOne();
}

void AppController::cmdMakeAliasToDesktop(QObject*)
{
    FileViewController* view = nullptr;
    qint64 row = -1;
    if (!PanelHelper(&view, nullptr, &row) || row < 0 || row >= qint64(view->listFiles().size()))
        return;
    // No dialog runs before the last use of view, so a plain pointer is enough here, unlike in
    // doRename.
    const std::shared_ptr<FileData> item = view->listFiles().at(size_t(row));
    if (item->isUpDirectory())
        return;
    const QString fileName = item->getFileName();
    // The link takes the same file name as its source, so "a.txt" becomes "a.txt" on the Desktop.
    const QString source = pathtext::joinPath(view->currentPath(), fileName);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // A link never replaces what is already there: that counts as failure.
    if (createAliasFile(source, pathtext::joinPath(desktop, fileName)))
        runMessageBox(MsgBoxIconSuccess, tr("SUCCESS"), tr("Made Alias on Desktop."), MsgBoxTypeOK, 1);
    else
        showError(MsgBoxIconWarning, tr("Cannot Make Alias on Desktop."));
}
