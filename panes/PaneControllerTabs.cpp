// The pane's tabs: making, selecting, moving, closing and reopening them,
// saving and restoring them, and what the tab bar's callbacks do.
#include "panes/PaneController.h"

#include "model/Settings.h"
#include "panes/FileListSort.h"
#include "panes/FileListView.h"
#include "panes/FileViewControllerPaths.h"
#include "panes/PaneHost.h"
#include "panes/TabData.h"
#include "platform/NativeName.h"
#include "util/PathHelpers.h"

#include <QAction>
#include <QTimer>
#include <QStackedWidget>
#include <algorithm>

#include <unistd.h>

namespace {

// The columns whose widths a tab keeps: Name to Kind.
constexpr int kWidthColumns[] = {filelist::NameColumn, filelist::ExtColumn, filelist::SizeColumn,
                                 filelist::DateColumn, filelist::KindColumn};

// Also false for a path that no longer exists, so restoreTab drops saved tabs whose folder is gone
// as well as those it may not read.
bool mayBeRead(const QString& path)
{
    return ::access(platform::toNative(path).constData(), R_OK) == 0;
}

} // namespace

// One list for the whole process, handed out by reference; tabBarDidDropTab searches it for the
// pane that owns a given bar.
QList<PaneController*>& PaneController::livePanes()
{
    static QList<PaneController*> panes;
    return panes;
}

// Shared by both panes, newest last: a tab closed in one pane can be reopened in the other.
QStringList& PaneController::closedTabPaths()
{
    static QStringList paths;
    return paths;
}

// --- Tab view items -----------------------------------------------------------------

void PaneController::insertTabViewItem(std::unique_ptr<TabData> tab, int index)
{
    if (!tab)
        return;
    index = std::clamp(index, 0, int(tabs_.size()));
    TabData* raw = tab.get();
    raw->setPane(this);
    // The index is looked up when the signal arrives, since inserting, moving or closing other
    // tabs shifts it.
    connect(raw, &TabData::isProcessingChanged, this, [this, raw](bool busy) {
        const int at = indexOfTabViewItem(raw);
        if (at >= 0)
            tabBar_->setTabBusy(at, busy);
    });
    tabView_->addWidget(raw->view());
    // The list first: the bar reports the first tab as selected at once.
    tabs_.insert(tabs_.begin() + index, std::move(tab));
    tabBar_->insertTab(index, raw->label());
    // A tab moved here from another pane may already be busy, and no signal would announce that
    // again.
    tabBar_->setTabBusy(index, raw->isProcessing());
}

// Hands ownership to the caller; null for an index out of range. The tab leaves tabs_ before the
// bar drops it, because the bar reports its new selection at once and that index must fit the
// shortened list.
std::unique_ptr<TabData> PaneController::removeTabViewItem(int index)
{
    if (index < 0 || index >= int(tabs_.size()))
        return nullptr;
    std::unique_ptr<TabData> tab = std::move(tabs_[size_t(index)]);
    tabs_.erase(tabs_.begin() + index);
    // Drops the busy connection made on insertion; otherwise a tab that came back to this pane
    // would be connected twice.
    disconnect(tab.get(), nullptr, this, nullptr);
    // Only the address is compared later, so a stale one could make a returning tab, or a new one
    // at the same address, look already shown.
    if (lastSelected_ == tab.get())
        lastSelected_ = nullptr;
    // QStackedWidget::removeWidget leaves the view a child of the stack, so it is hidden and
    // unparented by hand to travel with its tab.
    tabView_->removeWidget(tab->view());
    tab->view()->hide();
    tab->view()->setParent(nullptr);
    // The bar then reports the tab it selects in its place.
    tabBar_->removeTab(index);
    tab->setPane(nullptr);
    return tab;
}

// Only tells the bar; the view changes when the bar reports back through tabBarDidSelectTab. An
// index out of range is ignored.
void PaneController::selectTabViewItemAtIndex(int index)
{
    if (index >= 0 && index < int(tabs_.size()))
        tabBar_->setCurrentIndex(index);
}

// The same TabData changes owner, view included. Returns false, with nothing moved, for a null
// target, this pane itself or a bad index.
bool PaneController::moveTabToPane(int index, PaneController* target, int targetIndex)
{
    if (!target || target == this || index < 0 || index >= int(tabs_.size()))
        return false;
    std::unique_ptr<TabData> tab = removeTabViewItem(index);
    // Clamped here too, so that the insertion and the selection use the same index.
    targetIndex = std::clamp(targetIndex, 0, target->numberOfTabViewItems());
    target->insertTabViewItem(std::move(tab), targetIndex);
    target->selectTabViewItemAtIndex(targetIndex);
    return true;
}

// --- New tabs --------------------------------------------------------------------------

void PaneController::addNewTab(QObject*, bool afterSel)
{
    addNewTabCommon(std::nullopt, afterSel);
}

void PaneController::addNewTab(QObject*, const QString& path, bool afterSel)
{
    addNewTabCommon(path, afterSel);
}

void PaneController::clickAddNewTab(QObject* sender)
{
    addNewTab(sender, false);
}

// The index must lie between 0 and the tab count: the insertion would clamp it, but the selection
// and the lookup would not. tabs_ owns the returned tab.
TabData* PaneController::appendAndSelectNewTab(int index)
{
    insertTabViewItem(std::make_unique<TabData>(false, 0, QImage()), index);
    selectTabViewItemAtIndex(index);
    return tabViewItemAtIndex(index);
}

void PaneController::addNewTabCommon(const std::optional<QString>& path, bool afterSel)
{
    // Fetched before the new tab is selected, as its folder, sorting and column widths are copied
    // below.
    TabData* previous = selectedTabViewItem();
    // With three tabs and the second selected, afterSel gives index 2, otherwise 3, the end.
    const int index = afterSel && previous ? indexOfTabViewItem(previous) + 1 : int(tabs_.size());
    TabData* tab = appendAndSelectNewTab(index);
    FileViewController* view = tab->viewController();
    if (previous) {
        const FileViewController* from = previous->viewController();
        view->setColSortBy(from->colSortBy());
        for (size_t column = 0; column < from->arColSortType().size(); ++column)
            view->setColSortType(int(column), from->arColSortType()[column]);
        FileListView* list = previous->viewController()->fileView();
        for (const int column : kWidthColumns)
            view->fileView()->setColumnWidth(column, list->columnWidth(column));
    }
    // Comes after sorting and widths are set. With neither a path nor a previous tab, the new tab
    // gets no folder here.
    if (path)
        view->chDir(*path);
    else if (previous)
        view->chDir(previous->viewController()->currentPath());
}

bool PaneController::addTabWithSetting(const FileViewSetting& setting)
{
    return restoreTab(setting, TabSelection::Select);
}

// Appends a tab and returns true, or returns false without adding one. Select reads the folder at
// once; Keep sets only path and label and queues the read.
bool PaneController::restoreTab(const FileViewSetting& setting, TabSelection selection)
{
    if (!mayBeRead(setting.path()))
        return false;
    const int index = int(tabs_.size());
    insertTabViewItem(std::make_unique<TabData>(false, 0, QImage()), index);
    if (selection == TabSelection::Select)
        selectTabViewItemAtIndex(index);
    TabData* tab = tabViewItemAtIndex(index);
    FileViewController* view = tab->viewController();
    view->setColSortBy(setting.sortBy());
    // Slots 1 to 5 are Name, Ext, Size, Date and Kind; saveSetting reads the same slots, so both
    // must change together.
    view->setColSortType(1, setting.sortByNameAccending());
    view->setColSortType(2, setting.sortByExtAccending());
    view->setColSortType(3, setting.sortBySizeAccending());
    view->setColSortType(4, setting.sortByDateAccending());
    view->setColSortType(5, setting.sortByKindAccending());
    // A width of 0 keeps the list's own.
    const qint64 widths[] = {setting.NameColumnWidth(), setting.ExtColumnWidth(), setting.SizeColumnWidth(),
                             setting.DateColumnWidth(), setting.KindColumnWidth()};
    // A width larger than any screen (a damaged file) would leave the
    // other columns out of reach.
    const qint64 widest = FileListView::maxColumnWidth();
    // Both arrays must keep the same column order. The limit is applied in 64 bits before
    // narrowing: a saved 5000000000 becomes the widest width instead of an overflowed int.
    for (size_t i = 0; i < std::size(kWidthColumns); ++i)
        if (widths[i] > 0)
            view->fileView()->setColumnWidth(kWidthColumns[i], int(std::min(widths[i], widest)));
    if (selection == TabSelection::Select) {
        view->chDir(setting.path());
        return true;
    }
    // Its folder and label now; the folder itself is read a moment later.
    view->setCurrentPath(fileview::standardizedPath(setting.path()));
    const QString label = platform::displayName(fileview::lastPathComponent(view->currentPath()));
    tab->setLabel(label);
    tabBar_->setTabLabel(index, label);
    // Queued only after the insertion: an empty bar selects its first tab while inserting it, and
    // that selection finds nothing to load. loadSetting makes up for it at the end.
    pendingLoads_.append(tab);
    return true;
}

// removeAll returns 0 for a tab that is not waiting, so every selection may call this. The entry
// goes before chDir, so a nested call does not read the folder again.
void PaneController::loadPendingTab(TabData* tab)
{
    if (!tab || !pendingLoads_.removeAll(tab))
        return;
    FileViewController* view = tab->viewController();
    view->chDir(view->currentPath());
}

// Loads at most one waiting tab, then restarts the timer if others remain, so the folders are not
// all read in one go.
void PaneController::loadNextPendingTab()
{
    while (!pendingLoads_.isEmpty()) {
        // A copy, because loadPendingTab removes the list entry; the QPointer turns null if the
        // tab has been destroyed.
        const QPointer<TabData> tab = pendingLoads_.first();
        if (tab && indexOfTabViewItem(tab) >= 0) {
            loadPendingTab(tab);
            break;
        }
        // The tab is gone or no longer in this pane: discard the entry and try the next.
        pendingLoads_.removeFirst();
    }
    if (!pendingLoads_.isEmpty())
        pendingLoadTimer_->start();
}

void PaneController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Tabs restored before the window was shown have no timer running yet, as loadSetting starts
    // it only for a visible pane.
    if (!pendingLoads_.isEmpty() && !pendingLoadTimer_->isActive())
        pendingLoadTimer_->start();
}

// --- Closing and reopening ----------------------------------------------------------------

void PaneController::closeTab(int index)
{
    // The local pointer keeps the tab alive until its monitor is removed and its path recorded; it
    // is destroyed on return.
    std::unique_ptr<TabData> tab = removeTabViewItem(index);
    if (!tab)
        return;
    FileViewController* view = tab->viewController();
    view->uninstallFileMonitor();
    const QString path = view->currentPath();
    if (!path.isEmpty())
        closedTabPaths().append(path);
}

// Keeps the last tab open and returns false then; closeTab itself has no such check.
bool PaneController::closeCurrentTab()
{
    if (tabs_.size() <= 1)
        return false;
    closeTab(indexOfSelectedTabViewItem());
    return true;
}

void PaneController::cmdReopenClosedTab(QObject*)
{
    QStringList& paths = closedTabPaths();
    if (paths.isEmpty())
        return;
    // Close A, then B, and B comes back first. Only the path was kept: sorting and widths come
    // from the tab selected now.
    const QString path = paths.takeLast();
    // A folder that has gone since is dropped; the next reopen takes the next.
    if (isDirectoryPath(path))
        addNewTab(nullptr, path, true);
}

// Only the reopen command depends on state here; any other item, or null, is enabled.
bool PaneController::validateUserInterfaceItem(const QAction* item) const
{
    if (item && item->objectName() == QLatin1String("cmdReopenClosedTab:"))
        return !closedTabPaths().isEmpty();
    return true;
}

void PaneController::selectNextTab(bool backwards)
{
    const int count = int(tabs_.size());
    if (count == 0)
        return;
    const int selected = std::max(indexOfSelectedTabViewItem(), 0);
    // Wraps at both ends: of three tabs, forward from 2 gives 0, backwards from 0 gives 2. Adding
    // count avoids a negative remainder.
    selectTabViewItemAtIndex(backwards ? (selected + count - 1) % count : (selected + 1) % count);
}

// --- What the file views tell the pane -------------------------------------------------------

void PaneController::updateTabBar()
{
    if (TabData* tab = selectedTabViewItem())
        updateTabBar(tab->viewController());
}

void PaneController::updateTabBar(const FileViewController* view)
{
    TabData* tab = tabViewItemAtIndex(indexOfTabWithViewController(view));
    if (!tab)
        return;
    // Drawn: a byte of the name that is not UTF-8 shows as U+FFFD.
    const QString label = platform::displayName(fileview::lastPathComponent(tab->viewController()->currentPath()));
    // Stored in the tab as well, since insertTabViewItem hands this label to the bar of a pane the
    // tab moves to.
    tab->setLabel(label);
    tabBar_->setTabLabel(indexOfTabViewItem(tab), label);
}

void PaneController::processingTab(FileViewController* view, bool processing)
{
    // The bar is not touched here; it follows through the isProcessingChanged connection made in
    // insertTabViewItem.
    if (TabData* tab = tabViewItemAtIndex(indexOfTabWithViewController(view)))
        tab->setIsProcessing(processing);
}

void PaneController::repaintProcessingTab()
{
    tabBar_->repaintBusyIndicators();
}

// Exact comparison: on Linux a folder spelled in other letters is another folder.
void PaneController::updateTabViewPath(const QString& path)
{
    // Shared pointers gathered first, so the refreshes neither walk tabs_ nor depend on each tab
    // outliving the one before.
    std::vector<std::shared_ptr<FileViewController>> views;
    for (const auto& tab : tabs_)
        if (tab->viewController()->currentPath() == path)
            views.push_back(tab->viewController()->shared_from_this());
    for (const auto& view : views)
        view->refresh();
}

void PaneController::initCurrentPath()
{
    if (FileViewController* view = fileViewController())
        view->chDir(homeDirectory());
}

void PaneController::cmdSortBy(qint64 tag)
{
    int column = 0;
    bool ascending = true;
    FileViewController* view = fileViewController();
    // A tag that stands for no column and direction is ignored.
    if (!view || !filelist::columnOfSortTag(tag, column, ascending))
        return;
    view->sortByColumnAscending(filelist::columnIdentifiers().at(column), ascending);
}

// --- Settings -----------------------------------------------------------------------------------

void PaneController::saveSetting()
{
    QList<FileViewSetting>& list = isLeftPane() ? appSettings->leftPaneViews() : appSettings->rightPaneViews();
    // Rebuilt from scratch in tab order, which is the order loadSetting restores.
    list.clear();
    for (const auto& tab : tabs_) {
        FileViewController* view = tab->viewController();
        FileViewSetting setting(view->currentPath());
        setting.setSortBy(view->colSortBy());
        const auto& ascending = view->arColSortType();
        setting.setSortByNameAccending(ascending[1]);
        setting.setSortByExtAccending(ascending[2]);
        setting.setSortBySizeAccending(ascending[3]);
        setting.setSortByDateAccending(ascending[4]);
        setting.setSortByKindAccending(ascending[5]);
        const FileListView* columns = view->fileView();
        setting.setNameColumnWidth(columns->columnWidth(filelist::NameColumn));
        setting.setExtColumnWidth(columns->columnWidth(filelist::ExtColumn));
        setting.setSizeColumnWidth(columns->columnWidth(filelist::SizeColumn));
        setting.setDateColumnWidth(columns->columnWidth(filelist::DateColumn));
        setting.setKindColumnWidth(columns->columnWidth(filelist::KindColumn));
        list.append(setting);
    }
    const qint64 selected = indexOfSelectedTabViewItem();
    if (isLeftPane())
        appSettings->setLeftSelTab(selected);
    else
        appSettings->setRightSelTab(selected);
}

void PaneController::loadSetting()
{
    const bool left = isLeftPane();
    // A copy, so the loop is not disturbed if the settings list is refilled meanwhile.
    const QList<FileViewSetting> saved = left ? appSettings->leftPaneViews() : appSettings->rightPaneViews();
    const int before = int(tabs_.size());
    // Thousands of saved tabs (a file grown by accident, or a hostile one)
    // must not keep the window from opening: a pane restores at most
    // kMaxRestoredTabs, all in one batch, and selects once at the end.
    tabBar_->beginBatch();
    int restored = 0;
    for (const FileViewSetting& setting : saved) {
        if (restored >= kMaxRestoredTabs)
            break;
        // Only tabs really made count towards the limit; unreadable folders do not use it up.
        if (restoreTab(setting, TabSelection::Keep))
            ++restored;
    }
    tabBar_->endBatch();
    if (int(tabs_.size()) == before)
        return;
    const qint64 selected = left ? appSettings->leftSelTab() : appSettings->rightSelTab();
    // With three tabs, a saved 7 selects 2 and a saved -1 selects 0.
    selectTabViewItemAtIndex(int(std::clamp<qint64>(selected, 0, qint64(tabs_.size()) - 1)));
    // The tab on show reads its folder now; the others once the window is up.
    loadPendingTab(selectedTabViewItem());
    if (isVisible() && !pendingLoads_.isEmpty())
        pendingLoadTimer_->start();
}

// --- The tab bar's callbacks ----------------------------------------------------------------------

void PaneController::tabBarDidSelectTab(PaneTabBar*, int index)
{
    // Qt reports -1 once the last tab is gone; there is no view to show then.
    TabData* tab = tabViewItemAtIndex(index);
    if (!tab)
        return;
    tabView_->setCurrentWidget(tab->view());
    // The bar also reports a selected tab whose index merely shifted.
    if (tab == lastSelected_)
        return;
    // Set before the handler runs, so a repeated report of the same tab meanwhile stops above.
    lastSelected_ = tab;
    tabViewDidSelectTabViewItem(tab);
}

void PaneController::tabViewDidSelectTabViewItem(TabData* tab)
{
    // A tab still waiting for its turn is read as soon as it is selected.
    loadPendingTab(tab);
    if (QWidget* view = fileView(); view && view->window() == window())
        focusFileView();
    updateVolumeBar();
    paneHost()->closeQuickLook();
    tab->viewController()->forceToRefreshThumbnailView();
}

// The bar has already moved its own tab; this brings tabs_ into the same order. From A B C D, 0 to
// 2 gives B C A D, and 3 to 1 gives A D B C.
void PaneController::tabBarDidMoveTab(PaneTabBar*, int from, int to)
{
    const int count = int(tabs_.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    if (from < to)
        std::rotate(tabs_.begin() + from, tabs_.begin() + from + 1, tabs_.begin() + to + 1);
    else
        std::rotate(tabs_.begin() + to, tabs_.begin() + from, tabs_.begin() + from + 1);
}

void PaneController::tabBarDidCloseTab(PaneTabBar*, int index)
{
    closeTab(index);
}

// A pane's only tab cannot be dragged away, which would leave the pane empty.
bool PaneController::tabBarShouldDragTab(PaneTabBar*, int)
{
    return tabs_.size() > 1;
}

bool PaneController::tabBarShouldDropTab(PaneTabBar*, PaneTabBar*, int)
{
    return true;
}

// Called on the receiving pane, for tabs from another bar only; a drop on the tab's own bar
// arrives as tabBarDidMoveTab.
void PaneController::tabBarDidDropTab(PaneTabBar*, PaneTabBar* source, int sourceIndex, int index)
{
    for (PaneController* pane : std::as_const(livePanes()))
        if (pane->tabBar_ == source) {
            pane->moveTabToPane(sourceIndex, this, index);
            return;
        }
}

// The index is -1 for a click beside the tabs.
void PaneController::tabBarDidClick(PaneTabBar*, int index)
{
    cmdQuickBookmark(tabViewItemAtIndex(index));
}

void PaneController::tabBarDidClickAddTab(PaneTabBar*)
{
    clickAddNewTab(tabBar_);
}
