// The folder tree in the window with the real panes: shown between them when
// the settings say so, following the focused list on its thread, taking the
// menu's commands while it has the focus, and dropping through the shell's
// paste (a file is copied, a folder onto its own child refused).
#include "RealWindow.h"
#include "support/MessageBoxAnswerer.h"

#include "panes/DirData.h"
#include "panes/TreePaneController.h"
#include "panes/TreeView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

// Stands outside the unnamed namespace because the test library finds PrintTo by
// argument-dependent lookup, which searches the namespace of QString, the global one.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The window is opened by start() and not by a SetUp, as each test chooses whether the tree is
// shown.
class FolderTreeTest : public ::testing::Test {
protected:
    // A failed assertion in here only leaves this method, with the three pointers still null, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void start(bool showTree)
    {
        AppController::initialize();
        // The settings exist only after initialize() and are set before the window starts, so that
        // it is built with them.
        appSettings->setIsThumbnailViewAuto(false);
        appSettings->setIsShowingTree(showTree);
        tree.file("L/deep/er/a.txt", "alpha");
        tree.folder("L/album");
        tree.folder("R");
        ASSERT_TRUE(window.start(tree.path("L/deep/er"), tree.path("R")));
        controller = window.controller.get();
        left = window.left;
        right = window.right;
    }
    void TearDown() override
    {
        // The window goes while the temporary folders it shows still exist; left, right and
        // controller must not be used after this.
        window.controller.reset();
        // The settings object is shared by the tests, so the tree is switched off again for the
        // next one.
        appSettings->setIsShowingTree(false);
    }

    // Empty when nothing is selected, so a wait can poll it before the tree has caught up.
    QString treeSelection() const
    {
        const DirData* node = controller->treePane->selectedItem();
        return node ? node->fullPath() : QString();
    }
    // Searches the menu bar's children at every depth, so items in submenus are found; null when
    // no item has that name.
    QAction* menuItem(const QString& action) const
    {
        for (QAction* item : controller->window->menuBar()->findChildren<QAction*>())
            if (item->objectName() == action)
                return item;
        return nullptr;
    }

    TempTree tree;
    RealWindow window;
    AppController* controller = nullptr;
    PaneController* left = nullptr;
    PaneController* right = nullptr;
};

TEST_F(FolderTreeTest, TheTreeStandsBetweenThePanesWhenTheSettingsShowIt)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    QSplitter* split = controller->splitView;
    ASSERT_EQ(split->count(), 3);
    EXPECT_EQ(split->widget(0), left);
    EXPECT_EQ(split->widget(1), controller->treeView);
    EXPECT_EQ(split->widget(2), right);
    EXPECT_TRUE(controller->treeView->isVisible());
    // 16 / 42 is about 0.38; the tolerance leaves room for handles and whole pixels.
    const QList<int> sizes = split->sizes();
    // 42 : 16 : 42 of the width.
    EXPECT_NEAR(double(sizes[1]) / double(sizes[0]), 16.0 / 42.0, 0.05);
}

TEST_F(FolderTreeTest, HiddenByTheSettingsTheTreeTakesNoWidth)
{
    ASSERT_NO_FATAL_FAILURE(start(false));
    EXPECT_TRUE(controller->treeView->isHidden());
    EXPECT_NEAR(double(left->width()) / double(right->width()), 1.0, 0.05);
}

TEST_F(FolderTreeTest, TheThreadTakesTheTreeToTheFocusedListsFolder)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    // The selection is moved on another thread, so the result is waited for and not read at once.
    controller->treePane->initSync();
    EXPECT_TRUE(waitFor([&] { return treeSelection() == tree.path("L/deep/er"); }, 5000));
}

TEST_F(FolderTreeTest, WhileItHasTheFocusTheTreeTakesTheMenusCommands)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_TRUE(controller->treePane->gotoPath(tree.path("L/album"), false));
    controller->treeView->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == controller->treeView; }));
    // The enabled state is worked out again only after the focus has arrived, since it depends on
    // which view has it.
    controller->validateAll();
    QAction* trash = menuItem("cmdTrash:");
    ASSERT_NE(trash, nullptr);
    EXPECT_TRUE(trash->isEnabled()) << "the tree's own command";
    EXPECT_FALSE(menuItem("copy:")->isEnabled()) << "the lists' command, with no list focused";

    // Answering No lets the test see the question and its path while the folder stays.
    MessageBoxAnswerer no = MessageBoxAnswerer::always(false);
    controller->performCommand("cmdTrash:", trash);
    EXPECT_EQ(no.messages, QStringList{"Do you really want to remove selected folder ?\n" + tree.path("L/album")});
    EXPECT_TRUE(QFileInfo(tree.path("L/album")).isDir());
}

TEST_F(FolderTreeTest, DropsCopyThroughTheShellAndRefuseAFolderIntoItsChild)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    {
        MessageBoxAnswerer ok = MessageBoxAnswerer::always(true);
        // L/album lies inside L, so this drop is refused with one message and no job window opens.
        controller->treePane->dropFiles({tree.path("L")}, tree.path("L/album"));
        EXPECT_EQ(ok.messages, QStringList{"Cannot Copy/Move to Same/Sub Directory"});
    }
    EXPECT_TRUE(controller->listFileJobWindows.isEmpty());

    controller->treePane->dropFiles({tree.path("L/deep/er/a.txt")}, tree.path("R"));
    EXPECT_TRUE(waitFor([&] { return QFile::exists(tree.path("R/a.txt")); }, 10000));
    // The file can exist before the job has ended, so the window's closing is awaited as well
    // before the pane is checked.
    EXPECT_TRUE(waitFor([&] { return controller->listFileJobWindows.isEmpty(); }, 10000));
    // The pane opposite the active one opens the folder.
    EXPECT_EQ(right->fileViewController()->currentPath(), tree.path("R"));
    EXPECT_EQ(controller->window->focusWidget(), right->fileView());
}

} // namespace
