// The real panes behind the shell's pane and file-view interfaces, and the
// window's side of what a pane asks of it.
#include "app/AppPanes.h"

#include "app/AppController.h"
#include "panes/FileViewController.h"
#include "panes/PaneController.h"
#include "panes/PaneHost.h"
#include "panes/TabData.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPointer>

namespace {

// Adapters join the controller and the panes in both directions. Commands and queries from the
// controller pass through one access object per pane and one for file views, which forward them to
// the pane or view concerned. What a pane asks of the window goes the other way, through a single
// host that hands it to the controller. The host's two pane pointers are the shared state:
// creating a pane fills them, and the file-view lookups read them. The factory must therefore be
// obtained first, then the panes created, then the panes started.
class WindowPaneHost : public PaneHost {
public:
    PaneController* leftPane() const override { return left; }
    PaneController* rightPane() const override { return right; }
    void closeQuickLook() override
    {
        if (appController)
            appController->closeQuickLook();
    }
    // The pane fills this menu and enables its items itself, which is why the controller's
    // validation pass leaves the same menu out. Null until the controller and its menu item exist.
    QMenu* ejectMenu() const override
    {
        return appController && appController->ejectMenu ? appController->ejectMenu->menu() : nullptr;
    }
    bool isCommandAvailable(const QString& action) const override
    {
        return AppController::isCommandAvailable(action);
    }
    void cmdAddBookmark(QObject* sender) override { perform("cmdAddBookmark:", sender); }
    void cmdEditBookmark(QObject* sender) override { perform("cmdEditBookmark:", sender); }
    // The command table has no handler under this name, so performCommand returns at its lookup
    // and nothing happens.
    void cmdSyncBookmark(QObject* sender) override { perform("cmdSyncBookmark:", sender); }

    // Guarded pointers, not owners: each turns null when its pane is deleted, so every reader has
    // to test for null.
    QPointer<PaneController> left;
    QPointer<PaneController> right;

private:
    // Going through performCommand instead of calling the handler directly keeps the command
    // table, the check of a QAction sender and the validation that follows in force for requests
    // from a pane.
    static void perform(const char* action, QObject* sender)
    {
        if (appController)
            appController->performCommand(QString::fromLatin1(action), sender);
    }
};

WindowPaneHost& windowPaneHost()
{
    // Built on first use and kept until the program ends, as setPaneHost is given its bare
    // address.
    static WindowPaneHost host;
    return host;
}

// Forwards to one pane without owning it: destroying this object leaves the pane alive, and once
// the pane is gone the calls do nothing or return null or false.
class PaneControllerAccess : public PaneAccess {
public:
    explicit PaneControllerAccess(PaneController* pane) : pane_(pane) {}

    QWidget* view() const override { return pane_; }
    FileViewController* fileViewController() const override { return pane_ ? pane_->fileViewController() : nullptr; }
    QWidget* fileView() const override { return pane_ ? pane_->fileView() : nullptr; }
    void saveSetting() override
    {
        if (pane_)
            pane_->saveSetting();
    }
    bool isUnmountable() const override { return pane_ && pane_->isUnmountable(); }
    // The list of closed tabs belongs to the class, not to one pane, so both sides give the same
    // answer, even after this pane is gone.
    bool canReopenClosedTab() const override { return !PaneController::closedTabPaths().isEmpty(); }
    void selectNextTab(bool backwards) override
    {
        if (pane_)
            pane_->selectNextTab(backwards);
    }
    // Handles just these five commands and ignores any other name, so a new pane command needs a
    // branch here as well as its entry in the command table.
    void perform(const QString& action, QObject* sender) override
    {
        if (!pane_)
            return;
        const qint64 tag = menuTag(sender);
        if (action == QLatin1String("cmdQuickBookmark:"))
            pane_->cmdQuickBookmark(sender);
        else if (action == QLatin1String("cmdQuickBookmarkMenu:"))
            pane_->cmdQuickBookmarkMenu(tag);
        else if (action == QLatin1String("cmdGotoSpecialFolder:"))
            pane_->cmdGotoSpecialFolder(tag);
        else if (action == QLatin1String("cmdUnmountVolume:"))
            pane_->cmdUnmountVolume(qobject_cast<QWidget*>(sender));
        else if (action == QLatin1String("cmdReopenClosedTab:"))
            pane_->cmdReopenClosedTab(sender);
    }
    void clickVolumesPopup() override
    {
        if (pane_ && pane_->popupVolumes())
            pane_->popupVolumes()->showPopup();
    }
    void updateTabViewPath(const QString& path) override
    {
        if (pane_)
            pane_->updateTabViewPath(path);
    }
    void reloadConfigAll() override
    {
        if (pane_)
            pane_->reloadConfigAll();
    }
    void refreshVolumes() override
    {
        if (pane_)
            pane_->refreshVolumes();
    }
    void updateVolumeBar() override
    {
        if (pane_)
            pane_->updateVolumeBar();
    }
    void refresh() override
    {
        if (pane_)
            pane_->refresh();
    }
    void addNewTab(QObject* sender, bool afterSel) override
    {
        if (pane_)
            pane_->addNewTab(sender, afterSel);
    }
    void addNewTab(QObject* sender, const QString& path, bool afterSel) override
    {
        if (pane_)
            pane_->addNewTab(sender, path, afterSel);
    }
    bool closeCurrentTab() override { return pane_ && pane_->closeCurrentTab(); }
    // Swaps the selected tabs of two panes, each landing at the index the other left. With left
    // tab 2 and right tab 0 selected, the right tab ends at left index 2 and the left tab at right
    // index 0. Nothing changes if either pane has no selected tab or both accesses lead to the
    // same pane.
    void exchangeSelectedTab(PaneAccess& other) override
    {
        auto* access = dynamic_cast<PaneControllerAccess*>(&other);
        PaneController* there = access ? access->pane_.data() : nullptr;
        if (!pane_ || !there || there == pane_)
            return;
        // Both indexes are read before anything is removed, since taking a tab out can change the
        // selection.
        const int here = pane_->indexOfSelectedTabViewItem();
        const int thereIndex = there->indexOfSelectedTabViewItem();
        if (here < 0 || thereIndex < 0)
            return;
        // Taken out, not closed: each tab keeps its view and its watch.
        std::unique_ptr<TabData> mine = pane_->removeTabViewItem(here);
        std::unique_ptr<TabData> theirs = there->removeTabViewItem(thereIndex);
        // Both tabs are out by now, so each index is again a valid place to insert, even in a pane
        // that held a single tab.
        pane_->insertTabViewItem(std::move(theirs), here);
        there->insertTabViewItem(std::move(mine), thereIndex);
        pane_->selectTabViewItemAtIndex(here);
        there->selectTabViewItemAtIndex(thereIndex);
    }

private:
    // A missing sender, or one without a "tag" property, counts as tag 0.
    static qint64 menuTag(const QObject* sender)
    {
        const QVariant tag = sender ? sender->property("tag") : QVariant();
        return tag.isValid() ? tag.toLongLong() : 0;
    }

    QPointer<PaneController> pane_;
};

class PaneFileViewAccess : public FileViewAccess {
public:
    FileViewController* fileViewOfWidget(const QWidget* widget) const override
    {
        if (!widget)
            return nullptr;
        for (PaneController* pane : {windowPaneHost().leftPane(), windowPaneHost().rightPane()}) {
            if (!pane)
                continue;
            const QWidget* shown = pane->fileView();
            // isAncestorOf is false for the widget itself, hence the separate comparison. Focus on
            // a child of the file view counts as focus on the view; a widget elsewhere in the pane
            // does not.
            if (shown && (widget == shown || shown->isAncestorOf(widget)))
                return pane->fileViewController();
        }
        return nullptr;
    }

    QWidget* currentView(FileViewController* view) const override
    {
        for (PaneController* pane : {windowPaneHost().leftPane(), windowPaneHost().rightPane()})
            if (pane && view && pane->fileViewController() == view)
                return pane->fileView();
        return nullptr;
    }

    std::vector<std::shared_ptr<FileData>> selectedItems(FileViewController* view) const override
    {
        return view ? view->selectedItems() : std::vector<std::shared_ptr<FileData>>();
    }

    SelectionFacts selectionFacts(FileViewController* view) const override
    {
        if (!view)
            return {};
        const FileViewController::SelectionSummary& summary = view->selectionSummary();
        // The order must follow the fields of SelectionFacts: count, first, anyFolder.
        return {summary.count, summary.first, summary.anyFolder};
    }

    // -1 stands for no view, as 0 would be a real row.
    qint64 selectedIndex(FileViewController* view) const override { return view ? view->selectedIndex() : -1; }

    bool selectItem(FileViewController* view, const QString& fileName) override
    {
        return view && view->selectItem(fileName);
    }

    void sortByColumn(FileViewController* view, const QString& column, bool toggle) override
    {
        if (view)
            view->sortByColumn(column, toggle);
    }

    void reloadData(FileViewController* view) override
    {
        if (view)
            view->reloadData();
    }

    void popupMenu(FileViewController* view) override
    {
        if (view)
            view->popupMenu();
    }
    void updateThumbnailSize(FileViewController* view) override
    {
        if (view)
            view->updateThumbnailSize();
    }
};

} // namespace

PanesFactory appPanesFactory()
{
    // Set before any pane is constructed, so a pane finds its host from the start.
    setPaneHost(&windowPaneHost());
    PanesFactory factory;
    factory.createPane = [](PaneSide side) -> std::unique_ptr<PaneAccess> {
        // Created without a parent; the split view takes ownership when the pane's widget is
        // inserted. Until then nothing deletes it, not even the access object returned here.
        auto* pane = new PaneController;
        (side == PaneSide::Left ? windowPaneHost().left : windowPaneHost().right) = pane;
        return std::make_unique<PaneControllerAccess>(pane);
    };
    // To be called after createPane has run for both sides, so that a starting pane can already
    // reach its neighbour through the host.
    factory.panesCreated = [] {
        // The left pane starts first; each knows its side by then.
        for (PaneController* pane : {windowPaneHost().leftPane(), windowPaneHost().rightPane()})
            if (pane)
                pane->awakeFromNib();
    };
    factory.createFileViewAccess = [] { return std::make_unique<PaneFileViewAccess>(); };
    return factory;
}
