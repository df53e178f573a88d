// Moving the active view and pane between folders and tabs, the bookmark
// commands and the bookmark items of the Go menu, and the disk monitor that
// keeps both panes' volume lists current.
#include "app/AppController.h"

#include "app/BookmarkMenu.h"
#include "app/DialogImage.h"
#include "app/MainWindow.h"
#include "dialogs/BookmarkPanel.h"
#include "model/MenuHotkeys.h"
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "panes/PreviewPanelWindow.h"
#include "platform/MountMonitor.h"
#include "platform/NativeName.h"
#include "util/InputTextPanel.h"
#include "util/PathComponents.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>

// cmdSwapPane holds this true while the two panes exchange their tabs. It lies outside the unnamed
// namespace, so other files can declare and read it.
bool isSwappingPanes = false;

namespace {

// Seconds on a clock that only moves forward.
double monotonicSeconds()
{
    // Started once, at the first call, so the values count from then and only the difference
    // between two of them has a meaning. A change of the system time does not disturb it.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    // Nanoseconds to seconds: 2500000000 becomes 2.5.
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

// --- The active view ---------------------------------------------------------------

void AppController::cmdBack(QObject*)
{
    if (FileViewController* view = fileViewController())
        view->goBack();
}

void AppController::cmdNext(QObject*)
{
    if (FileViewController* view = fileViewController())
        view->goNext();
}

void AppController::cmdGoUpDir(QObject*)
{
    if (FileViewController* view = fileViewController())
        view->chDir(QStringLiteral(".."));
}

void AppController::cmdOpen(QObject*)
{
    if (FileViewController* view = fileViewController())
        view->openCurrentFileInSystem();
}

void AppController::cmdShowPackageContents(QObject*)
{
    if (FileViewController* view = fileViewController())
        view->showPackageContents();
}

// The special folders go through the pane's own command, with an item that
// carries the folder's tag.
namespace {

// The item lives only for this call, so cmdGotoSpecialFolder must read the tag at once and not
// keep the pointer.
void goToSpecialFolder(AppController& controller, qint64 tag)
{
    QAction item;
    setMenuItemTag(&item, tag);
    controller.cmdGotoSpecialFolder(&item);
}

} // namespace

// The tags 0 to 4 are a contract with cmdGotoSpecialFolder; renumbering one side alone would open
// the wrong folder.
void AppController::cmdHome(QObject*) { goToSpecialFolder(*this, 0); }
void AppController::cmdDesktop(QObject*) { goToSpecialFolder(*this, 1); }
void AppController::cmdApplications(QObject*) { goToSpecialFolder(*this, 2); }
void AppController::cmdDocuments(QObject*) { goToSpecialFolder(*this, 3); }
void AppController::cmdDownloads(QObject*) { goToSpecialFolder(*this, 4); }

void AppController::cmdRefresh(QObject*)
{
    // The press is recorded with its time, and the counter decides when the thumbnails are dropped
    // as well. That happens before the pane refresh, so the refresh already meets the emptied
    // cache.
    if (refreshPresses_.press(monotonicSeconds()))
        resetThumbnailCache();
    refreshVolumes();
    // Only the active pane reloads its files, while the volume lists above are renewed in both.
    if (PaneAccess* pane = paneController())
        pane->refresh();
}

void AppController::cmdEqualPane(QObject*)
{
    FileViewController* view = fileViewController();
    if (!view)
        return;
    // The other view follows the active one, never the reverse.
    if (FileViewController* other = anotherFileViewController(view))
        other->chDir(view->currentPath());
    // Focus ends in the active view's current widget, not in the pane that has just changed
    // folder.
    if (fileViews_)
        if (QWidget* shown = fileViews_->currentView(view))
            shown->setFocus(Qt::OtherFocusReason);
}

// --- Tabs ----------------------------------------------------------------------------

void AppController::cmdNewTab(QObject*)
{
    if (PaneAccess* pane = paneController())
        pane->addNewTab(this, true);
}

void AppController::cmdOpenNewTab(QObject*)
{
    FileViewController* view = fileViewController();
    PaneAccess* pane = paneController(view);
    // A missing view yields a null item, so the one test below covers no view, no selection and a
    // selected plain file.
    const std::shared_ptr<FileData> item = view ? view->selectedItem() : nullptr;
    if (pane && item && item->isDirectory())
        pane->addNewTab(this, item->getFullPath(), true);
}

void AppController::cmdOpenAnotherPane(QObject*)
{
    FileViewController* view = fileViewController();
    PaneAccess* pane = paneController(view);
    const std::shared_ptr<FileData> item = view ? view->selectedItem() : nullptr;
    if (!pane || !item || !item->isDirectory())
        return;
    // Whichever pane is not the active one: left gives right, and right gives left.
    PaneAccess* other = pane == leftPane.get() ? rightPane.get() : leftPane.get();
    if (other)
        other->addNewTab(this, item->getFullPath(), false);
}

void AppController::cmdNextTab(QObject* sender)
{
    // One command serves both directions: a tag other than 0 goes backwards.
    if (PaneAccess* pane = paneController())
        pane->selectNextTab(menuItemTag(qobject_cast<QAction*>(sender)) != 0);
}

// Closes the panel only if it is visible and its window is the active one. The result tells
// cmdCloseTab whether the command has been used up.
bool AppController::closePanel(QWidget* panel)
{
    if (!panel || !panel->isVisible() || QApplication::activeWindow() != panel->window())
        return false;
    panel->window()->close();
    return true;
}

void AppController::cmdCloseTab(QObject*)
{
    // The || chain stops at the first panel that closes, so one command closes one thing: a
    // focused panel, else Quick Look, else the current tab.
    if (closePanel(searchPanel) || closePanel(bookmarkPanel) || closePanel(configPanel) || closePanel(previewPanel))
        return;
    if (isQuickLookVisible()) {
        closeQuickLook();
        return;
    }
    if (PaneAccess* pane = paneController())
        pane->closeCurrentTab();
}

void AppController::cmdSwapPane(QObject*)
{
    swapQuickLookPanel();
    isSwappingPanes = true;
    // Remembered before the exchange, so the focus afterwards goes to the same view, on whichever
    // side it then stands.
    FileViewController* view = fileViewController();
    if (leftPane && rightPane)
        leftPane->exchangeSelectedTab(*rightPane);
    if (view && fileViews_)
        if (QWidget* shown = fileViews_->currentView(view))
            shown->setFocus(Qt::OtherFocusReason);
    // A return added between setting and clearing the flag would leave it true, and the panes
    // would seem to be swapping for good.
    isSwappingPanes = false;
}

// --- Bookmarks -------------------------------------------------------------------------

void AppController::cmdAddBookmark(QObject*)
{
    FileViewController* view = fileViewController();
    if (!view)
        return;
    // Read before the dialog runs, so the bookmark points to the folder shown when the command was
    // given.
    const QString folder = view->currentPath();
    InputTextPanel panel(window);
    panel.showWindow();
    panel.setWindowTitle(tr("Add to Bookmark"));
    panel.txtMsg->setText(tr("Input Name of Bookmark"));
    // A name is for reading: a byte that is no text shows as such.
    panel.txtInput->setText(platform::displayName(pathtext::lastComponent(folder)));
    panel.setIcon(dialogImage(QStringLiteral("add-bookmark")));
    panel.updateControls();
    if (panel.runModal() != 1)
        return;
    appSettings->bookmarks().append(Bookmark(panel.txtInput->text(), folder));
    // An editor that is already open has to reload to show the new entry; with none open the cast
    // gives null and nothing is done.
    if (auto* editor = qobject_cast<BookmarkPanel*>(bookmarkPanel.data()))
        editor->reloadData();
    // Renews the bookmark items of the Go menu along with both panes' volume lists.
    refreshVolumes();
}

void AppController::cmdEditBookmark(QObject*)
{
    // An existing editor is reused, so repeated commands bring back the same window and do not
    // create a second one.
    auto* editor = qobject_cast<BookmarkPanel*>(bookmarkPanel.data());
    if (!editor) {
        BookmarkPanelHost host;
        // The editor reaches the shell through these two callbacks. They capture the controller,
        // which must outlive the editor's use of them.
        host.refreshVolumes = [this] { refreshVolumes(); };
        host.fileViewController = [this] { return fileViewController(); };
        editor = new BookmarkPanel(appSettings->bookmarks(), host, window);
        // The close command reaches the editor while it is the key window.
        if (QAction* close = menuItemWithAction(QStringLiteral("cmdCloseTab:")))
            editor->addAction(close);
        // Kept so that cmdAddBookmark can reload the editor and cmdCloseTab can close it.
        bookmarkPanel = editor;
    }
    editor->reloadData();
    editor->showWindow();
}

// --- Volumes and the disk monitor ----------------------------------------------------------

void AppController::refreshVolumes()
{
    // Bookmark items report back through performCommand, the same way as other commands, with the
    // item as sender. Without a main window there is no menu bar to look in.
    rebuildBookmarkItems(goMenuOf(window ? window->menuBar() : nullptr), appSettings->bookmarks(),
                         [this](const QString& action, QObject* sender) { performCommand(action, sender); });
    if (leftPane)
        leftPane->refreshVolumes();
    if (rightPane)
        rightPane->refreshVolumes();
}

void AppController::updateVolumeBar()
{
    if (leftPane)
        leftPane->updateVolumeBar();
    if (rightPane)
        rightPane->updateVolumeBar();
}

void AppController::initDiskMonitor()
{
    mountMonitor_ = std::make_unique<platform::MountMonitor>();
    // With this object as context, the connection ends when either side is destroyed, so the
    // handler does not run on a dead controller.
    connect(mountMonitor_.get(), &platform::MountMonitor::mountsChanged, this, [this] {
        refreshVolumes();
        updateVolumeBar();
    });
}
