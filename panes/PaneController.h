#pragma once
// One of the window's two panes: a location bar (volume pop-up, quick menu,
// path field, eject button and sort pop-up) over a tab bar over the tabs,
// each tab a folder view of its own (TabData).
//
// The pane creates, selects, closes and reopens its tabs, saves them into the
// settings and restores them, and keeps the location bar in step with the
// selected tab. A tab that moves to the other pane is not closed: it keeps
// its file view, its folder and its folder watch.
//
// The pane knows which side it is by asking the window (PaneHost) for its
// left pane. Everything runs on the main thread, except the eject threads.
#include "model/FileViewSetting.h"
#include "panes/PaneTabBar.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class FileViewController;
class QAction;
class QComboBox;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolButton;
class TabData;

class PaneController : public QWidget, private PaneTabBarDelegate {
    Q_OBJECT
public:
    explicit PaneController(QWidget* parent = nullptr);
    ~PaneController() override;

    // The pane's start, once the window has made it its left or right pane:
    // the volume list, then the tabs saved for its side, or one tab that
    // opens the home folder a moment later.
    void awakeFromNib();

    bool isLeftPane() const;
    // The window's other pane; null without a window.
    PaneController* otherPane() const;

    // --- Look-ups ---------------------------------------------------------

    // The file view of the selected tab; null without one.
    FileViewController* fileViewController() const;
    // The widget that shows the selected tab's folder; null without a tab.
    QWidget* fileView() const;

    QStackedWidget* tabView() const { return tabView_; }
    PaneTabBar* tabBar() const { return tabBar_; }
    QComboBox* popupVolumes() const { return popupVolumes_; }
    QComboBox* comboPath() const { return comboPath_; }
    QToolButton* quickMenuButton() const { return quickMenuButton_; }
    QMenu* quickMenu() const { return quickMenu_; }
    QToolButton* unmountButton() const { return unmountButton_; }
    QComboBox* popupSortBy() const { return popupSortBy_; }
    // Nothing sets it; the window's Unmount command reads it.
    bool isUnmountable() const { return isUnmountable_; }

    // --- Tab view items -----------------------------------------------------

    int numberOfTabViewItems() const { return int(tabs_.size()); }
    TabData* tabViewItemAtIndex(int index) const;
    TabData* selectedTabViewItem() const;
    // -1 without tabs.
    int indexOfSelectedTabViewItem() const;
    int indexOfTabViewItem(const TabData* tab) const;
    // The index of the tab whose file view this is; -1 when none.
    int indexOfTabWithViewController(const FileViewController* view) const;
    void selectTabViewItemAtIndex(int index);
    // Takes a tab out without closing it (a move to the other pane): it
    // keeps its file view and folder watch. Null for a bad index.
    std::unique_ptr<TabData> removeTabViewItem(int index);
    // Puts a tab in at index (clamped), without selecting it.
    void insertTabViewItem(std::unique_ptr<TabData> tab, int index);
    // Moves a tab of this pane into the other one at index and selects it
    // there; the drop of a tab on the other bar.
    bool moveTabToPane(int index, PaneController* target, int targetIndex);

    // --- Tabs ---------------------------------------------------------------

    // A new tab on the selected tab's folder, sort and columns, after the
    // selected tab or at the end.
    void addNewTab(QObject* sender, bool afterSel);
    // A new tab on a folder (with the selected tab's sort and columns).
    void addNewTab(QObject* sender, const QString& path, bool afterSel);
    // A new tab at the end restored from a saved state, selected; nothing
    // (NO) when the folder may not be read.
    bool addTabWithSetting(const FileViewSetting& setting);
    // The most tabs a pane restores from the settings.
    static constexpr int kMaxRestoredTabs = 100;
    // The bar's add button: a new tab at the end.
    void clickAddNewTab(QObject* sender);
    // Closes the selected tab; NO (and nothing) with a single tab.
    bool closeCurrentTab();
    // YES: the tab before the selected one (the last after the first); NO: the next.
    void selectNextTab(bool backwards);
    void cmdReopenClosedTab(QObject* sender);
    // For "cmdReopenClosedTab:": YES while a closed tab can be reopened; YES for anything else.
    bool validateUserInterfaceItem(const QAction* item) const;
    // The selected tab's label follows its folder.
    void updateTabBar();
    // The label of the tab of this view follows its folder, selected or not
    // (a background tab whose folder fell back to an ancestor).
    void updateTabBar(const FileViewController* view);
    void processingTab(FileViewController* view, bool processing);
    // Repaints the busy indicators now (a load's wait loop handles no events).
    void repaintProcessingTab();
    // Reloads in place every tab showing exactly this folder.
    void updateTabViewPath(const QString& path);
    // Restored tabs whose folders are still to be read (they are, once the
    // window shows, one per turn of the event loop).
    bool hasPendingLoads() const { return !pendingLoads_.isEmpty(); }
    void loadSetting();
    void saveSetting();
    // Opens the home folder in the selected tab. The pane's start calls it a
    // moment after making its first tab, unless that tab has shown a folder
    // by then.
    void initCurrentPath();
    // The sort pop-up: tag 0 to 9 -> Name, Ext, Size, Date, Kind, even ascending.
    void cmdSortBy(qint64 tag);

    // The folders of closed tabs, most recent last; shared by both panes and
    // kept for the run.
    static QStringList& closedTabPaths();

    // --- Location bar ---------------------------------------------------------

    // Reloads the selected tab's folder in place.
    void refresh();
    // Rebuilds the volume table, the volume pop-up and the quick menu.
    void refreshVolumes();
    // The volume pop-up, Eject menu, eject button and path history follow the
    // selected tab's folder.
    void updateVolumeBar();
    // Applies the theme to every tab again.
    void reloadConfigAll();
    // The volume of the table under this tag opens in the selected tab, or in
    // a new tab at the end right after a quick menu from the empty tab bar.
    void selectVolume(qint64 tag);
    // 1 Desktop, 2 Applications, 3 Documents, 4 Downloads, anything else home.
    void cmdGotoSpecialFolder(qint64 tag);
    // Pops up the quick menu: at the pointer for no sender, a tab (TabData)
    // or a file view, else under the quick-menu button. With no sender, the
    // volume or bookmark chosen next opens in a new tab.
    void cmdQuickBookmark(QObject* sender);
    // Opens the bookmark at this index: in a new tab after the selected one
    // (after a quick menu from the empty tab bar, or with Shift), in a new tab
    // of the other pane (Alt), else in the selected tab. The first form reads
    // the modifier keys held now.
    void cmdQuickBookmarkMenu(qint64 tag);
    void cmdQuickBookmarkMenu(qint64 tag, Qt::KeyboardModifiers modifiers);
    // The path field's text was confirmed.
    void updateCombo(QObject* sender);
    // The user picked an entry of the path history.
    void comboBoxSelectionDidChange();
    // Pops up the menu of removable volumes under the sender.
    void cmdUnmountVolume(QWidget* sender);
    // Ejects the volume of this tag, or every removable one for -1, each on
    // its own thread, and shows the volumes folder at once.
    void cmdEjectVolume(qint64 tag);
    // Starts an eject thread for the volume mounted there (none: it fails).
    void EjectDiskAsync(const std::optional<QString>& volumePath);

    // One-shot for the whole process: the next volume or bookmark chosen from
    // a quick menu opens in a new tab.
    static bool quickMenuOpensNewTab();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // PaneTabBarDelegate
    void tabBarDidSelectTab(PaneTabBar* bar, int index) override;
    void tabBarDidMoveTab(PaneTabBar* bar, int from, int to) override;
    void tabBarDidCloseTab(PaneTabBar* bar, int index) override;
    bool tabBarShouldDragTab(PaneTabBar* bar, int index) override;
    bool tabBarShouldDropTab(PaneTabBar* bar, PaneTabBar* source, int sourceIndex) override;
    void tabBarDidDropTab(PaneTabBar* bar, PaneTabBar* source, int sourceIndex, int index) override;
    void tabBarDidClick(PaneTabBar* bar, int index) override;
    void tabBarDidClickAddTab(PaneTabBar* bar) override;

    void buildLocationBar();
    void buildSortMenu();
    void validateQuickMenu();
    void applyTemplateImages();
    void tabViewDidSelectTabViewItem(TabData* tab);
    void addNewTabCommon(const std::optional<QString>& path, bool afterSel);
    enum class TabSelection { Select, Keep };
    bool restoreTab(const FileViewSetting& setting, TabSelection selection);
    // Restored tabs that are not shown yet read their folders once the window
    // is up, one per turn of the event loop, or at once when selected first.
    void loadPendingTab(TabData* tab);
    void loadNextPendingTab();
    TabData* appendAndSelectNewTab(int index);
    void closeTab(int index);
    std::optional<QString> selectedFolderResolved() const;
    void focusFileView();
    void updatePathHistory(const std::optional<QString>& folder);
    QList<qint64> removableVolumeTags() const;
    void popUpMenu(QMenu* menu, const QPoint& globalPosition);
    // Both panes, to find the pane of a dragged tab's bar.
    static QList<PaneController*>& livePanes();

    PaneTabBar* tabBar_ = nullptr;
    QStackedWidget* tabView_ = nullptr;
    QComboBox* popupVolumes_ = nullptr;
    QToolButton* quickMenuButton_ = nullptr;
    QMenu* quickMenu_ = nullptr;
    QComboBox* comboPath_ = nullptr;
    QToolButton* unmountButton_ = nullptr;
    QComboBox* popupSortBy_ = nullptr;
    QMenu* unmountMenu_ = nullptr;
    bool isUnmountable_ = false;

    std::vector<std::unique_ptr<TabData>> tabs_; // in bar order
    QList<QPointer<TabData>> pendingLoads_;
    QTimer* pendingLoadTimer_ = nullptr;
    const TabData* lastSelected_ = nullptr;      // identity only, never read through
};
