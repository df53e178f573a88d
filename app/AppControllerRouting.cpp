// Finding the active file view, the opposite one and their panes, and the
// commands that only forward to the active pane.
#include "app/AppController.h"

#include "app/MainWindow.h"
#include "model/MenuHotkeys.h"
#include "panes/FileViewController.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QUrl>

namespace {

// The maker's home page, opened by the Help menu.
const char* const homepageAddress = "https://fernhollow.pelmarsh.com/";

} // namespace

// Gives the widget that holds the focus inside the given window, or would get it once that window
// is active. That lets commands find their view while another window is in front. Null when there
// is no window or no focused child.
QWidget* AppController::firstResponder(QWidget* of) const
{
    if (!of)
        return nullptr;
    QWidget* focused = of->focusWidget();
    // Walking the menus with the keyboard moves the focus to the menu bar
    // for as long as a menu is open; the commands still mean the view that
    // had it before.
    if (qobject_cast<QMenuBar*>(focused))
        focused = focusBeforeMenuBar_;
    return focused;
}

// Keeps the two memories that fileViewController falls back on: lastFileView for the folder tree
// and focusBeforeMenuBar_ for the menus. Either argument may be null, when the focus comes from or
// goes to no widget of this program.
void AppController::trackFocus(QWidget* old, QWidget* now)
{
    // A list that loses the focus stays the one commands act on while the
    // folder tree has it.
    if (fileViews_ && old)
        if (FileViewController* view = fileViews_->fileViewOfWidget(old))
            lastFileView = view;
    // List to bar stores the list; a later step from an open menu to the bar has a QMenu as old
    // and leaves the list stored.
    if (qobject_cast<QMenuBar*>(now)) {
        // Walking from an open menu back to the bar is still the same walk:
        // the view that had the focus before it stays the one meant.
        if (old && !qobject_cast<QMenuBar*>(old) && !qobject_cast<QMenu*>(old))
            focusBeforeMenuBar_ = old;
    }
    // Runs for every focus change, because which commands are available depends on the active
    // view.
    scheduleValidation();
}

// True also when both are the same widget. A null view gives false, as the loop never starts.
bool AppController::findSuperView(const QWidget* view, const QWidget* superView)
{
    if (!superView)
        return false;
    for (const QWidget* w = view; w; w = w->parentWidget())
        if (w == superView)
            return true;
    return false;
}

// Resolves the focus from the most specific case to the widest: the folder tree means the last
// list, a widget of a file view means that view, and anything else inside a pane means the view
// the pane reports. Null is a normal result, so callers must test it.
FileViewController* AppController::fileViewController() const
{
    QWidget* responder = firstResponder(window);
    if (!responder || responder == window)
        return nullptr;
    if (treeView && responder == treeView)
        return lastFileView;
    if (fileViews_)
        if (FileViewController* view = fileViews_->fileViewOfWidget(responder))
            return view;
    // Catches pane widgets that belong to no file view, such as its bars.
    if (leftPane && findSuperView(responder, leftPane->view()))
        return leftPane->fileViewController();
    if (rightPane && findSuperView(responder, rightPane->view()))
        return rightPane->fileViewController();
    return nullptr;
}

// A view matches only while it is the one its pane reports; for others the result is null.
PaneAccess* AppController::paneController(FileViewController* view) const
{
    if (!view)
        return nullptr;
    if (leftPane && leftPane->fileViewController() == view)
        return leftPane.get();
    if (rightPane && rightPane->fileViewController() == view)
        return rightPane.get();
    return nullptr;
}

PaneAccess* AppController::paneController() const { return paneController(fileViewController()); }

FileViewController* AppController::anotherFileViewController(FileViewController* view) const
{
    // A view without a pane, null included, yields lastFileView instead of nothing. With a pane,
    // the left one gives the right pane's view and the other way round.
    PaneAccess* pane = paneController(view);
    if (!pane)
        return lastFileView;
    PaneAccess* other = pane == leftPane.get() ? rightPane.get() : leftPane.get();
    return other ? other->fileViewController() : nullptr;
}

bool AppController::hasFocusOnFileView() const
{
    // Asks the active window, where fileViewController asks the main one: with a dialog in front,
    // this looks at the dialog's focus. No active window gives false.
    QWidget* responder = firstResponder(QApplication::activeWindow());
    return responder && fileViews_ && fileViews_->fileViewOfWidget(responder);
}

void AppController::focusAnotherPane(FileViewController* view)
{
    FileViewController* other = anotherFileViewController(view);
    if (other && fileViews_)
        if (QWidget* current = fileViews_->currentView(other))
            current->setFocus(Qt::TabFocusReason);
    // Runs even if no list took the focus. While panes are being swapped, closeQuickLook itself
    // does nothing.
    closeQuickLook();
}

void AppController::openPathAtAnotherPane(const QString& path)
{
    if (FileViewController* other = anotherFileViewController(fileViewController()))
        other->chDir(path);
}

void AppController::updateTabViewPath(const QString& path)
{
    // Both panes are told, since either may have the folder open.
    if (leftPane)
        leftPane->updateTabViewPath(path);
    if (rightPane)
        rightPane->updateTabViewPath(path);
}

// Each output pointer may be null. Without an active view, *active is set to null but *another and
// *rowSel stay untouched, so callers preset them. With a view but no selection the result is
// false, yet the views are filled in and *rowSel is -1.
bool AppController::PanelHelper(FileViewController** active, FileViewController** another, qint64* rowSel) const
{
    FileViewController* view = fileViewController();
    if (active)
        *active = view;
    if (!view)
        return false;
    if (another)
        *another = anotherFileViewController(view);
    const qint64 index = fileViews_ ? fileViews_->selectedIndex(view) : -1;
    if (rowSel)
        *rowSel = index;
    return index != -1;
}

void AppController::cmdSortBy(QObject* sender)
{
    FileViewController* view = fileViewController();
    const std::optional<QString> column = sortColumnForTag(menuItemTag(qobject_cast<QAction*>(sender)));
    if (!view || !column || !fileViews_)
        return;
    // The last argument tells whether the column is already the sort column: choosing size while
    // sorted by name passes false, choosing size again passes true.
    fileViews_->sortByColumn(view, *column, view->colSortBy() == *column);
}

void AppController::cmdQuickBookmark(QObject* sender)
{
    // The pane takes the command by its name, colon included, so the string must match what
    // perform knows. This and the next four commands do nothing without an active pane.
    if (PaneAccess* pane = paneController())
        pane->perform(QStringLiteral("cmdQuickBookmark:"), sender);
}

void AppController::cmdQuickBookmarkMenu(QObject* sender)
{
    if (PaneAccess* pane = paneController())
        pane->perform(QStringLiteral("cmdQuickBookmarkMenu:"), sender);
}

void AppController::cmdGotoSpecialFolder(QObject* sender)
{
    if (PaneAccess* pane = paneController())
        pane->perform(QStringLiteral("cmdGotoSpecialFolder:"), sender);
}

void AppController::cmdUnmountVolume(QObject* sender)
{
    if (PaneAccess* pane = paneController())
        pane->perform(QStringLiteral("cmdUnmountVolume:"), sender);
}

void AppController::cmdReopenClosedTab(QObject* sender)
{
    if (PaneAccess* pane = paneController())
        pane->perform(QStringLiteral("cmdReopenClosedTab:"), sender);
}

// Bound to the left pane wherever the focus is, as its counterpart is to the right.
void AppController::cmdLeftVolumeBar(QObject*)
{
    if (leftPane)
        leftPane->clickVolumesPopup();
}

void AppController::cmdRightVolumeBar(QObject*)
{
    if (rightPane)
        rightPane->clickVolumesPopup();
}

void AppController::cmdAbout(QObject*)
{
    // The arg calls fill %1 and then %2, so a translation has to keep both markers.
    QMessageBox::about(window, tr("About Fernhollow"),
                       tr("Fernhollow %1 (Build %2)\nA dual-pane file manager.")
                           .arg(QStringLiteral(FERNHOLLOW_VERSION))
                           .arg(FERNHOLLOW_BUILD));
}

void AppController::cmdPopupMenu(QObject*)
{
    if (FileViewController* view = fileViewController(); view && fileViews_)
        fileViews_->popupMenu(view);
}

void AppController::cmdHomepage(QObject*)
{
    // The page opens in the desktop's own handler for web addresses, outside this program.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(homepageAddress)));
}
