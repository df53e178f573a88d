// Swapping the panes with the window's real panes: each selected tab moves to
// the other pane at the other's position, keeps its file view, folder and
// folder watch, and the view that had the focus keeps it on its new side.
#include "support/TempTree.h"

#include "app/AppController.h"
#include "app/AppPanes.h"
#include "app/MainWindow.h"
#include "model/FileViewSetting.h"
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "panes/PaneController.h"
#include "panes/TabData.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds the whole window with real panes from saved tab settings. The checks compare file view
// pointers as well as folders, since a new tab on the same folder would look alike by its path
// alone.
class SwapPanesTest : public ::testing::Test {
protected:
    // The default layout selects B at position 1 on the left and C at position 0 on the right, so
    // the two positions differ and a mix-up would show.
    void SetUp() override { start({"A", "B"}, 1, {"C", "D", "E"}, 0); }

    void start(const QStringList& leftTabs, qint64 leftSelected, const QStringList& rightTabs, qint64 rightSelected)
    {
        // The old controller goes before the new one is made; assigning alone would build the
        // second while the first still lived.
        controller.reset();
        AppController::initialize();
        // Folders are made once and kept for a second start within the same test.
        for (const char* name : {"A", "B", "C", "D", "E"})
            if (!folders.contains(QString::fromLatin1(name)))
                folders[QString::fromLatin1(name)] = tree.folder(QString::fromLatin1(name));
        const auto settingsOf = [this](const QStringList& names) {
            QList<FileViewSetting> tabs;
            for (const QString& name : names)
                tabs.append(FileViewSetting(folders[name]));
            return tabs;
        };
        // The panes take their tabs from these settings, so they are written before the controller
        // is made.
        appSettings->setLeftPaneViews(settingsOf(leftTabs));
        appSettings->setRightPaneViews(settingsOf(rightTabs));
        appSettings->setLeftSelTab(leftSelected);
        appSettings->setRightSelTab(rightSelected);
        controller = std::make_unique<AppController>(appPanesFactory());
        controller->awakeFromNib();
        controller->window->show();
        controller->window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window));
        // Both pointers belong to the current controller and are set anew by each start; ones kept
        // from before would dangle.
        left = qobject_cast<PaneController*>(controller->leftPane->view());
        right = qobject_cast<PaneController*>(controller->rightPane->view());
        ASSERT_TRUE(left && right);
    }

    // The folders of a pane's tabs, in tab order, by their names.
    QStringList tabFolders(const PaneController* pane) const
    {
        QStringList names;
        // A path that is not in the map gives an empty name, so a tab on a wrong folder fails the
        // comparison instead of being skipped.
        for (int i = 0; i < pane->numberOfTabViewItems(); ++i)
            names << folders.key(pane->tabViewItemAtIndex(i)->viewController()->currentPath());
        return names;
    }

    TempTree tree;
    QMap<QString, QString> folders;
    std::unique_ptr<AppController> controller;
    PaneController* left = nullptr;
    PaneController* right = nullptr;
};

TEST_F(SwapPanesTest, TabsChangePlacesAndKeepTheirViewsWatchesAndFocus)
{
    ASSERT_EQ(tabFolders(left), (QStringList{"A", "B"}));
    ASSERT_EQ(tabFolders(right), (QStringList{"C", "D", "E"}));
    // Kept from before the swap, to recognise the views themselves afterwards: b shows B, c shows
    // C.
    FileViewController* b = left->fileViewController();
    FileViewController* c = right->fileViewController();
    ASSERT_EQ(b->monitoredPath(), folders["B"]);
    left->fileView()->setFocus(Qt::OtherFocusReason);
    // The controller follows the focus through events, so the swap waits until b is the active
    // view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->fileViewController() == b; }, 5000));
    // The list of closed tabs is shared by all panes and may hold entries already, so only its
    // growth is checked.
    const qsizetype closedBefore = PaneController::closedTabPaths().size();

    controller->performCommand(QStringLiteral("cmdSwapPane:"), nullptr);

    // B leaves position 1 on the left and C takes it; C leaves position 0 on the right and B takes
    // it. The tabs A, D and E stay where they were.
    EXPECT_EQ(tabFolders(left), (QStringList{"A", "C"}));
    EXPECT_EQ(tabFolders(right), (QStringList{"B", "D", "E"}));
    EXPECT_EQ(left->indexOfSelectedTabViewItem(), 1);
    EXPECT_EQ(right->indexOfSelectedTabViewItem(), 0);
    EXPECT_EQ(left->fileViewController(), c) << "the same view, not a new tab on its folder";
    EXPECT_EQ(right->fileViewController(), b);
    EXPECT_EQ(b->monitoredPath(), folders["B"]) << "a moved tab keeps its folder watch";
    EXPECT_EQ(c->monitoredPath(), folders["C"]);
    EXPECT_EQ(PaneController::closedTabPaths().size(), closedBefore) << "nothing was closed";
    // The focus goes with the view, not with the side: b is now in the right pane and is still the
    // active one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->fileViewController() == b; }, 5000))
        << "the view that had the focus has it on its new side";
    // The flag is global and must be down again once the command has returned.
    EXPECT_FALSE(isSwappingPanes);

    // And back again.
    controller->performCommand(QStringLiteral("cmdSwapPane:"), nullptr);
    // A second swap restores the first layout, with b active on the left again.
    EXPECT_EQ(tabFolders(left), (QStringList{"A", "B"}));
    EXPECT_EQ(tabFolders(right), (QStringList{"C", "D", "E"}));
    EXPECT_EQ(controller->fileViewController(), b);
}

TEST_F(SwapPanesTest, TwoPanesOfOneTabEach)
{
    // Replaces the window made by SetUp. With one tab each, the tab that moves is also the only
    // one its pane has.
    start({"A"}, 0, {"C"}, 0);
    FileViewController* a = left->fileViewController();
    // The focus starts on the right this time, so it has to travel the other way.
    controller->rightPane->fileView()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->fileViewController() == right->fileViewController(); }, 5000));
    controller->performCommand(QStringLiteral("cmdSwapPane:"), nullptr);
    EXPECT_EQ(tabFolders(left), QStringList{"C"});
    EXPECT_EQ(tabFolders(right), QStringList{"A"});
    EXPECT_EQ(right->fileViewController(), a);
    EXPECT_EQ(a->monitoredPath(), folders["A"]);
    // The view on C had the focus on the right and has it now on the left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->fileViewController() == left->fileViewController(); }, 5000));
}

} // namespace
