// Which file view the commands act on, and how the menu and the bar follow
// the focus and the selection of the window.
#include "FakePanes.h"

#include "app/FunctionKeyBar.h"
#include "app/MainWindow.h"
#include "model/MenuHotkeys.h"
#include "model/Settings.h"
#include "platform/SingleInstance.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Two fake panes stand behind a real controller; tests move the focus or set the fakes' data, then
// check what the controller does. left and right only borrow what fakes holds.
class AppControllerRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = startController(fakes);
        // A fatal failure here keeps the test body from running, so the tests need not check the
        // controller.
        ASSERT_NE(controller, nullptr);
        left = fakes.left;
        right = fakes.right;
    }

    // The assertion leaves only this helper: after a failed focus change the test is marked failed
    // but goes on.
    void focus(QWidget* widget) { ASSERT_TRUE(giveFocus(widget)); }

    // The window itself takes the focus: no view is active.
    void focusWindowItself() { focus(controller->window); }

    bool waitFor(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 5000);
    }

    FakePanesFactory fakes;
    std::unique_ptr<AppController> controller;
    FakePane* left = nullptr;
    FakePane* right = nullptr;
};

} // namespace

TEST_F(AppControllerRoutingTest, ActiveViewFollowsTheFocus)
{
    // Child of the window but on the stack: it is destroyed, and leaves its parent, before the
    // fixture destroys the controller.
    QWidget tree(controller->window);
    tree.setFocusPolicy(Qt::StrongFocus);
    tree.show();
    controller->treeView = &tree;
    controller->lastFileView = right->tabs.at(0).get();

    // The order counts: the tree answers for the list focused last, the right one. The left path
    // field, focused in between, makes its own pane active without becoming that last list.
    const struct {
        const char* name;
        QWidget* focused;
        FileViewController* expected;
    } cases[] = {
        {"left list", left->lists.at(0), left->tabs.at(0).get()},
        {"right list", right->lists.at(0), right->tabs.at(0).get()},
        {"left path field", left->pathField, left->tabs.at(0).get()},
        {"folder tree", &tree, right->tabs.at(0).get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        focus(c.focused);
        EXPECT_EQ(controller->fileViewController(), c.expected);
    }

    // The window itself holds the focus: no command acts.
    focusWindowItself();
    // Focus on the window gives null, not the last list as the tree does.
    EXPECT_EQ(controller->fileViewController(), nullptr);
    EXPECT_EQ(controller->paneController(), nullptr);
}

TEST_F(AppControllerRoutingTest, TheTreeActsOnTheListThatLastHadTheFocus)
{
    QWidget tree(controller->window);
    tree.setFocusPolicy(Qt::StrongFocus);
    tree.show();
    controller->treeView = &tree;

    // Each pane in turn, so that the second round has to replace what the first one remembered.
    for (FakePane* pane : {right, left}) {
        SCOPED_TRACE(pane == left ? "left" : "right");
        focus(pane->lists.at(0));
        focus(&tree);
        EXPECT_EQ(controller->fileViewController(), pane->tabs.at(0).get());
    }
}

TEST_F(AppControllerRoutingTest, WalkingTheMenusKeepsTheListThatHadTheFocus)
{
    focus(left->lists.at(0));
    QMenuBar* bar = controller->window->menuBar();
    QMenu* menu = bar->actions().first()->menu();
    bar->setFocus(Qt::ShortcutFocusReason);
    ASSERT_TRUE(waitFor([&] { return controller->window->focusWidget() == bar; }));
    // The bar, an open menu and back to the bar, as the keyboard walks them.
    Q_EMIT qApp->focusChanged(left->lists.at(0), bar);
    // The signals are sent by hand, without opening a menu. Neither the bar nor the menu lies in a
    // pane, yet passing through them must not lose the list, unlike focus on the window itself.
    Q_EMIT qApp->focusChanged(bar, menu);
    Q_EMIT qApp->focusChanged(menu, bar);
    EXPECT_EQ(controller->fileViewController(), left->tabs.at(0).get());
}

TEST_F(AppControllerRoutingTest, OppositeViewAndPanes)
{
    FileViewController* leftView = left->tabs.at(0).get();
    FileViewController* rightView = right->tabs.at(0).get();
    EXPECT_EQ(controller->anotherFileViewController(leftView), rightView);
    EXPECT_EQ(controller->anotherFileViewController(rightView), leftView);
    EXPECT_EQ(controller->paneController(leftView), left);
    EXPECT_EQ(controller->paneController(rightView), right);

    // A view of a background tab belongs to no pane: the opposite view is the
    // one that last had the focus.
    FileViewController* background = left->tabs.at(1).get();
    // Set to the left view on purpose: the background tab comes from the left pane too, so the
    // result shows the fallback and not the opposite side.
    controller->lastFileView = leftView;
    EXPECT_EQ(controller->paneController(background), nullptr);
    EXPECT_EQ(controller->anotherFileViewController(background), leftView);
    EXPECT_EQ(controller->anotherFileViewController(nullptr), leftView);

    // The first widget is looked for inside the second; a view counts as inside itself, and null
    // is inside nothing.
    EXPECT_TRUE(AppController::findSuperView(left->pathField, left->view()));
    EXPECT_TRUE(AppController::findSuperView(left->view(), left->view()));
    EXPECT_FALSE(AppController::findSuperView(left->pathField, right->view()));
    EXPECT_FALSE(AppController::findSuperView(nullptr, left->view()));
}

TEST_F(AppControllerRoutingTest, PanelHelperNeedsACursorRow)
{
    focusWindowItself();
    FileViewController* active = nullptr;
    FileViewController* another = nullptr;
    // A value no step below yields, to show whether row was written. Without an active view it
    // stays 7; with a view but no cursor row it becomes -1. Both calls return false, so callers
    // have to go by the result.
    qint64 row = 7;
    EXPECT_FALSE(controller->PanelHelper(&active, &another, &row));
    EXPECT_EQ(active, nullptr);
    EXPECT_EQ(row, 7);

    focus(left->lists.at(0));
    EXPECT_FALSE(controller->PanelHelper(&active, &another, &row));
    EXPECT_EQ(row, -1);
    fakes.views->cursors[left->tabs.at(0).get()] = 3;
    EXPECT_TRUE(controller->PanelHelper(&active, &another, &row));
    EXPECT_EQ(active, left->tabs.at(0).get());
    EXPECT_EQ(another, right->tabs.at(0).get());
    EXPECT_EQ(row, 3);
}

TEST_F(AppControllerRoutingTest, ForwardingReachesTheActivePaneOnly)
{
    focusWindowItself();
    controller->performCommand("cmdQuickBookmark:", nullptr);
    EXPECT_TRUE(left->performed.isEmpty() && right->performed.isEmpty());

    // The path field is enough to make its pane the target.
    focus(right->pathField);
    for (const char* action : {"cmdQuickBookmark:", "cmdQuickBookmarkMenu:", "cmdGotoSpecialFolder:"})
        controller->performCommand(action, nullptr);
    EXPECT_EQ(right->performed,
              (QStringList{"cmdQuickBookmark:", "cmdQuickBookmarkMenu:", "cmdGotoSpecialFolder:"}));
    EXPECT_TRUE(left->performed.isEmpty());

    // This command names its side and goes left although the right pane has the focus; the path
    // update after it goes to both panes.
    controller->performCommand("cmdLeftVolumeBar:", nullptr);
    EXPECT_EQ(left->volumePopupClicks, 1);
    EXPECT_EQ(right->volumePopupClicks, 0);

    controller->updateTabViewPath("/data");
    EXPECT_EQ(left->updatedPaths, QStringList{"/data"});
    EXPECT_EQ(right->updatedPaths, QStringList{"/data"});
}

TEST_F(AppControllerRoutingTest, SortItemsSortTheActiveViewAndToggleItsColumn)
{
    focus(left->lists.at(0));
    // Triggering a disabled action does nothing, so the states have to be current first.
    controller->validateAll();
    for (qint64 tag : {1, 3})
        menuItemWithActionAndTag("cmdSortBy:", tag)->trigger();
    // Name is the view's column already: it toggles; Size does not.
    EXPECT_EQ(fakes.views->sorts, (QStringList{"Name toggle", "Size"}));
}

TEST_F(AppControllerRoutingTest, MenuAndBarFollowFocusAndSelection)
{
    FileViewController* leftView = left->tabs.at(0).get();
    fakes.views->selections[leftView] = {fakeItem("/data", "Music", FileDataTypeFolder)};
    QAction* sortByName = menuItemWithActionAndTag("cmdSortBy:", 1);
    QAction* reopen = menuItemWithAction("cmdReopenClosedTab:");

    const auto buttonsEnabled = [&] {
        std::array<bool, functionKeyButtonCount> states{};
        for (int i = 0; i < functionKeyButtonCount; ++i)
            states.at(i) = controller->functionKeyBar()->buttonAt(i)->isEnabled();
        return states;
    };
    // The bar's rule, for the commands this build has.
    const auto expectedButtons = [](std::array<bool, functionKeyButtonCount> rule) {
        // A button is expected on only when the rule allows it and the build has its command, so
        // the test holds whatever commands are available.
        for (int i = 0; i < functionKeyButtonCount; ++i)
            rule.at(i) = rule.at(i) && AppController::isCommandAvailable(functionKeyCommands.at(i));
        return rule;
    };

    focus(left->pathField);
    controller->validateAll();
    EXPECT_FALSE(sortByName->isEnabled());
    // From the path field the rule leaves only the sixth button on; from the list below, with a
    // folder selected, all but the third.
    EXPECT_EQ(buttonsEnabled(), expectedButtons({false, false, false, false, false, true, false, false}));

    focus(left->lists.at(0));
    controller->validateAll();
    EXPECT_TRUE(sortByName->isEnabled());
    EXPECT_TRUE(sortByName->isChecked());
    EXPECT_EQ(buttonsEnabled(), expectedButtons({true, true, false, true, true, true, true, true}));
    EXPECT_FALSE(reopen->isEnabled());

    left->closedTabs = true;
    // Changing the fake tells the controller nothing; the item follows at the next pass.
    controller->validateAll();
    EXPECT_TRUE(reopen->isEnabled());

    // A command this build does not carry out yet stays disabled whatever its
    // rule says.
    for (QAction* item : controller->window->findChildren<QAction*>()) {
        // Items without an object name carry no command and are passed over.
        if (item->objectName().isEmpty() || AppController::isCommandAvailable(item->objectName()))
            continue;
        SCOPED_TRACE(item->objectName().toStdString());
        EXPECT_FALSE(item->isEnabled());
    }
}

TEST_F(AppControllerRoutingTest, DisabledShortcutDoesNotFire)
{
    // Without the focus on a list the sort shortcut (Ctrl+F3) is blocked.
    focus(left->pathField);
    QTest::keyClick(left->pathField, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_TRUE(fakes.views->sorts.isEmpty());

    // With it the key sorts, even when no pass has run since the focus came
    // to the list: the states are brought up to date before keys are matched.
    focus(left->lists.at(0));
    // Disabled by hand to imitate a stale state: the key press itself has to bring it up to date.
    menuItemWithActionAndTag("cmdSortBy:", 1)->setEnabled(false);
    QTest::keyClick(left->lists.at(0), Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(fakes.views->sorts, QStringList{"Name toggle"});
}
