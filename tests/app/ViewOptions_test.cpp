// The view switches, the layout of the split view with and without the
// folder tree, and the file-job animation sets.
#include "FakePanes.h"

#include "app/PaneLayout.h"
#include "model/ColorFont.h"
#include "model/GlobalSettings.h"
#include "model/Settings.h"
#include "support/TempTree.h"
#include "util/SystemHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QMovie>
#include <QSplitter>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The expected numbers fit one rule: an outer pane gets its share of the width less one divider
// and never goes below 0, while the tree, when shown, gets its share with nothing taken off.
TEST(PaneWidths, SharesOfTheWidthLessTheDividers)
{
    // With the tree hidden, an outer share is measured against 100 less the tree's share. For 30,
    // 20, 50 that is 30/80 of 1000 = 375, less 5 = 370, and 625 - 5 = 620. In the row with -10 the
    // right pane still gets 42/84 of the width, 500 - 5 = 495, so it does not take over what the
    // negative share gives up. A tree share of 100 would leave nothing to divide by, hence the
    // halves.
    const struct {
        const char* what;
        qint64 left, tree, right;
        bool show;
        PaneWidths expected;
    } cases[] = {
        {"hidden: halves of the whole width", 42, 16, 42, false, {495, 0, 495}},
        {"shown: each its share", 42, 16, 42, true, {415, 160, 415}},
        {"hidden: in the ratio of the panes", 30, 20, 50, false, {370, 0, 620}},
        {"hidden with the tree's share 100: halves", 0, 100, 0, false, {495, 0, 495}},
        {"shown with the tree's share 100: no pane", 0, 100, 0, true, {0, 1000, 0}},
        {"a negative share counts as 0", -10, 16, 42, false, {0, 0, 495}},
        {"a negative tree share counts as 0", 50, -20, 50, false, {495, 0, 495}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(paneWidths(1000, 5, c.left, c.tree, c.right, c.show), c.expected);
    }
}

// Runs a real controller over fake panes. The settings are shared by the whole process, so a test
// has to leave them as it found them.
class ViewOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the controller starts, because the tree's first visibility is taken from this
        // setting.
        appSettings->setIsShowingTree(false);
        controller = startController(fakes);
        ASSERT_NE(controller, nullptr);
        controller->window->resize(1200, 700);
        // Gives the tests a known starting focus. A failed ASSERT in SetUp makes GoogleTest skip
        // the test body, so the tests can use the controller without checking it again.
        ASSERT_TRUE(giveFocus(fakes.left->lists.at(0)));
    }
    void TearDown() override
    {
        // The controller goes before the setting is put back, so it is no longer there to act on
        // the change.
        controller.reset();
        appSettings->setIsShowingTree(false);
    }

    // Counts the "refresh" entries in the pane's record of performed commands. The record only
    // grows during a test, so callers compare with an earlier count.
    int refreshes(const FakePane* pane) const { return int(pane->performed.count(QStringLiteral("refresh"))); }

    // Declared before the controller, so the factory outlives it when the fixture is destroyed.
    FakePanesFactory fakes;
    std::unique_ptr<AppController> controller;
};

// Four commands are sent for a switch, an even number, so the flag ends at its starting value and
// the shared settings stay unchanged for later tests.
TEST_F(ViewOptionsTest, EachSwitchFlipsItsFlagRefreshesBothPanesAndItsBox)
{
    // The flag is a function rather than a value so that it can be read afresh after a command.
    const struct {
        const char* action;
        const char* box;
        std::function<bool()> flag;
    } switches[] = {
        {"cmdShowHiddenItem:", "chkShowHidden", [] { return appSettings->isShowingHiddenItems(); }},
        {"cmdFolderThumbnail:", "chkFolderThumbnail", [] { return appSettings->isThumbnailLoad(); }},
        {"cmdFillCursorColor:", "chkFillCursorColor", [] { return appColorFont->bFillCursor(); }},
        {"cmdCheckCursorInactive:", "chkCursorInactive", [] { return appColorFont->bCursorInactive(); }},
        {"cmdCheckThumbnailViewAuto:", "chkThumbnailViewAuto", [] { return appSettings->isThumbnailViewAuto(); }},
        {"cmdCheckJustAddedFirst:", "chkJustAddedFirst", [] { return appSettings->justAddedFirst(); }},
        {"cmdCheckEmbraceDir:", "chkEmbraceDir", [] { return appColorFont->bEmbraceDir(); }},
        {"cmdPackageDir:", "chkPackageDir", [] { return appSettings->isCalcPkgSize(); }},
    };
    // The preferences' boxes, as that window names them.
    QWidget preferences;
    // The parent widget owns the boxes and deletes them. They are looked up by object name, so the
    // name has to match exactly.
    for (const auto& s : switches)
        (new QCheckBox(&preferences))->setObjectName(QString::fromLatin1(s.box));
    for (const auto& s : switches) {
        SCOPED_TRACE(s.action);
        auto* box = preferences.findChild<QCheckBox*>(QString::fromLatin1(s.box));
        const bool before = s.flag();
        const int left = refreshes(fakes.left);
        const int right = refreshes(fakes.right);

        // Without the preferences window: the flag and the two panes only.
        controller->configPanel = nullptr;
        // The box starts equal to the flag. After the command the flag is !before while the box
        // still shows before, which proves that the box was left alone.
        box->setChecked(before);
        controller->performCommand(QString::fromLatin1(s.action), nullptr);
        EXPECT_EQ(s.flag(), !before);
        EXPECT_EQ(box->isChecked(), before);
        EXPECT_EQ(refreshes(fakes.left), left + 1);
        EXPECT_EQ(refreshes(fakes.right), right + 1);

        // Flag and box now disagree on purpose. The next command brings the flag back to before,
        // and the box must show before too; a box that was merely toggled would end at !before.
        // The third command then proves that the box does move.
        controller->configPanel = &preferences;
        controller->performCommand(QString::fromLatin1(s.action), nullptr);
        EXPECT_EQ(s.flag(), before);
        EXPECT_EQ(box->isChecked(), before);
        controller->performCommand(QString::fromLatin1(s.action), nullptr);
        EXPECT_EQ(box->isChecked(), !before);
        controller->performCommand(QString::fromLatin1(s.action), nullptr);
    }
    // The boxes' window is a local object, so the controller must not keep pointing at it after
    // the test.
    controller->configPanel = nullptr;
}

TEST_F(ViewOptionsTest, TheTreeGoesBetweenThePanesAndTakesItsShare)
{
    // The controller made the tree with the panes, hidden as the settings say.
    QWidget* tree = controller->treeView;
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isHidden());
    controller->validateAll();
    EXPECT_TRUE(controller->menuShowTree->isEnabled());
    QSplitter* split = controller->splitView;
    QWidget preferences;
    // Allocated on the heap because the parent deletes its children.
    QCheckBox& box = *new QCheckBox(&preferences);
    box.setObjectName(QStringLiteral("chkShowTree"));
    controller->configPanel = &preferences;

    controller->performCommand(QStringLiteral("cmdShowTree:"), nullptr);
    EXPECT_TRUE(appSettings->isShowingTree());
    EXPECT_TRUE(box.isChecked());
    ASSERT_EQ(split->count(), 3);
    EXPECT_EQ(split->widget(0), fakes.left->view());
    EXPECT_EQ(split->widget(1), tree);
    EXPECT_EQ(split->widget(2), fakes.right->view());
    // The splitter gets its sizes once the layout has run, so the test waits for a visible tree
    // with a width before it measures.
    ASSERT_TRUE(waitFor([&] { return tree->isVisible() && split->sizes().at(1) > 0; }));
    const double width = split->width();
    const QList<int> shown = split->sizes();
    // The tree's share is 16 of 100, for example 192 pixels of a splitter 1200 wide. The tolerance
    // allows for the two dividers and for rounding.
    EXPECT_NEAR(shown.at(1), width * 0.16, 2 * split->handleWidth() + 2);
    EXPECT_NEAR(shown.at(0), shown.at(2), 2);

    // Hiding the tree while it has the focus: the last list gets it back.
    ASSERT_TRUE(giveFocus(fakes.right->lists.at(0)));
    // The right list had the focus just before, so it must remain the last file view: focusing the
    // tree does not count as choosing a pane.
    ASSERT_TRUE(giveFocus(tree));
    EXPECT_EQ(controller->lastFileView, fakes.right->tabs.at(0).get());
    controller->performCommand(QStringLiteral("cmdShowTree:"), nullptr);
    EXPECT_FALSE(appSettings->isShowingTree());
    EXPECT_FALSE(box.isChecked());
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), fakes.right->lists.at(0));
    const QList<int> hidden = split->sizes();
    // The hidden tree stays in the splitter as its middle entry with width 0, so the index of the
    // right pane remains 2.
    EXPECT_EQ(hidden.at(1), 0);
    EXPECT_NEAR(hidden.at(0), hidden.at(2), 2);
    EXPECT_NEAR(hidden.at(0) + hidden.at(2), width, 2 * split->handleWidth() + 2);

    // The focus elsewhere stays where it is.
    controller->performCommand(QStringLiteral("cmdShowTree:"), nullptr);
    ASSERT_TRUE(giveFocus(fakes.left->lists.at(0)));
    // Applies the widths again with the tree on. Only a focus inside the tree has to be moved, so
    // the left list keeps it.
    controller->reloadPanes(true);
    EXPECT_EQ(QApplication::focusWidget(), fakes.left->lists.at(0));
    controller->configPanel = nullptr;
}

// The forced sandbox state blocks the menu command, which leaves both the setting and the tree
// unchanged, while applying the widths directly goes by whether the root folder can be read.
TEST_F(ViewOptionsTest, TheSandboxedEditionKeepsTheTreeHiddenUnlessRootIsReadable)
{
    QWidget* tree = controller->treeView;
    ASSERT_NE(tree, nullptr);
    // 1 forces the sandboxed state and -1 at the end lifts the override. The one ASSERT stands
    // before this line, so no early return can leave the state forced.
    setSandboxStateForTesting(1);
    controller->performCommand(QStringLiteral("cmdShowTree:"), nullptr);
    EXPECT_FALSE(appSettings->isShowingTree());
    EXPECT_TRUE(tree->isHidden());
    // "/" is readable here: applying the widths with the tree on shows it.
    controller->reloadPanes(true);
    EXPECT_FALSE(tree->isHidden());
    setSandboxStateForTesting(-1);
}

TEST_F(ViewOptionsTest, TheAnimationSetsCycleAndAreStoredAtOnce)
{
    // "lumox" wraps round to the first set, and an unknown name goes to the first set as well.
    const struct {
        const char* current;
        const char* next;
    } cases[] = {
        {"running_man", "megaman"}, {"mario", "mario_world"}, {"sonic", "lumox"},
        {"lumox", "running_man"},   {"no such set", "running_man"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        setCurrentFileJobAniImage(QString::fromLatin1(c.current));
        controller->performCommand(QStringLiteral("cmdChangeFileJobAniImage:"), nullptr);
        EXPECT_EQ(currentFileJobAniImage(), QString::fromLatin1(c.next));
        // A second settings object built from the file sees only what was written to disk, so a
        // value still held in memory would fail here.
        const GlobalSettings stored(GlobalSettings::savePath(), GlobalSettings::appName() + QStringLiteral(".settings"));
        EXPECT_EQ(stored.stringForKey(QStringLiteral("_fileJobAniImage")), QString::fromLatin1(c.next));
    }
    // Every set is an animation the job panels can play.
    for (const QString& name : fileJobAniImageNames()) {
        SCOPED_TRACE(name.toStdString());
        QMovie movie(QStringLiteral(":/images/%1.gif").arg(name));
        ASSERT_TRUE(movie.isValid());
        EXPECT_GT(movie.frameCount(), 1);
        // The frame's size is known only after a frame has been decoded, so this jump has to come
        // before frameRect().
        ASSERT_TRUE(movie.jumpToFrame(0));
        EXPECT_EQ(movie.frameRect().size(), QSize(64, 64));
    }
    setCurrentFileJobAniImage(QStringLiteral("running_man"));
}

} // namespace
