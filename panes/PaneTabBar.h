#pragma once
// The tab bar over a pane's tabs: one tab per tab of the pane with its label,
// a close button on every tab but the only one, a busy indicator, an add-tab
// button and a menu of the tabs that do not fit.
//
// Tabs are dragged along the bar to reorder them, or onto the other pane's
// bar, which moves them there; a tab dropped anywhere else goes back, so no
// tab leaves the window. While files are dragged over a tab, the tab is
// selected after a moment so the drop can go into its list. A double-click,
// a right-click or a Control-click (Meta here) reports the tab under the
// pointer, or none on the empty bar. With Alt held, moving the pointer over
// a tab selects it.
//
// The bar holds no tab state of its own beyond the labels: the pane owns the
// tabs and answers the bar's questions through PaneTabBarDelegate.
//
// Main thread only.
#include <QPointer>
#include <QString>
#include <QWidget>

class PaneTabBar;
class PaneTabStrip;
class QMenu;
class QMimeData;
class QTabBar;
class QTimer;
class QToolButton;

class PaneTabBarDelegate {
public:
    virtual ~PaneTabBarDelegate() = default;
    // The selected tab changed (by a click, a command, a new tab or a move).
    virtual void tabBarDidSelectTab(PaneTabBar* bar, int index) = 0;
    // The user moved a tab along the bar.
    virtual void tabBarDidMoveTab(PaneTabBar* bar, int from, int to) = 0;
    // The tab's close button was clicked; the delegate removes the tab.
    virtual void tabBarDidCloseTab(PaneTabBar* bar, int index) = 0;
    virtual bool tabBarShouldDragTab(PaneTabBar* bar, int index) = 0;
    virtual bool tabBarShouldDropTab(PaneTabBar* bar, PaneTabBar* source, int sourceIndex) = 0;
    // A tab of another bar was dropped here; the delegate takes it from the
    // source bar's delegate and inserts it at index.
    virtual void tabBarDidDropTab(PaneTabBar* bar, PaneTabBar* source, int sourceIndex, int index) = 0;
    // A double-click, right-click or Control-click; index -1 on the empty bar.
    virtual void tabBarDidClick(PaneTabBar* bar, int index) = 0;
    virtual void tabBarDidClickAddTab(PaneTabBar* bar) = 0;
};

class PaneTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumTabWidth = 100;
    static constexpr int kMaximumTabWidth = 280;
    // How long files must hover over a tab before it is selected.
    static constexpr int kSpringLoadingDelayMs = 500;

    explicit PaneTabBar(QWidget* parent = nullptr);
    ~PaneTabBar() override;

    void setDelegate(PaneTabBarDelegate* delegate) { delegate_ = delegate; }
    PaneTabBarDelegate* delegate() const { return delegate_; }

    // Set-up.
    void setShowAddTabButton(bool show);
    void setAllowsOptionHoverSelection(bool allow) { optionHoverSelects_ = allow; }
    void setCanCloseOnlyTab(bool canClose);
    void setPreferredTabWidth(int width);
    int preferredTabWidth() const { return preferredTabWidth_; }

    // While many tabs are put in at once: the close buttons and the overflow
    // button are brought up to date once, when the batch ends, instead of
    // after every tab.
    void beginBatch();
    void endBatch();

    // Tabs.
    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    void insertTab(int index, const QString& label);
    void removeTab(int index);
    QString tabLabel(int index) const;
    void setTabLabel(int index, const QString& label);
    int tabAt(const QPoint& barPosition) const;

    // The busy indicator of a tab, in place of its close button while busy;
    // a change is painted at once, since the main thread handles no events
    // while a folder loads.
    void setTabBusy(int index, bool busy);
    bool isTabBusy(int index) const;
    // Repaints the spinning indicators now; called from a load's wait loop.
    void repaintBusyIndicators();
    QWidget* busyIndicator(int index) const;

    // Tabs that do not fit, in bar order; the overflow menu lists them.
    QList<int> hiddenTabIndexes() const;

    // Drop of a dragged tab: the index a drop at the point inserts at, and
    // the drop itself. A tab from this bar moves along it; one from another
    // bar moves into this bar's pane. NO when the delegate refuses.
    int dropIndexAt(const QPoint& barPosition) const;
    bool dropTab(PaneTabBar* source, int sourceIndex, int index);

    // Loads the light or dark button images for the current appearance.
    void reloadButtonImages();

    QTabBar* tabStrip() const;
    QToolButton* addTabButton() const { return addButton_; }
    QToolButton* overflowButton() const { return overflowButton_; }
    QMenu* overflowMenu() const { return overflowMenu_; }
    // The tab's close button; null on the only tab (and without a tab).
    QToolButton* closeButton(int index) const;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class PaneTabStrip;

    // The bar and the tab of the tab drag in progress, if the data is one.
    struct DraggedTab {
        PaneTabBar* source = nullptr;
        int index = -1;
    };
    static DraggedTab draggedTab(const QMimeData* data);

    void startTabDrag(int index);
    void reportClick(int index);
    void closeButtonClicked(QWidget* corner);
    void updateCloseButtons();
    void updateOverflowButton();
    void tabsChanged();
    void fillOverflowMenu();
    void springLoadTab();

    PaneTabBarDelegate* delegate_ = nullptr;
    PaneTabStrip* strip_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QToolButton* overflowButton_ = nullptr;
    QMenu* overflowMenu_ = nullptr;
    QTimer* springTimer_ = nullptr;
    int springIndex_ = -1;
    bool optionHoverSelects_ = false;
    bool canCloseOnlyTab_ = true;
    int preferredTabWidth_ = 150;
    bool darkImages_ = false;
    int batchDepth_ = 0;
};
