// The tree's own commands, its context menu, the clipboard and drops.
#include "panes/TreePaneController.h"

#include "panes/DirData.h"
#include "panes/DirTreeModel.h"
#include "panes/FileViewController.h"
#include "panes/TreeView.h"
#include "platform/ClipboardFileList.h"
#include "platform/NativeName.h"
#include "platform/TrashMove.h"
#include "util/MessageBox.h"
#include "util/PathComponents.h"
#include "util/PathHelpers.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <memory>

namespace {

// One row ties an action name to its menu title and its handler. The menu, handlesCommand and
// performCommand all read the same table, so a command added as a row reaches all three. Whoever
// walks the rows must test action for null before using it, since separators carry no name.
struct TreeCommand {
    const char* action;
    const char* title;
    void (TreePaneContoller::*handler)();
};

// The tree's commands in the order of its context menu; a null action is a
// separator.
const std::vector<TreeCommand>& treeCommands()
{
    // Built once, on the first call. The titles are only marked for translation here and
    // translated by tr in buildMenu; the marked context has to match the class name, its spelling
    // included, or tr finds no translation.
    static const std::vector<TreeCommand> commands = {
        {"cmdNewFolder:", QT_TRANSLATE_NOOP("TreePaneContoller", "New Folder..."), &TreePaneContoller::cmdNewFolder},
        {"cmdRename:", QT_TRANSLATE_NOOP("TreePaneContoller", "Rename..."), &TreePaneContoller::cmdRename},
        {"cmdTrash:", QT_TRANSLATE_NOOP("TreePaneContoller", "Move to Trash"), &TreePaneContoller::cmdTrash},
        {nullptr, nullptr, nullptr},
        {"cmdCut:", QT_TRANSLATE_NOOP("TreePaneContoller", "Cut"), &TreePaneContoller::cmdCut},
        {"cmdCopy:", QT_TRANSLATE_NOOP("TreePaneContoller", "Copy"), &TreePaneContoller::cmdCopy},
        {"cmdPaste:", QT_TRANSLATE_NOOP("TreePaneContoller", "Paste"), &TreePaneContoller::cmdPaste},
        {nullptr, nullptr, nullptr},
        {"cmdRefresh:", QT_TRANSLATE_NOOP("TreePaneContoller", "Refresh"), &TreePaneContoller::cmdRefresh},
    };
    return commands;
}

// For a node "/usr/lib" this gives "/usr"; the root, which has no parent, gives "/".
QString parentFolderOf(const DirData* node)
{
    return node->parent() ? node->parent()->fullPath() : QStringLiteral("/");
}

// The clipboard's file list names at least one item that exists.
bool clipboardNamesAnItem()
{
    // One existing path is enough: a list of three with two since deleted still counts. This is
    // stricter than validateUserInterfaceItem, which asks only whether there is a list and does
    // not look at the disk.
    const std::optional<platform::PastedFileList> list =
        platform::fileListFromMimeData(QGuiApplication::clipboard()->mimeData());
    if (!list)
        return false;
    for (const QString& path : list->paths)
        if (pathExists(path))
            return true;
    return false;
}

} // namespace

void TreePaneContoller::buildMenu()
{
    // The menu belongs to the controller, not to the window: the window's
    // own items are the main menu's.
    menuPopup_ = new QMenu;
    menuPopup_->setObjectName(QStringLiteral("treeMenuPopup"));
    for (const TreeCommand& command : treeCommands()) {
        if (!command.action) {
            menuPopup_->addSeparator();
            continue;
        }
        auto* item = menuPopup_->addAction(tr(command.title));
        // The action name doubles as the object name, which the aboutToShow handler below reads
        // back to know which command it is validating.
        const QString action = QString::fromLatin1(command.action);
        item->setObjectName(action);
        connect(item, &QAction::triggered, this, [this, action] { performCommand(action); });
    }
    // Checked at each opening, because the clipboard may have changed since the last one.
    connect(menuPopup_, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : menuPopup_->actions())
            if (!item->isSeparator())
                item->setEnabled(validateUserInterfaceItem(item->objectName()));
    });
}

// The match is exact, colon included: "cmdCut:" is handled, "cmdCut" is not.
bool TreePaneContoller::handlesCommand(const QString& action)
{
    for (const TreeCommand& command : treeCommands())
        if (command.action && action == QLatin1String(command.action))
            return true;
    return false;
}

void TreePaneContoller::performCommand(const QString& action)
{
    // An unknown name does nothing. Whether the command is enabled is not asked here, so each
    // handler checks its own preconditions.
    for (const TreeCommand& command : treeCommands())
        if (command.action && action == QLatin1String(command.action)) {
            (this->*command.handler)();
            return;
        }
}

bool TreePaneContoller::validateUserInterfaceItem(const QString& action) const
{
    if (action == QLatin1String("cmdPaste:"))
        return platform::fileListFromMimeData(QGuiApplication::clipboard()->mimeData()).has_value();
    // Unknown names get YES too; handlesCommand is the one that tells whether a name belongs to
    // the tree.
    return true;
}

void TreePaneContoller::cmdNewFolder()
{
    DirData* node = selectedItem();
    if (!node)
        return;
    // Only this string is used after the host's call, not the node, which a re-read of its
    // parent's level may replace meanwhile.
    const QString folder = node->fullPath();
    const std::optional<QString> name = host_->makeDir(folder);
    if (!name)
        return;
    host_->updateTabViewPath(folder);
    // If the tree has not read the new folder yet, the walk misses its name, re-reads this level
    // once and finds it there.
    gotoPath(pathtext::joinPath(folder, *name), true);
}

void TreePaneContoller::cmdRename()
{
    DirData* node = selectedItem();
    // The root has no parent folder to be renamed in, so it is left alone.
    if (!node || !node->parent())
        return;
    const QString parent = parentFolderOf(node);
    const std::optional<QString> name = host_->renameItem(node->relativePath(), parent);
    if (!name)
        return;
    host_->updateTabViewPath(parent);
    // A re-read on the way finds the old name gone and leaves nothing selected; gotoPath then
    // selects the folder under its new name.
    gotoPath(pathtext::joinPath(parent, *name), true);
}

void TreePaneContoller::cmdTrash()
{
    DirData* node = selectedItem();
    if (!node || !node->parent())
        return;
    const QString path = node->fullPath();
    const QString question = tr("Do you really want to remove selected folder ?\n%1").arg(platform::escapedName(path));
    // Any answer but 1 leaves the folder where it is.
    if (runMessageBox(MsgBoxIconQuestion, tr("TRASH"), question, MsgBoxTypeYesNo, 0) != 1)
        return;
    if (!platform::moveToTrash(path)) {
        runMessageBox(MsgBoxIconWarning, tr("ERROR"), tr("Failed to trash the folder"), MsgBoxTypeOK, 1);
        return;
    }
    const QString parent = parentFolderOf(node);
    host_->updateTabViewPath(parent);
    // The re-read is asked for explicitly: walkTo re-reads a level only when a name is missing
    // there, and the parent itself is still found.
    gotoPath(parent, true);
}

void TreePaneContoller::cmdCut()
{
    if (const DirData* node = selectedItem())
        copyToPasteboard(node->fullPath(), true);
}

void TreePaneContoller::cmdCopy()
{
    if (const DirData* node = selectedItem())
        copyToPasteboard(node->fullPath(), false);
}

void TreePaneContoller::cmdPaste()
{
    const DirData* node = selectedItem();
    if (!node)
        return;
    // Tested again although the menu validates paste, since the listed files may have gone and
    // performCommand does not validate.
    if (!clipboardNamesAnItem()) {
        runMessageBox(MsgBoxIconWarning, tr("WARNING"), tr("There is nothing to paste from"), MsgBoxTypeOK, 1);
        return;
    }
    host_->pasteFrom(QGuiApplication::clipboard()->mimeData(), node->fullPath());
}

void TreePaneContoller::cmdRefresh()
{
    // Works on the node directly, without a walk, so it re-reads the root as well, which
    // refresh("/") only returns. The selection stays put, as only the node's children are
    // replaced.
    if (DirData* node = selectedItem())
        rereadNode(node);
}

void TreePaneContoller::copyToPasteboard(const QString& path, bool cut)
{
    // The file list keeps the exact path; the text set next is only its display form. The data is
    // not deleted here because setMimeData hands it to the clipboard.
    QMimeData* data = platform::fileListMimeData({path}, cut);
    // The one path as text, without a line end.
    data->setText(platform::displayName(path));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setMimeData(data);
}

void TreePaneContoller::dropFiles(const QStringList& paths, const QString& target)
{
    // Unlike clipboard data, this stays owned here and is freed on return; the host only borrows
    // it for the call. The false makes a drop a copy, not a move.
    const std::unique_ptr<QMimeData> data(platform::fileListMimeData(paths, false));
    if (!host_->pasteFrom(data.get(), target))
        return;
    FileViewController* other = host_->anotherFileViewController(host_->fileViewController());
    if (!other)
        return;
    if (QWidget* list = other->currentView())
        list->setFocus(Qt::OtherFocusReason);
    // Opened even when the view had no widget to focus.
    other->chDir(target);
}
