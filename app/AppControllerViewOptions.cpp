// The view switches of the View menu (and of the preferences' check boxes),
// the folder tree's switch, and the layout of the split view.
#include "app/AppController.h"

#include "app/MainWindow.h"
#include "app/PaneLayout.h"
#include "app/Toolbar.h"
#include "app/ToolbarItems.h"
#include "model/ColorFont.h"
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "util/SystemHelpers.h"

#include <QAbstractButton>
#include <QSplitter>
#include <algorithm>
#include <array>
#include <cmath>

#include <unistd.h>

void AppController::refreshBothPanes()
{
    for (PaneAccess* pane : {leftPane.get(), rightPane.get()})
        if (pane)
            pane->refresh();
}

void AppController::setConfigCheckBox(const char* name, bool on)
{
    if (!configPanel)
        return;
    // The box sends its command on a click, which setting it does not give,
    // and what hangs on its state (the width fields of the tree's box)
    // follows it.
    if (auto* box = configPanel->findChild<QAbstractButton*>(QString::fromLatin1(name)))
        box->setChecked(on);
}

void AppController::viewSwitchChanged(const char* box, bool on, bool boxFirst)
{
    if (boxFirst)
        setConfigCheckBox(box, on);
    refreshBothPanes();
    if (!boxFirst)
        setConfigCheckBox(box, on);
}

void AppController::cmdShowHiddenItem(QObject*)
{
    appSettings->setIsShowingHiddenItems(!appSettings->isShowingHiddenItems());
    viewSwitchChanged("chkShowHidden", appSettings->isShowingHiddenItems(), false);
}

void AppController::cmdFolderThumbnail(QObject*)
{
    resetThumbnailCache();
    appSettings->setIsThumbnailLoad(!appSettings->isThumbnailLoad());
    viewSwitchChanged("chkFolderThumbnail", appSettings->isThumbnailLoad(), false);
}

void AppController::cmdFillCursorColor(QObject*)
{
    appColorFont->setBFillCursor(!appColorFont->bFillCursor());
    viewSwitchChanged("chkFillCursorColor", appColorFont->bFillCursor(), true);
}

void AppController::cmdCheckCursorInactive(QObject*)
{
    appColorFont->setBCursorInactive(!appColorFont->bCursorInactive());
    viewSwitchChanged("chkCursorInactive", appColorFont->bCursorInactive(), true);
}

void AppController::cmdCheckThumbnailViewAuto(QObject*)
{
    appSettings->setIsThumbnailViewAuto(!appSettings->isThumbnailViewAuto());
    viewSwitchChanged("chkThumbnailViewAuto", appSettings->isThumbnailViewAuto(), true);
}

void AppController::cmdCheckJustAddedFirst(QObject*)
{
    appSettings->setJustAddedFirst(!appSettings->justAddedFirst());
    viewSwitchChanged("chkJustAddedFirst", appSettings->justAddedFirst(), true);
}

void AppController::cmdCheckEmbraceDir(QObject*)
{
    appColorFont->setBEmbraceDir(!appColorFont->bEmbraceDir());
    viewSwitchChanged("chkEmbraceDir", appColorFont->bEmbraceDir(), true);
}

void AppController::cmdPackageDir(QObject*)
{
    appSettings->setIsCalcPkgSize(!appSettings->isCalcPkgSize());
    viewSwitchChanged("chkPackageDir", appSettings->isCalcPkgSize(), true);
}

void AppController::cmdShowTree(QObject*)
{
    if (isSandboxed())
        return;
    const bool show = !appSettings->isShowingTree();
    appSettings->setIsShowingTree(show);
    reloadPanes(show);
    if (show) {
        FileViewController* view = fileViewController();
        if (!view && leftPane)
            view = leftPane->fileViewController();
        if (view)
            refreshTreeFolder(view->currentPath());
    }
    setConfigCheckBox("chkShowTree", appSettings->isShowingTree());
    selectToolbarItemForTree(show);
    showQuickLookSelectedItem(false);
}

void AppController::selectToolbarItemForTree(bool shown)
{
    if (toolbar_)
        toolbar_->setSelectedItemIdentifier(shown ? toolbarLabel("Tree View") : QString());
}

void AppController::reloadPanes(bool showTree)
{
    // The sandboxed edition shows the tree only when it may read "/".
    if (isSandboxed() && showTree && ::access("/", R_OK) != 0) {
        appSettings->setIsShowingTree(false);
        showTree = false;
    }
    QWidget* remembered = firstResponder(window);

    // Left, tree, right: a widget already in the split view moves to its place.
    QWidget* tree = treeView;
    const QList<QWidget*> parts = {leftPane ? leftPane->view() : nullptr, tree, rightPane ? rightPane->view() : nullptr};
    int index = 0;
    for (QWidget* part : parts)
        if (part)
            splitView->insertWidget(index++, part);
    if (tree)
        tree->setVisible(showTree);

    // Before the window is shown the split view has no width of its own yet.
    const double width = splitView->isVisible() ? splitView->width() : window->width();
    const PaneWidths widths =
        paneWidths(width, splitView->handleWidth(), appSettings->leftWidth(), appSettings->centerWidth(),
                   appSettings->rightWidth(), showTree && tree);
    const std::array<double, 3> sizes = {widths.left, widths.tree, widths.right};
    const std::array<qint64, 3> shares = {appSettings->leftWidth(), appSettings->centerWidth(),
                                          appSettings->rightWidth()};
    QList<int> splitSizes;
    index = 0;
    for (qsizetype part = 0; part < parts.size(); ++part) {
        if (!parts.at(part))
            continue;
        splitSizes << int(std::lround(sizes.at(size_t(part))));
        // Resizing the window keeps the ratio of the shares.
        splitView->setStretchFactor(index++, int(std::clamp<qint64>(shares.at(size_t(part)), 1, 100)));
    }
    splitView->setSizes(splitSizes);

    // Focus in the tree goes to the list the commands act on.
    QWidget* focus = remembered;
    if (tree && remembered && findSuperView(remembered, tree))
        focus = lastFileView && fileViews_ ? fileViews_->currentView(lastFileView) : nullptr;
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    splitView->update();
}
