// What the find window does with its results: go there in the active pane,
// preview, reveal, the file pasteboard, the Trash, the fixed column sorts,
// and which of its commands are enabled.
#include "dialogs/SearchPanel.h"

#include "jobs/TrashDestination.h"
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "platform/DesktopServices.h"
#include "platform/NativeName.h"
#include "util/MessageBox.h"
#include "util/PathComponents.h"
#include "util/WindowExtensions.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <sys/stat.h>

namespace {

// The fixed order of each column; a second click keeps it.
const char* comparatorOfColumn(int column)
{
    // These names are keys for FileData::comparatorNamed. The Icon column has no order of its own
    // and yields null, which tableViewDidClickTableColumn takes to mean that nothing is sorted.
    switch (column) {
    case SearchResultModel::NameColumn:
        return "comparisonByFileName:";
    case SearchResultModel::LocationColumn:
        return "comparisonByFileLocation:";
    case SearchResultModel::SizeColumn:
        return "comparisonBySize2:";
    case SearchResultModel::DateColumn:
        return "comparisonByDate2:";
    default:
        return nullptr;
    }
}

// The item itself is there, a link whether or not its target is.
bool itemExists(const QString& path)
{
    // lstat does not follow links, so a dangling link still counts as present. Any failure of the
    // call counts as absent, not just a missing item.
    struct stat status;
    return ::lstat(platform::toNative(path).constData(), &status) == 0;
}

} // namespace

// Paths come out in row order because selectedRowNumbers sorts its rows. Callers hold strings
// rather than row numbers, so their list stays usable when the rows are replaced meanwhile.
QStringList SearchPanel::selectedPaths() const
{
    QStringList paths;
    for (const int row : resultView->selectedRowNumbers())
        if (row < int(listItems().size()))
            paths << listItems()[size_t(row)]->Name();
    return paths;
}

void SearchPanel::cmdGoto()
{
    const int row = selectedRow(resultView);
    if (row < 0 || row >= int(listItems().size()))
        return;
    FileViewController* view = host_->fileViewController();
    if (!view)
        return;
    const QString path = listItems()[size_t(row)]->Name();
    // The view must be in the folder before the item can be selected there: /srv/data/notes.txt is
    // split into its parent folder and notes.txt.
    view->chDir(pathtext::parentFolder(path));
    view->selectItem(pathtext::lastComponent(path));
    close();
    if (mainWindow_) {
        mainWindow_->raise();
        mainWindow_->activateWindow();
    }
}

void SearchPanel::doubleClickInTable(const QModelIndex& index)
{
    if (index.isValid())
        cmdGoto();
}

void SearchPanel::cmdView()
{
    const QStringList paths = selectedPaths();
    if (!paths.isEmpty())
        host_->showQuickLookPath(paths.first(), this);
}

void SearchPanel::cmdOpenInFinder()
{
    const int row = selectedRow(resultView);
    if (row < 0 || row >= int(listItems().size()))
        return;
    if (!platform::showItems({listItems()[size_t(row)]->Name()}))
        runMessageBox(MsgBoxIconWarning, tr("ERROR"), tr("No file manager answered to show the item."), MsgBoxTypeOK,
                      1);
}

void SearchPanel::copy()
{
    const QStringList paths = selectedPaths();
    if (!paths.isEmpty())
        host_->writeFileList(paths, false);
}

void SearchPanel::cut()
{
    // Only the clipboard is written, marked as a cut; the items and their rows stay where they
    // are.
    const QStringList paths = selectedPaths();
    if (!paths.isEmpty())
        host_->writeFileList(paths, true);
}

void SearchPanel::cmdDelete()
{
    const QStringList paths = selectedPaths();
    if (paths.isEmpty())
        return;
    // Any answer other than 1 leaves the items untouched.
    if (runMessageBox(MsgBoxIconQuestion, tr("TRASH"), tr("Do you want to remove selected items to Trash ?"),
                      MsgBoxTypeYesNo, 0)
        != 1)
        return;
    // A failure shows its own message and the loop goes on with the next path.
    for (const QString& path : paths)
        if (!trashPath(path))
            runMessageBox(MsgBoxIconWarning, tr("ERROR"), tr("Failed to trash item"), MsgBoxTypeOK, 1);
    // Rows go by a fresh look at the disk, not by what trashPath returned. If two of three
    // selected items were trashed, those two rows vanish and the third stays; rows whose items
    // disappeared for another reason go too.
    validateRefreshItems();
    resultView->clearSelection();
}

void SearchPanel::validateRefreshItems()
{
    SearchResultModel::Rows kept;
    for (const auto& item : listItems())
        if (itemExists(item->Name()))
            kept.push_back(item);
    results->setRows(std::move(kept));
}

void SearchPanel::tableViewDidClickTableColumn(int column)
{
    if (const char* selector = comparatorOfColumn(column)) {
        results->sortRows(FileData::comparatorNamed(QLatin1String(selector)),
                          SortContext::current(appSettings->justAddedFirst()));
        return;
    }
    // A column without a comparator, such as Icon, just has the listed rows set again in the order
    // they already have.
    results->setRows(listItems());
}

void SearchPanel::tableViewSelectionDidChange()
{
    validateActions();
    // With no valid row the preview keeps the path it was given last.
    const int row = selectedRow(resultView);
    if (row >= 0 && row < int(listItems().size()))
        host_->setQuickLookItemPath(listItems()[size_t(row)]->Name());
}

bool SearchPanel::validateUserInterfaceItem(QAction* item)
{
    if (!item)
        return false;
    const QString action = item->objectName();
    bool enabled = true;
    // The date scope command needs no selected row; every other command does.
    if (action != QLatin1String("cmdDateScope:")) {
        const int row = selectedRow(resultView);
        enabled = row >= 0 && row < int(listItems().size());
        // Without the system preview there is nothing to show.
        if (action == QLatin1String("cmdView:"))
            enabled = enabled && host_->hasQuickLook();
    }
    item->setEnabled(enabled);
    return enabled;
}

void SearchPanel::validateActions()
{
    for (QAction* item : std::as_const(actions_))
        validateUserInterfaceItem(item);
    // The button copies the state its action was given in the loop above, so this has to come
    // last. Without such an action the button is left alone.
    if (QAction* go = actions_.value(QStringLiteral("cmdGoto:")))
        gotoButton->setEnabled(go->isEnabled());
}
