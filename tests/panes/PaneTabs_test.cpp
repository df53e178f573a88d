// The tabs of the two panes: making, selecting, closing, reopening, moving
// and restoring them, and the tab bar that shows them.
#include "PaneTestWindow.h"

#include "panes/FileListSort.h"
#include "panes/FileListView.h"
#include "panes/FolderWatcher.h"
#include "platform/InotifyWatcher.h"
#include "support/TempTree.h"
#include "util/PathHelpers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Looks only at the rows the view has already loaded and never rereads the folder, so a file just
// written to disk stays unseen until the view reloads. Names must match exactly, including case.
bool hasRow(const FileViewController* view, const QString& fileName)
{
    for (const auto& row : view->listFiles())
        if (row->getFileName() == fileName)
            return true;
    return false;
}

// Reads the labels from the bar rather than from the pane's tabs, so comparing them with
// tabFolders() shows whether the two still agree. tabLabel() gives the name as the user sees it,
// without the doubled ampersands the strip stores.
QStringList barLabels(const PaneController* pane)
{
    QStringList labels;
    for (int i = 0; i < pane->tabBar()->count(); ++i)
        labels << pane->tabBar()->tabLabel(i);
    return labels;
}

// Gives each test four real folders and saved settings that restore A, B and C on the left and D
// on the right, with the first tab of each pane selected. The window is made in the test body and
// not here, so a test can still change the settings before the panes read them.
class PaneTabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list of closed tabs is static, shared by both panes and by all tests in the process.
        // Paths left by an earlier test would upset the checks on its size and on whether
        // reopening is enabled.
        PaneController::closedTabPaths().clear();
        a = tree.folder(QStringLiteral("A"));
        b = tree.folder(QStringLiteral("B"));
        c = tree.folder(QStringLiteral("C"));
        d = tree.folder(QStringLiteral("D"));
        appSettings->setLeftPaneViews(savedTabs({a, b, c}));
        appSettings->setRightPaneViews(savedTabs({d}));
        appSettings->setLeftSelTab(0);
        appSettings->setRightSelTab(0);
        appSettings->bookmarks().clear();
    }
    // The test body's windows are already destroyed when this runs, so whatever they wrote to the
    // settings is cleared too. The settings outlive the fixture and would otherwise carry this
    // test's folder paths into the next one.
    void TearDown() override
    {
        appSettings->leftPaneViews().clear();
        appSettings->rightPaneViews().clear();
        PaneController::closedTabPaths().clear();
    }

    // Declared before the tree, so it is constructed first and destroyed last, and the mount scope
    // covers the whole life of the test folders.
    MountTableScope mounts;
    TempTree tree;
    // Full paths of the folders A to D, filled in by SetUp() and compared directly with what the
    // views report as their current path.
    QString a, b, c, d;
};

TEST_F(PaneTabs, NewTabsRepeatTheSelectedTabWhereTheyAreAsked)
{
    PaneTestWindow w;
    PaneController* pane = w.left;
    ASSERT_EQ(tabFolders(pane), QStringList({a, b, c}));
    pane->selectTabViewItemAtIndex(0);
    FileViewController* first = pane->fileViewController();
    // The first tab gets a sort and widths of its own, so the checks below can tell a copied tab
    // from a fresh one. Sort directions are indexed from 1 in the order Name, Ext, Size, Date,
    // Kind, which makes 3 the entry for Size.
    first->setColSortBy(QStringLiteral("Size"));
    first->setColSortType(3, false);
    first->fileView()->setColumnWidth(filelist::NameColumn, 211);
    first->fileView()->setColumnWidth(filelist::KindColumn, 97);

    // The add button appends; the new-tab command inserts after the selected tab.
    pane->tabBar()->addTabButton()->click();
    ASSERT_EQ(tabFolders(pane), QStringList({a, b, c, a}));
    EXPECT_EQ(pane->indexOfSelectedTabViewItem(), 3);
    FileViewController* added = pane->fileViewController();
    EXPECT_NE(added, first);
    EXPECT_EQ(added->colSortBy(), QStringLiteral("Size"));
    EXPECT_FALSE(added->arColSortType()[3]);
    EXPECT_EQ(added->fileView()->columnWidth(filelist::NameColumn), 211);
    EXPECT_EQ(added->fileView()->columnWidth(filelist::KindColumn), 97);
    // The stacked widget and the pane's own selection are separate, so the page actually shown is
    // checked as well as the index.
    EXPECT_EQ(pane->tabView()->currentWidget(), pane->selectedTabViewItem()->view());

    pane->selectTabViewItemAtIndex(1);
    // The flag asks for the place after the selected tab. With B selected at index 1 its copy goes
    // to index 2 and becomes the selected tab, which decides where the next insertion lands.
    pane->addNewTab(nullptr, true);
    EXPECT_EQ(tabFolders(pane), QStringList({a, b, b, c, a}));
    EXPECT_EQ(pane->indexOfSelectedTabViewItem(), 2);

    // This overload takes the folder to open instead of repeating the selected one. The selected
    // tab is now the second B at index 2, so D goes to index 3, ahead of C.
    pane->addNewTab(nullptr, d, true);
    EXPECT_EQ(tabFolders(pane), QStringList({a, b, b, d, c, a}));
    EXPECT_EQ(barLabels(pane), QStringList({"A", "B", "B", "D", "C", "A"}));
}

TEST_F(PaneTabs, SelectingATabEmptiesThePreviewAndFollowsItsFolder)
{
    PaneTestWindow w;
    // Building the window may already have closed the preview some number of times, so the test
    // counts from here instead of from zero.
    const int closesBefore = w.host.quickLookCloses;
    w.left->selectTabViewItemAtIndex(2);
    EXPECT_EQ(w.host.quickLookCloses, closesBefore + 1);
    EXPECT_EQ(w.left->comboPath()->currentText(), c);
    // A tab whose index merely shifts is not selected again.
    w.left->removeTabViewItem(0);
    // Removing A moves the selected tab from index 2 to index 1 while C stays on show. Treating
    // that shift as a new selection would close the preview a second time.
    EXPECT_EQ(w.host.quickLookCloses, closesBefore + 1);
    EXPECT_EQ(w.left->fileViewController()->currentPath(), c);
}

TEST_F(PaneTabs, NextAndPreviousTabWrapAround)
{
    PaneTestWindow w;
    w.left->addNewTab(nullptr, d, false);
    struct Case {
        int from;
        bool backwards;
        int to;
    };
    // With four tabs the valid indexes are 0 to 3. Going back from 0 must give 3 and going forward
    // from 3 must give 0; the other two cases are plain steps that must not wrap.
    const Case cases[] = {{0, true, 3}, {3, false, 0}, {1, false, 2}, {2, true, 1}};
    for (const Case& step : cases) {
        SCOPED_TRACE(testing::Message() << step.from << (step.backwards ? " back" : " forward"));
        w.left->selectTabViewItemAtIndex(step.from);
        w.left->selectNextTab(step.backwards);
        EXPECT_EQ(w.left->indexOfSelectedTabViewItem(), step.to);
    }
}

TEST_F(PaneTabs, TheOnlyTabCannotBeClosedNorDragged)
{
    PaneTestWindow w;
    PaneController* pane = w.right;
    ASSERT_EQ(pane->numberOfTabViewItems(), 1);
    EXPECT_EQ(pane->tabBar()->closeButton(0), nullptr);
    EXPECT_FALSE(pane->closeCurrentTab());
    // Dragging is refused even towards the other pane, because taking the only tab would leave its
    // own pane with none. The arguments are the source bar, the tab's index there and the gap to
    // drop it into.
    EXPECT_FALSE(w.left->tabBar()->dropTab(pane->tabBar(), 0, 0));
    EXPECT_EQ(pane->numberOfTabViewItems(), 1);
    // A refused close must not record the folder either, or reopening would offer a tab that is
    // still open.
    EXPECT_TRUE(PaneController::closedTabPaths().isEmpty());

    // A second tab gives both their close buttons.
    pane->addNewTab(nullptr, false);
    EXPECT_NE(pane->tabBar()->closeButton(0), nullptr);
    EXPECT_NE(pane->tabBar()->closeButton(1), nullptr);
}

TEST_F(PaneTabs, ClosedTabsReopenMostRecentFirstAfterTheSelectedTab)
{
    PaneTestWindow w;
    PaneController* pane = w.left;
    QAction reopen;
    // The action carries nothing but its object name, so that name is what the pane goes by when
    // it decides whether the command is enabled.
    reopen.setObjectName(QStringLiteral("cmdReopenClosedTab:"));
    EXPECT_FALSE(pane->validateUserInterfaceItem(&reopen));

    pane->selectTabViewItemAtIndex(0);
    EXPECT_TRUE(pane->closeCurrentTab()); // A
    // A background tab closes by its own button.
    ASSERT_EQ(tabFolders(pane), QStringList({b, c}));
    // C is selected so that B is in the background; the button on tab 0 must close its own tab and
    // not the selected one.
    pane->selectTabViewItemAtIndex(1);
    pane->tabBar()->closeButton(0)->click(); // B
    ASSERT_EQ(tabFolders(pane), QStringList({c}));
    EXPECT_EQ(PaneController::closedTabPaths(), QStringList({a, b}));
    EXPECT_TRUE(pane->validateUserInterfaceItem(&reopen));

    pane->addNewTab(nullptr, d, false);
    // The closed list holds A then B and is taken from the end. With C selected, B goes in at
    // index 1 and becomes selected, so A then follows it and gives C, B, A, D. If B were not
    // selected on reopening, A would land before it.
    pane->selectTabViewItemAtIndex(0);
    pane->cmdReopenClosedTab(nullptr);
    EXPECT_EQ(tabFolders(pane), QStringList({c, b, d}));
    pane->cmdReopenClosedTab(nullptr);
    EXPECT_EQ(tabFolders(pane), QStringList({c, b, a, d}));
    EXPECT_FALSE(pane->validateUserInterfaceItem(&reopen));
}

TEST_F(PaneTabs, AReopenedFolderThatIsGoneIsDropped)
{
    PaneTestWindow w;
    w.left->closeCurrentTab();
    // The path is read from the pane, so the test does not depend on which neighbour is selected
    // once A has closed. This second folder ends up last in the closed list and is the first to be
    // reopened.
    const QString gone = w.left->fileViewController()->currentPath();
    w.left->closeCurrentTab();
    ASSERT_EQ(PaneController::closedTabPaths().size(), 2);
    ASSERT_TRUE(QDir(gone).removeRecursively());

    w.left->cmdReopenClosedTab(nullptr);
    // The failed attempt adds no tab but still uses up its entry, leaving one tab and one closed
    // path. Were the entry kept, it would block the older one behind it for good; the next call
    // reaches A and brings the count to two.
    EXPECT_EQ(w.left->numberOfTabViewItems(), 1);
    EXPECT_EQ(PaneController::closedTabPaths().size(), 1);
    w.left->cmdReopenClosedTab(nullptr);
    EXPECT_EQ(w.left->numberOfTabViewItems(), 2);
}

TEST_F(PaneTabs, TheLabelIsTheFolderNameAsWritten)
{
    const QString odd = tree.folder(QStringLiteral("Tom & Jerry"));
    // The root folder is included because its path has no last component to use as a name, so its
    // label must be the path itself.
    appSettings->setLeftPaneViews(savedTabs({odd, QStringLiteral("/")}));
    PaneTestWindow w;
    EXPECT_EQ(barLabels(w.left), QStringList({"Tom & Jerry", "/"}));
    // Qt takes a single ampersand in a tab's text as the mark of a shortcut key and does not draw
    // it. The strip therefore stores it doubled, while the bar's own label keeps the plain name.
    EXPECT_EQ(w.left->tabBar()->tabStrip()->tabText(0), QStringLiteral("Tom && Jerry"));
    w.left->fileViewController()->chDir(a);
    EXPECT_EQ(barLabels(w.left), QStringList({"A", "/"}));
}

// The program fills the panes before their window is first shown, unlike the
// other tests here; the tabs must still get the room to be drawn.
TEST_F(PaneTabs, TabsMadeBeforeTheWindowIsShownArePainted)
{
    TestPaneHost host;
    // The panes are gone before their host is.
    struct HostScope {
        // Locals are destroyed in reverse order: first the window with both panes, then this
        // scope, then the host. The panes can thus still reach the host while they are being
        // destroyed, and the global pointer is cleared before the host goes.
        ~HostScope() { setPaneHost(nullptr); }
    } hostScope;
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* split = new QSplitter(&window);
    layout->addWidget(split);
    host.left = new PaneController;
    host.right = new PaneController;
    split->addWidget(host.left);
    split->addWidget(host.right);
    setPaneHost(&host);
    // The tabs are restored here, after the host is set and while the window is still hidden and
    // has no final size. That order is the point of this test.
    host.left->awakeFromNib();
    host.right->awakeFromNib();
    window.setGeometry(10, 40, 780, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Layout requests are posted events, so they are delivered before any tab geometry is
    // measured.
    QCoreApplication::sendPostedEvents();

    PaneController* pane = host.left;
    QTabBar* strip = pane->tabBar()->tabStrip();
    ASSERT_EQ(strip->count(), 3);
    EXPECT_EQ(strip->tabText(0), QStringLiteral("A"));
    const QRect tab = strip->tabRect(0);
    ASSERT_FALSE(tab.isEmpty());
    // A strip that kept the size it had while hidden would report tab rectangles reaching outside
    // itself, and the tabs would be cut off.
    EXPECT_TRUE(strip->rect().contains(tab)) << "strip " << strip->width() << "x" << strip->height();

    // The label leaves more than one colour in the visible part of the tab.
    const QImage shown = pane->grab().toImage();
    const QRect visible = tab & strip->rect();
    // The grabbed image is in the pane's coordinates, so the strip's rectangle is mapped there
    // first. Clipping to the image keeps every pixel() call below within bounds.
    const QRect area = QRect(strip->mapTo(pane, visible.topLeft()), visible.size()) & shown.rect();
    ASSERT_FALSE(area.isEmpty());
    // Any one pixel serves as the reference: a blank area has a single colour throughout, so the
    // first pixel that differs proves something was drawn.
    const QRgb first = shown.pixel(area.topLeft());
    bool painted = false;
    for (int y = area.top(); y <= area.bottom() && !painted; ++y)
        for (int x = area.left(); x <= area.right() && !painted; ++x)
            painted = shown.pixel(x, y) != first;
    EXPECT_TRUE(painted);
}

// The main thread handles no events while a folder loads, so the indicator
// must be painted directly when the load begins, also on a background tab.
TEST_F(PaneTabs, TheBusyIndicatorIsPaintedWhileABackgroundTabLoads)
{
    PaneTestWindow w;
    PaneTabBar* bar = w.left->tabBar();
    w.left->selectTabViewItemAtIndex(0);
    QWidget* indicator = bar->busyIndicator(2);
    ASSERT_NE(indicator, nullptr);

    // Notes at each paint of the indicator whether tab 2 counts as busy at that moment. It returns
    // false so that the event goes on to the widget and the painting itself is unchanged.
    struct PaintWatcher : QObject {
        PaneTabBar* bar;
        QList<bool> busyAtPaint;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                busyAtPaint << bar->isTabBusy(2);
            return false;
        }
    } watcher;
    watcher.bar = bar;
    indicator->installEventFilter(&watcher);

    // The call returns only when the folder has been read, and no event loop runs in between. A
    // paint recorded as busy can therefore only have happened inside this call.
    ASSERT_TRUE(w.left->tabViewItemAtIndex(2)->viewController()->chDir(d));
    // Paints may also be recorded while the tab is idle, so the check asks for at least one busy
    // paint and not for all of them.
    EXPECT_TRUE(watcher.busyAtPaint.contains(true));
    EXPECT_FALSE(bar->isTabBusy(2));
    EXPECT_FALSE(w.left->tabViewItemAtIndex(2)->isProcessing());
    indicator->removeEventFilter(&watcher);
}

TEST_F(PaneTabs, ATabDroppedOnTheOtherBarMovesWithItsViewAndWatch)
{
    PaneTestWindow w;
    TabData* moving = w.left->tabViewItemAtIndex(1);
    FileViewController* view = moving->viewController();
    ASSERT_EQ(view->monitoredPath(), b);

    // Takes tab 1 of the left bar and drops it into gap 0 of the right one, ahead of D.
    ASSERT_TRUE(w.right->tabBar()->dropTab(w.left->tabBar(), 1, 0));
    EXPECT_EQ(tabFolders(w.left), QStringList({a, c}));
    EXPECT_EQ(tabFolders(w.right), QStringList({b, d}));
    // The same tab object and the same view must turn up in the other pane. Recreating them would
    // lose the view's history, sort and folder watch.
    EXPECT_EQ(w.right->tabViewItemAtIndex(0), moving);
    EXPECT_EQ(w.right->fileViewController(), view);
    EXPECT_EQ(moving->pane(), w.right);
    EXPECT_EQ(barLabels(w.right), QStringList({"B", "D"}));
    // Moving a tab is not closing it, so nothing may be offered for reopening.
    EXPECT_TRUE(PaneController::closedTabPaths().isEmpty());

    // It still reloads when its folder changes, and its label follows it there.
    tree.file(QStringLiteral("B/new.txt"));
    // Each try first takes in the pending file system events and then looks for the row, so the
    // wait ends as soon as the reload has happened.
    EXPECT_TRUE(waitFor([&] {
        platform::InotifyWatcher::instance()->readEvents();
        return hasRow(view, QStringLiteral("new.txt"));
    }));
    // The view must now report to the pane it moved to. If it were still tied to the left pane,
    // the wrong bar would be relabelled or none at all.
    view->chDir(c);
    EXPECT_EQ(barLabels(w.right), QStringList({"C", "D"}));
    EXPECT_EQ(barLabels(w.left), QStringList({"A", "C"}));
}

TEST_F(PaneTabs, TabsMovedAlongTheBarKeepThePaneInStep)
{
    PaneTestWindow w;
    PaneTabBar* bar = w.left->tabBar();
    // Dropped back on its own bar, before the third tab.
    ASSERT_TRUE(bar->dropTab(bar, 0, 2));
    EXPECT_EQ(tabFolders(w.left), QStringList({b, a, c}));
    EXPECT_EQ(w.left->indexOfSelectedTabViewItem(), 1);
    // Slid along by the bar itself.
    bar->tabStrip()->moveTab(2, 0);
    EXPECT_EQ(tabFolders(w.left), QStringList({c, b, a}));
    EXPECT_EQ(barLabels(w.left), QStringList({"C", "B", "A"}));
    // The drop position names the gap between tabs.
    const QRect second = bar->tabStrip()->tabRect(1);
    // Near the left edge of tab 1 the drop goes before it, into gap 1; near its right edge it goes
    // after it, into gap 2.
    EXPECT_EQ(bar->dropIndexAt(bar->tabStrip()->mapTo(bar, second.topLeft() + QPoint(2, 2))), 1);
    EXPECT_EQ(bar->dropIndexAt(bar->tabStrip()->mapTo(bar, second.topRight() + QPoint(-2, 2))), 2);
}

TEST_F(PaneTabs, OnlyATabThisProgramIsDraggingIsTakenFromADrop)
{
    PaneTestWindow w;
    QMimeData forged;
    // The data names a tab, but no drag was begun by either bar, so the format alone must not be
    // enough to move anything.
    forged.setData(QStringLiteral("application/x-fernhollow-pane-tab"), "{token}");
    QDragEnterEvent enter(QPoint(20, 10), Qt::MoveAction, &forged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.right->tabBar(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    // The drop is sent although the enter event was turned down, because the drop handler has to
    // make the same check on its own.
    QDropEvent drop(QPointF(20, 10), Qt::MoveAction, &forged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.right->tabBar(), &drop);
    EXPECT_EQ(tabFolders(w.right), QStringList({d}));
    EXPECT_EQ(tabFolders(w.left), QStringList({a, b, c}));
}

TEST_F(PaneTabs, FilesHeldOverATabSelectItAfterAMoment)
{
    PaneTestWindow w;
    PaneTabBar* bar = w.left->tabBar();
    w.left->selectTabViewItemAtIndex(0);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(tree.file(QStringLiteral("x.txt")))});
    const QPoint over = bar->tabStrip()->mapTo(bar, bar->tabStrip()->tabRect(2).center());
    QDragEnterEvent enter(over, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &enter);
    QDragMoveEvent move(over, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    EXPECT_FALSE(move.isAccepted()); // the bar takes no files itself
    // The selection comes from a delay and not from the move event itself, so the test waits for
    // it. Refusing the files must not cancel that delay.
    EXPECT_TRUE(waitFor([&] { return w.left->indexOfSelectedTabViewItem() == 2; }));
}

TEST_F(PaneTabs, AltHoverSelectsATab)
{
    PaneTestWindow w;
    QTabBar* strip = w.left->tabBar()->tabStrip();
    w.left->selectTabViewItemAtIndex(0);
    // With no button held, Qt passes moves only to a widget that has mouse tracking on, so the
    // hover works only while the strip keeps it on. This first move has no Alt and must change
    // nothing.
    QMouseEvent plain(QEvent::MouseMove, QPointF(strip->tabRect(1).center()), strip->mapToGlobal(QPointF(strip->tabRect(1).center())),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &plain);
    EXPECT_EQ(w.left->indexOfSelectedTabViewItem(), 0);
    QMouseEvent alt(QEvent::MouseMove, QPointF(strip->tabRect(2).center()), strip->mapToGlobal(QPointF(strip->tabRect(2).center())),
                    Qt::NoButton, Qt::NoButton, Qt::AltModifier);
    QCoreApplication::sendEvent(strip, &alt);
    EXPECT_EQ(w.left->indexOfSelectedTabViewItem(), 2);
}

// A double-click, right-click or Control-click selects the tab under the
// pointer and pops up the quick menu there; on the empty bar the choice then
// opens in a new tab.
TEST_F(PaneTabs, ClicksOnTheBarPopUpTheQuickMenu)
{
    PaneTestWindow w;
    PaneController* pane = w.right;
    pane->addNewTab(nullptr, a, false);
    QTabBar* strip = pane->tabBar()->tabStrip();
    // A point five pixels past the last tab. The two assertions after it make sure it is still
    // inside the strip and over no tab, since otherwise the empty-bar cases would test something
    // else.
    const QPoint empty(strip->tabRect(1).right() + 5, strip->height() / 2);
    ASSERT_LT(empty.x(), strip->width());
    ASSERT_EQ(strip->tabAt(empty), -1);
    struct Case {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool doubleClick;
        int tab; // -1: the empty bar
    };
    const Case cases[] = {
        {"right-click", Qt::RightButton, Qt::NoModifier, false, 1},
        {"control-click", Qt::LeftButton, Qt::MetaModifier, false, 1},
        {"double-click", Qt::LeftButton, Qt::NoModifier, true, 1},
        {"right-click on the empty bar", Qt::RightButton, Qt::NoModifier, false, -1},
        {"double-click on the empty bar", Qt::LeftButton, Qt::NoModifier, true, -1},
    };
    for (const Case& click : cases) {
        SCOPED_TRACE(click.name);
        // Starting from tab 0 makes the selection visible: a click on tab 1 must move it there,
        // while a click on the empty bar must leave it at 0.
        pane->selectTabViewItemAtIndex(0);
        const QPoint at = click.tab >= 0 ? strip->tabRect(click.tab).center() : empty;
        if (click.doubleClick)
            QTest::mouseDClick(strip, click.button, click.modifiers, at);
        else
            QTest::mouseClick(strip, click.button, click.modifiers, at);
        EXPECT_EQ(pane->indexOfSelectedTabViewItem(), click.tab >= 0 ? click.tab : 0);
        EXPECT_TRUE(pane->quickMenu()->isVisible());
        EXPECT_EQ(PaneController::quickMenuOpensNewTab(), click.tab < 0);
        // Hidden again so that a menu left open by one case cannot satisfy the visibility check of
        // the next.
        pane->quickMenu()->hide();
    }
}

TEST_F(PaneTabs, TheBarsButtonImagesFollowTheAppearance)
{
    PaneTestWindow w;
    PaneTabBar* bar = w.left->tabBar();
    // Icons cannot be compared directly, so both are rendered at 16 by 16 and their pixels
    // compared.
    const auto shows = [](const QToolButton* button, const char* resource) {
        return button->icon().pixmap(16, 16).toImage() == QIcon(QLatin1String(resource)).pixmap(16, 16).toImage();
    };
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    // Only the window colour is darkened, so that alone must be enough to make the bar choose its
    // dark images.
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QApplication::setPalette(dark);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(shows(bar->addTabButton(), ":/images/tab_add_dark.svg"));
    EXPECT_TRUE(shows(bar->closeButton(0), ":/images/tab_close_dark.svg"));
    // The palette belongs to the whole application and has to be put back for later tests. The
    // checks above do not return on failure, so this line is reached even when one of them fails.
    QApplication::setPalette(original);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(shows(bar->addTabButton(), ":/images/tab_add_light.svg"));
    EXPECT_TRUE(shows(bar->overflowButton(), ":/images/tab_overflow_light.svg"));
    EXPECT_TRUE(shows(bar->closeButton(0), ":/images/tab_close_light.svg"));
}

TEST_F(PaneTabs, SavedTabsComeBackWithTheirFoldersAndSorts)
{
    PaneTestWindow first;
    first.left->selectTabViewItemAtIndex(1);
    FileViewController* second = first.left->fileViewController();
    second->setColSortBy(QStringLiteral("Date"));
    // Index 4 is Date and index 1 is Name. They get opposite directions so that a mix-up between
    // the two would show in the saved flags.
    second->setColSortType(4, true);
    second->setColSortType(1, false);
    second->fileView()->setColumnWidth(filelist::ExtColumn, 123);
    // Taken from a tab whose widths were not touched, as the value to expect later for a column
    // saved with width 0.
    const int defaultSize = first.left->tabViewItemAtIndex(0)->viewController()->fileView()->columnWidth(filelist::SizeColumn);
    first.right->addNewTab(nullptr, a, false);
    // Each pane saves only its own side, its tabs together with its selected index, so both have
    // to be asked.
    first.left->saveSetting();
    first.right->saveSetting();
    EXPECT_EQ(appSettings->leftSelTab(), 1);
    EXPECT_EQ(appSettings->rightSelTab(), 1);
    const QList<FileViewSetting> savedLeft = appSettings->leftPaneViews();
    ASSERT_EQ(savedLeft.size(), 3);
    EXPECT_EQ(savedLeft[1].sortBy(), QStringLiteral("Date"));
    EXPECT_TRUE(savedLeft[1].sortByDateAccending());
    EXPECT_FALSE(savedLeft[1].sortByNameAccending());
    EXPECT_EQ(savedLeft[1].ExtColumnWidth(), 123);
    // A width of 0 leaves that column at the list's own width.
    appSettings->leftPaneViews()[1].setSizeColumnWidth(0);

    PaneTestWindow again;
    EXPECT_EQ(tabFolders(again.left), QStringList({a, b, c}));
    EXPECT_EQ(tabFolders(again.right), QStringList({d, a}));
    EXPECT_EQ(again.left->indexOfSelectedTabViewItem(), 1);
    EXPECT_EQ(again.right->indexOfSelectedTabViewItem(), 1);
    const FileViewController* restored = again.left->tabViewItemAtIndex(1)->viewController();
    EXPECT_EQ(restored->colSortBy(), QStringLiteral("Date"));
    EXPECT_TRUE(restored->arColSortType()[4]);
    EXPECT_FALSE(restored->arColSortType()[1]);
    FileListView* list = again.left->tabViewItemAtIndex(1)->viewController()->fileView();
    EXPECT_EQ(list->columnWidth(filelist::ExtColumn), 123);
    EXPECT_EQ(list->columnWidth(filelist::SizeColumn), defaultSize);
}

TEST_F(PaneTabs, AnUnreadableSavedFolderIsLeftOutAndTheSelectionClamped)
{
    ASSERT_TRUE(QDir(b).removeRecursively());
    // Index 2 is valid for the three saved tabs, but only A and C survive. The selection is
    // brought down to the last remaining tab, index 1.
    appSettings->setLeftSelTab(2);
    appSettings->setRightPaneViews(savedTabs({tree.path(QStringLiteral("missing"))}));
    PaneTestWindow w;
    EXPECT_EQ(tabFolders(w.left), QStringList({a, c}));
    EXPECT_EQ(w.left->indexOfSelectedTabViewItem(), 1);
    // With nothing to restore, one tab opens the home folder a moment later.
    ASSERT_EQ(w.right->numberOfTabViewItems(), 1);
    // The history stays empty until a view has opened its first folder, so a non-empty one means
    // the delayed start has run.
    EXPECT_TRUE(waitFor([&] { return !w.right->fileViewController()->dirHistory().isEmpty(); }));
    EXPECT_EQ(w.right->fileViewController()->currentPath(), homeDirectory());
}

TEST_F(PaneTabs, AFolderOpenedMeanwhileStaysInTheFirstTab)
{
    appSettings->setRightPaneViews(savedTabs({tree.path(QStringLiteral("missing"))}));
    PaneTestWindow w;
    ASSERT_EQ(w.right->numberOfTabViewItems(), 1);
    // As the command line does, before the pane's own delayed start.
    ASSERT_TRUE(w.right->fileViewController()->chDir(c));
    QTimer* start = w.right->findChild<QTimer*>(QStringLiteral("initialPathTimer"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isActive());
    // The timer is looked up by name again because the pointer from before may dangle once it has
    // gone. Its disappearance shows that the delayed start is over, so the next check proves it
    // left the opened folder alone.
    EXPECT_TRUE(waitFor([&] { return !w.right->findChild<QTimer*>(QStringLiteral("initialPathTimer")); }));
    EXPECT_EQ(w.right->fileViewController()->currentPath(), c);
}

TEST_F(PaneTabs, ABackgroundTabIsRelabelledWhenItsFolderFallsBack)
{
    const QString deep = tree.folder(QStringLiteral("B/deep"));
    appSettings->setLeftPaneViews(savedTabs({a, deep}));
    appSettings->setLeftSelTab(0);
    PaneTestWindow w;
    ASSERT_EQ(barLabels(w.left), QStringList({"A", "deep"}));
    ASSERT_TRUE(QDir(deep).removeRecursively());
    // The watch reloads the background tab, which falls back to B.
    EXPECT_TRUE(waitFor([&] { return barLabels(w.left) == QStringList({"A", "B"}); }))
        << barLabels(w.left).join(',').toStdString();
    EXPECT_EQ(w.left->tabViewItemAtIndex(1)->viewController()->currentPath(), b);
    EXPECT_EQ(w.left->indexOfSelectedTabViewItem(), 0);
}

// The window opens with the selected tab's folder read; the other restored
// tabs have their folders and labels, and read them once the window shows.
TEST_F(PaneTabs, RestoredBackgroundTabsReadTheirFoldersOnceTheWindowShows)
{
    // The selected tab is not the first one, so the test can tell loading the selected tab from
    // simply loading index 0.
    appSettings->setLeftSelTab(1);
    TestPaneHost host;
    QWidget window;
    auto* pane = new PaneController(&window);
    host.left = pane;
    setPaneHost(&host);
    pane->awakeFromNib();
    ASSERT_EQ(tabFolders(pane), QStringList({a, b, c}));
    EXPECT_EQ(barLabels(pane), QStringList({"A", "B", "C"}));
    // The history gets an entry when a folder is opened, which makes it the sign of a completed
    // read. Folders and labels are already right for all three tabs, though only tab 1 has been
    // read.
    EXPECT_FALSE(pane->tabViewItemAtIndex(1)->viewController()->dirHistory().isEmpty());
    EXPECT_TRUE(pane->tabViewItemAtIndex(0)->viewController()->dirHistory().isEmpty());
    EXPECT_TRUE(pane->hasPendingLoads());

    window.show();
    ASSERT_TRUE(waitFor([&] { return !pane->hasPendingLoads(); }));
    // Exactly one entry each: the background tabs have been read once, and the selected tab has
    // not been read again when the window appeared.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pane->tabViewItemAtIndex(i)->viewController()->dirHistory().size(), 1) << i;
    EXPECT_EQ(pane->tabViewItemAtIndex(0)->viewController()->monitoredPath(), a);
    setPaneHost(nullptr);
}

TEST_F(PaneTabs, AtMostAHundredTabsComeBackAndWidthsStayOnTheScreen)
{
    QList<FileViewSetting> many;
    // Even positions hold B and odd ones A, so finding B at 0 and A at 99 shows that the first
    // hundred are kept in their order.
    for (int i = 0; i < 250; ++i)
        many.append(FileViewSetting(i % 2 ? a : b));
    many[0].setNameColumnWidth(1000000000);
    appSettings->setLeftPaneViews(many);
    // Position 240 is valid in the saved list but lies beyond the tabs that are restored, so the
    // last restored tab, index 99, must be selected.
    appSettings->setLeftSelTab(240);
    PaneTestWindow w;
    ASSERT_EQ(w.left->numberOfTabViewItems(), PaneController::kMaxRestoredTabs);
    EXPECT_EQ(w.left->indexOfSelectedTabViewItem(), PaneController::kMaxRestoredTabs - 1);
    EXPECT_EQ(w.left->tabViewItemAtIndex(0)->viewController()->currentPath(), b);
    EXPECT_EQ(w.left->tabViewItemAtIndex(99)->viewController()->currentPath(), a);
    const int name = w.left->tabViewItemAtIndex(0)->viewController()->fileView()->columnWidth(filelist::NameColumn);
    EXPECT_LE(name, FileListView::maxColumnWidth());
    EXPECT_GT(name, 0);
}

TEST_F(PaneTabs, RefreshingAFolderReloadsExactlyTheTabsShowingIt)
{
    // The two names differ only in case and are separate folders, so the pane has to compare paths
    // with case. This needs a file system that tells them apart.
    const QString upper = tree.folder(QStringLiteral("Data"));
    const QString lower = tree.folder(QStringLiteral("data"));
    appSettings->setLeftPaneViews(savedTabs({upper, lower, upper}));
    PaneTestWindow w;
    tree.file(QStringLiteral("Data/one.txt"));
    tree.file(QStringLiteral("data/two.txt"));
    // At once, before the folder watch would notice.
    w.left->updateTabViewPath(upper);
    EXPECT_TRUE(hasRow(w.left->tabViewItemAtIndex(0)->viewController(), QStringLiteral("one.txt")));
    EXPECT_TRUE(hasRow(w.left->tabViewItemAtIndex(2)->viewController(), QStringLiteral("one.txt")));
    // No events are handled between writing the files and these checks, so the folder watch cannot
    // have reloaded this tab. A row here could only come from refreshing too many tabs.
    EXPECT_FALSE(hasRow(w.left->tabViewItemAtIndex(1)->viewController(), QStringLiteral("two.txt")));
}

TEST_F(PaneTabs, TheSortPopUpOffersFiveColumnsBothWays)
{
    PaneTestWindow w;
    QComboBox* popup = w.left->popupSortBy();
    QStringList titles;
    QList<qint64> tags;
    for (int i = 0; i < popup->count(); ++i) {
        // Separators carry no data and are skipped here, but they do count as items: ten entries
        // and four separators make the fourteen checked below.
        if (popup->itemData(i).isValid()) {
            titles << popup->itemText(i);
            tags << popup->itemData(i).toLongLong();
        }
    }
    EXPECT_EQ(titles, QStringList({"Name ↑", "Name ↓", "Ext ↑", "Ext ↓", "Size ↑", "Size ↓", "Date ↑", "Date ↓",
                                   "Kind ↑", "Kind ↓"}));
    // Tags run in pairs, even for ascending and odd for descending, and half the tag gives the
    // column. Tag 5 is thus Size descending and tag 4 Size ascending.
    EXPECT_EQ(tags, QList<qint64>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(popup->count(), 14); // with a separator between the pairs

    tree.file(QStringLiteral("A/small"), QByteArray(10, 'x'));
    tree.file(QStringLiteral("A/large"), QByteArray(1000, 'x'));
    tree.file(QStringLiteral("A/middle"), QByteArray(100, 'x'));
    w.left->selectTabViewItemAtIndex(0);
    FileViewController* view = w.left->fileViewController();
    // The files were written after the window had read the folder, so the view is reloaded before
    // its order is checked.
    view->refresh();
    const auto names = [view] {
        QStringList order;
        for (const auto& row : view->listFiles())
            order << row->getFileName();
        return order;
    };
    w.left->cmdSortBy(5);
    EXPECT_EQ(view->colSortBy(), QStringLiteral("Size"));
    // The row with the empty name stays first in both directions, so it takes no part in the sort.
    EXPECT_EQ(names(), QStringList({"", "large", "middle", "small"}));
    w.left->cmdSortBy(4);
    EXPECT_EQ(names(), QStringList({"", "small", "middle", "large"}));
    // One past the last tag. It must be ignored, leaving both the column and the direction as the
    // previous call set them.
    w.left->cmdSortBy(10); // no such item
    EXPECT_EQ(names(), QStringList({"", "small", "middle", "large"}));
}

} // namespace
