// The navigation, tab and bookmark commands as the controller routes them to
// the active view and pane, the Go menu's bookmark items, the close order,
// the refresh presses, and the disk monitor reaching both panes.
#include "FakePanes.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ModalHelpers.h"
#include "support/TempTree.h"

#include "app/BookmarkMenu.h"
#include "app/MainWindow.h"
#include "app/RefreshPresses.h"
#include "dialogs/BookmarkPanel.h"
#include "model/MenuHotkeys.h"
#include "model/Settings.h"
#include "platform/MountMonitor.h"
#include "platform/MountTable.h"
#include "util/InputTextPanel.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

// Lets a failed comparison print a QString as readable text. It stands outside the unnamed
// namespace because GoogleTest finds it by argument-dependent lookup, which for QString searches
// the global namespace.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Runs a real controller over fake panes that record what they are asked to do. Each test starts
// with no bookmarks, one mounted file system and the focus in the left pane's first list, which
// makes the left pane the active one.
class NavigationCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the controller starts, so that its disk monitor reads this table and not the
        // machine's. The lambda returns the member as it is at each call, so a test can change the
        // mounts while the controller runs.
        platform::setMountTableSource([this] { return mounts; });
        controller = startController(fakes);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use the
        // controller without checking it again.
        ASSERT_NE(controller, nullptr);
        // The settings are global, so bookmarks are cleared here and again in TearDown to keep one
        // test's entries out of the next.
        appSettings->bookmarks().clear();
        left = fakes.left;
        right = fakes.right;
        focus(left->lists.at(0));
    }
    void TearDown() override
    {
        appSettings->bookmarks().clear();
        // The source holds a pointer to this fixture and must not outlive it.
        platform::setMountTableSource({});
    }

    // ASSERT in a helper leaves only the helper: a failed focus is reported, but the calling test
    // goes on.
    void focus(QWidget* widget) { ASSERT_TRUE(giveFocus(widget)); }

    // The Go menu's items after its own ones.
    QList<QAction*> bookmarkItems() const
    {
        // Selected by action name and kept in menu order, so the index in this list should equal
        // the bookmark's index.
        QList<QAction*> items;
        for (QAction* item : goMenuOf(controller->window->menuBar())->actions())
            if (item->objectName() == QLatin1String("cmdQuickBookmarkMenu:"))
                items.append(item);
        return items;
    }

    // The mount table the disk monitor reads.
    QList<platform::MountEntry> mounts = {{QStringLiteral("/"), QStringLiteral("/dev/sda1"), QStringLiteral("ext4")}};
    // Declared before the controller, and so destroyed after it; the same holds for the mounts
    // above, which the table source reads.
    FakePanesFactory fakes;
    std::unique_ptr<AppController> controller;
    FakePane* left = nullptr;
    FakePane* right = nullptr;
};

TEST_F(NavigationCommandsTest, GoMenuListsTheBookmarksAfterItsOwnItems)
{
    QMenu* go = goMenuOf(controller->window->menuBar());
    ASSERT_NE(go, nullptr);
    // Taken before any bookmark is added, as the reference for the menu's own part. Comparing the
    // action pointers later also shows that those items are kept, not made anew.
    const QList<QAction*> own = go->actions();
    for (int i = 1; i <= 12; ++i)
        appSettings->bookmarks().append(Bookmark(i == 2 ? QStringLiteral("R&D") : QStringLiteral("Mark %1").arg(i),
                                                 QStringLiteral("/data/%1").arg(i)));
    // Twelve bookmarks are more than the ten digit keys, so the items beyond the last key are
    // covered too.
    controller->refreshVolumes();

    EXPECT_EQ(go->actions().mid(0, own.size()), own) << "the own items stay first, in their order";
    const QList<QAction*> items = bookmarkItems();
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(go->actions().size(), own.size() + 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // The tag is the zero-based index of the bookmark, and it is all the pane gets to tell
        // which one was chosen.
        EXPECT_EQ(menuItemTag(items[i]), i);
        // Index 0 gets Ctrl+1, index 8 gets Ctrl+9, index 9 gets Ctrl+0, and indexes 10 and 11 get
        // no shortcut.
        const QString key = i < 9 ? QString::number(i + 1) : QStringLiteral("0");
        EXPECT_EQ(items[i]->shortcut(), i < 10 ? QKeySequence(QStringLiteral("Ctrl+") + key) : QKeySequence());
    }
    EXPECT_EQ(items[0]->text(), QStringLiteral("Mark 1"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("R&&D")) << "an ampersand shows as written";
    // One call both rebuilds the menu and refreshes each pane, exactly once.
    EXPECT_EQ(left->volumeRefreshes, 1);
    EXPECT_EQ(right->volumeRefreshes, 1);

    // Rebuilt from the own items every time: nothing stale stays.
    appSettings->bookmarks().remove(3, 9);
    controller->refreshVolumes();
    EXPECT_EQ(bookmarkItems().size(), 3);
    EXPECT_EQ(go->actions().mid(0, own.size()), own);
    EXPECT_EQ(go->actions().size(), own.size() + 3);
}

TEST_F(NavigationCommandsTest, CtrlDigitsOpenTheBookmarksThroughTheActivePane)
{
    for (int i = 1; i <= 11; ++i)
        appSettings->bookmarks().append(Bookmark(QStringLiteral("Mark %1").arg(i), QStringLiteral("/data/%1").arg(i)));
    controller->refreshVolumes();
    // The keys go to the list widget, so this also shows that the menu shortcuts work while a list
    // has the focus. Ctrl+1 arrives as tag 0 and Ctrl+0 as tag 9.
    QTest::keyClick(left->lists.at(0), Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(left->lists.at(0), Qt::Key_0, Qt::ControlModifier);
    // Moving the focus is all it takes to change the active pane. Ctrl+2 then reaches the right
    // pane with tag 1, and the left pane's record stays at two entries.
    focus(right->lists.at(0));
    QTest::keyClick(right->lists.at(0), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(left->performed, (QStringList{"cmdQuickBookmarkMenu:", "cmdQuickBookmarkMenu:"}));
    EXPECT_EQ(left->performedTags, (QList<qint64>{0, 9}));
    EXPECT_EQ(right->performed, QStringList{"cmdQuickBookmarkMenu:"});
    EXPECT_EQ(right->performedTags, QList<qint64>{1});
}

TEST_F(NavigationCommandsTest, CommandsReachTheActiveViewAndPane)
{
    TempTree tree;
    tree.folder(QStringLiteral("sub"));
    tree.file(QStringLiteral("file.txt"));
    FileViewController* view = left->tabs.at(0).get();
    ASSERT_TRUE(view->chDir(tree.path()));
    const QString sub = tree.path(QStringLiteral("sub"));

    // Passes the action name with an item carrying the tag, as a menu would. The item lives only
    // for the duration of the call.
    const auto run = [&](const char* action, qint64 tag = 0) {
        QAction item;
        item.setObjectName(QString::fromLatin1(action));
        setMenuItemTag(&item, tag);
        controller->performCommand(QString::fromLatin1(action), &item);
    };
    // The five folder commands reach the pane as one command, told apart by tags 0 to 4 in this
    // order.
    for (const char* action : {"cmdHome:", "cmdDesktop:", "cmdApplications:", "cmdDocuments:", "cmdDownloads:"})
        run(action);
    EXPECT_EQ(left->performed, QStringList(5, QStringLiteral("cmdGotoSpecialFolder:")));
    EXPECT_EQ(left->performedTags, (QList<qint64>{0, 1, 2, 3, 4}));

    left->performed.clear();
    // The tag gives the direction: 0 moves to the next tab, 1 to the previous one.
    run("cmdNextTab:", 0);
    run("cmdNextTab:", 1);
    // The listing is refreshed in the active pane only, but the volumes are refreshed in both.
    run("cmdRefresh:");
    EXPECT_EQ(left->performed, (QStringList{"nextTab", "previousTab", "refresh"}));
    EXPECT_EQ(left->volumeRefreshes, 1);
    EXPECT_EQ(right->volumeRefreshes, 1);

    run("cmdNewTab:");
    // With a file selected, neither of the two commands that follow may add a tab. The one entry
    // expected in the left pane comes from cmdNewTab:, which passes no folder.
    ASSERT_TRUE(view->selectItem(QStringLiteral("file.txt")));
    run("cmdOpenNewTab:");
    run("cmdOpenAnotherPane:");
    EXPECT_EQ(left->newTabs, QStringList{"after selected"}) << "a file opens in no tab";
    ASSERT_TRUE(view->selectItem(QStringLiteral("sub")));
    // The fake views keep the selection separately from the view's current item, so the folder is
    // entered there as well before the commands run.
    fakes.views->selections[view] = {view->selectedItem()};
    run("cmdOpenNewTab:");
    run("cmdOpenAnotherPane:");
    // The active pane opens the folder next to its selected tab, while the other pane puts it at
    // the end.
    EXPECT_EQ(left->newTabs, (QStringList{"after selected", sub + " after selected"}));
    EXPECT_EQ(right->newTabs, QStringList{sub + " at end"});

    // Up, then the same folder in the other pane, and back.
    run("cmdGoUpDir:");
    EXPECT_EQ(view->currentPath(), QFileInfo(tree.path()).absolutePath());
    // The other pane takes the active view's folder. Focus has to stay on the left, or the Back
    // and Next below would act on the right pane's history.
    run("cmdEqualPane:");
    EXPECT_EQ(right->tabs.at(0)->currentPath(), view->currentPath());
    EXPECT_EQ(QApplication::focusWidget(), left->lists.at(0)) << "the active view keeps the focus";
    // The view's history is the temporary folder, then its parent: Back returns to the first and
    // Next goes to the parent again.
    run("cmdBack:");
    EXPECT_EQ(view->currentPath(), tree.path());
    run("cmdNext:");
    EXPECT_EQ(view->currentPath(), QFileInfo(tree.path()).absolutePath());
}

TEST_F(NavigationCommandsTest, CloseTakesTheKeyEditorFirstThenTheTab)
{
    controller->performCommand(QStringLiteral("cmdEditBookmark:"), nullptr);
    auto* editor = qobject_cast<BookmarkPanel*>(controller->bookmarkPanel.data());
    ASSERT_NE(editor, nullptr);
    // The key window, not only one that shares the main window's activation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == editor; }, 5000));

    // The bookmark editor is the active window at this point, so the command closes it and the
    // pane must not be asked to close a tab.
    controller->performCommand(QStringLiteral("cmdCloseTab:"), nullptr);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(left->performed.contains(QStringLiteral("closeCurrentTab")));

    // The command goes by the active window, so the main window must really be active again before
    // the second close can reach the tab.
    controller->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window));
    focus(left->lists.at(0));
    controller->performCommand(QStringLiteral("cmdCloseTab:"), nullptr);
    EXPECT_EQ(left->performed, QStringList{"closeCurrentTab"});

    // The editor is made once and kept.
    controller->performCommand(QStringLiteral("cmdEditBookmark:"), nullptr);
    // The same pointer after closing shows that the panel was only hidden and is shown again, not
    // rebuilt.
    EXPECT_EQ(controller->bookmarkPanel.data(), editor);
    EXPECT_TRUE(editor->isVisible());
    editor->close();
}

TEST_F(NavigationCommandsTest, AddBookmarkOffersTheFolderNameAndRebuildsTheMenus)
{
    TempTree tree;
    const QString folder = tree.folder(QStringLiteral("Projects"));
    ASSERT_TRUE(left->tabs.at(0)->chDir(folder));
    QString offered;
    QString title;
    // Set up before the command, because the panel is modal and performCommand does not return
    // until it is closed.
    whenModalAppears<InputTextPanel>([&](InputTextPanel* panel) {
        // The offered name is read before setText replaces it.
        offered = panel->txtInput->text();
        title = panel->windowTitle() + QLatin1Char('/') + panel->txtMsg->text();
        panel->txtInput->setText(QStringLiteral("Work & Play"));
        panel->cmdOK();
    });
    controller->performCommand(QStringLiteral("cmdAddBookmark:"), nullptr);
    EXPECT_EQ(offered, QStringLiteral("Projects"));
    EXPECT_EQ(title, QStringLiteral("Add to Bookmark/Input Name of Bookmark"));
    // The bookmark stores the name as typed, with one ampersand; only the menu text doubles it,
    // since Qt would otherwise take it as a mnemonic mark.
    EXPECT_EQ(appSettings->bookmarks(), QList<Bookmark>{Bookmark(QStringLiteral("Work & Play"), folder)});
    ASSERT_EQ(bookmarkItems().size(), 1);
    EXPECT_EQ(bookmarkItems()[0]->text(), QStringLiteral("Work && Play"));
    EXPECT_EQ(left->volumeRefreshes, 1);
}

TEST_F(NavigationCommandsTest, AMountChangeRefreshesBothPanesOnce)
{
    ASSERT_NE(controller->mountMonitor(), nullptr);
    mounts.append({QStringLiteral("/media/u/stick"), QStringLiteral("/dev/sdb1"), QStringLiteral("vfat")});
    // The first recheck finds the added stick and refreshes both panes. The second reads the same
    // table and must do nothing, so every counter stays at 1.
    controller->mountMonitor()->recheck();
    controller->mountMonitor()->recheck();
    EXPECT_EQ(left->volumeRefreshes, 1);
    EXPECT_EQ(right->volumeRefreshes, 1);
    EXPECT_EQ(left->volumeBarUpdates, 1);
    EXPECT_EQ(right->volumeBarUpdates, 1);
}

TEST_F(NavigationCommandsTest, ConnectToServerRefusesOtherAddressesAndShowsTheDesktopsError)
{
    // "smb:/" has an accepted scheme but lacks the double slash, so it is refused. The ftp address
    // passes the check and fails only when the desktop tries to open it.
    const struct {
        const char* address;
        bool refused;
    } cases[] = {{"file:///etc", true}, {"http://example.org/", true}, {"smb:/", true}, {"not an address", true},
                 {"ftp://127.0.0.1:9/", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        QString title;
        whenModalAppears<InputTextPanel>([&](InputTextPanel* panel) {
            title = panel->windowTitle() + QLatin1Char('/') + panel->txtMsg->text();
            panel->txtInput->setText(QString::fromUtf8(c.address));
            panel->cmdOK();
        });
        // In place before the command runs, because an error box may open inside the call and
        // would block it if nothing answered.
        MessageBoxAnswerer boxes(MessageBoxAnswerer::Answer::PressReturn);
        controller->performCommand(QStringLiteral("cmdNetwork:"), nullptr);
        EXPECT_EQ(title, QStringLiteral("Connect to Server/Server address:"));
        // The desktop's error can arrive after performCommand has returned, hence the wait of up
        // to ten seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.count() == 1; }, 10000));
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("ERROR")});
        // The refusal text is the application's own and is compared word for word. The desktop's
        // text varies between systems, so it only has to be there.
        if (c.refused)
            EXPECT_EQ(boxes.messages.value(0),
                      QStringLiteral("The address must begin with smb://, sftp://, ftp://, dav://, davs:// or nfs://."));
        else
            EXPECT_FALSE(boxes.messages.value(0).isEmpty()) << "the desktop's own message";
    }
}

// A press is quick when it comes less than 0.25 s after the one before; a gap of exactly 0.25 is
// too long. The clearing press also starts the next round: with presses from 1.0 to 1.4, the one
// at 1.2 clears, and so does the one at 1.4, two presses later.
TEST(RefreshPresses, TheThirdQuickPressClearsTheCache)
{
    const struct {
        const char* name;
        QList<double> presses;
        QList<bool> clears;
    } cases[] = {
        {"three quick presses", {10.0, 10.1, 10.2}, {false, false, true}},
        {"two quick presses", {10.0, 10.1}, {false, false}},
        {"five quick presses", {1.0, 1.1, 1.2, 1.3, 1.4}, {false, false, true, false, true}},
        {"a slow second press starts over", {1.0, 1.3, 1.4, 1.5}, {false, false, false, true}},
        {"a quarter of a second is not quick", {1.0, 1.25, 1.5}, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefreshPressCounter counter;
        QList<bool> clears;
        // Times are passed in, so the test needs no waiting. In the slow case the gap from 1.0 to
        // 1.3 makes 1.3 the first press of a new run, and 1.5 is its third.
        for (const double at : c.presses)
            clears.append(counter.press(at));
        EXPECT_EQ(clears, c.clears);
    }
}

// The check is static and needs no controller. It covers whether a command is offered at all,
// while the fixture's tests cover what the commands do.
TEST(CommandTable, NavigationCommandsAreCarriedOut)
{
    for (const char* action :
         {"cmdRename:", "cmdMakeNewDir:", "cmdNewDocument:", "cmdMakeAliasToDesktop:", "cmdBack:", "cmdNext:",
          "cmdGoUpDir:", "cmdOpen:", "cmdShowPackageContents:", "cmdHome:", "cmdDesktop:", "cmdApplications:",
          "cmdDocuments:", "cmdDownloads:", "cmdNetwork:", "cmdRefresh:", "cmdEqualPane:", "cmdNewTab:",
          "cmdOpenNewTab:", "cmdOpenAnotherPane:", "cmdNextTab:", "cmdCloseTab:", "cmdSwapPane:", "cmdAddBookmark:",
          "cmdEditBookmark:", "cmdQuickBookmarkMenu:"})
        EXPECT_TRUE(AppController::isCommandAvailable(QString::fromLatin1(action))) << action;
    // It would do nothing: it stays disabled rather than look like it works.
    EXPECT_FALSE(AppController::isCommandAvailable(QStringLiteral("cmdSyncBookmark:")));
}

} // namespace
