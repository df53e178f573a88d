// The preview window with the window's real panes: it lies one pixel inside
// the pane opposite the active list, follows the list's cursor, the window's
// size and a swap of the panes, shows a folder's cached preview, and the
// floating panel of another window moves the list's cursor by its keys.
#include "RealWindow.h"
#include "support/ModalHelpers.h"

#include "dialogs/ResizePanel.h"

#include "panes/FileCaches.h"
#include "panes/PreviewPanelWindow.h"
#include "panes/PreviewView.h"
#include "panes/QuickLookPanel.h"
#include "panes/TabData.h"
#include "platform/FileStatus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

// Lets googletest print a QString as quoted text. It has to be in the global namespace, where
// QString itself lives, or the lookup from inside googletest would not find it.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Runs a complete window with two real panes, the left one on L and the right one on R. The left
// list is the active one at the start, so the preview belongs over the right pane.
class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppController::initialize();
        // Set after initialize() and before the window starts, so the window is built with both
        // switched off whatever an earlier test left.
        appSettings->setIsThumbnailViewAuto(false);
        appSettings->setIsShowingTree(false);
        tree.file("L/a.txt", "alpha");
        tree.file("L/b.txt", "beta");
        tree.folder("L/album");
        // The numbers are padded to two digits, n00 to n29, so that sorting by name keeps them in
        // order. With the other three entries this gives enough rows for the cursor to jump to row
        // 20 and beyond.
        for (int i = 0; i < 30; ++i)
            tree.file(QStringLiteral("L/n%1.txt").arg(i, 2, 10, QLatin1Char('0')), "n");
        tree.folder("R");
        ASSERT_TRUE(window.start(tree.path("L"), tree.path("R")));
        controller = window.controller.get();
        left = window.left;
        right = window.right;
    }
    void TearDown() override
    {
        // The window's controller goes before the cache is emptied. The cache is shared by the
        // whole process, so a picture stored by one test would otherwise be there for the next.
        window.controller.reset();
        filecaches::folderPreviewCache().clear();
    }

    FileViewController* active() const { return left->fileViewController(); }
    // Where the window belongs: over the pane's selected tab, one pixel in.
    QRect frameOver(PaneController* pane) const
    {
        const QWidget* tab = pane->selectedTabViewItem()->view();
        // The tab's corner is mapped into the window's coordinates, the ones the preview's
        // geometry uses. A tab at (400, 50) of 300 by 200 gives (401, 51) and 298 by 198. It is
        // worked out on each call, so it follows a resize or a swap.
        return QRect(tab->mapTo(controller->window, QPoint(0, 0)), tab->size()).adjusted(1, 1, -1, -1);
    }
    void cursorTo(const QString& name) { ASSERT_TRUE(active()->selectItem(name)); }
    // Null until the preview is first shown; the window creates it on demand.
    QuickLookPanel* preview() const { return controller->quickLookPanel; }

    TempTree tree;
    RealWindow window;
    AppController* controller = nullptr;
    PaneController* left = nullptr;
    PaneController* right = nullptr;
};

TEST_F(PreviewWindowTest, NothingIsMadeBeforeTheFirstShow)
{
    // Both calls update a preview that is already there. With none, they must do nothing and in
    // particular must not create one.
    cursorTo("a.txt");
    controller->showQuickLookSelectedItem(false);
    controller->windowDidResize();
    EXPECT_EQ(preview(), nullptr);
    EXPECT_FALSE(controller->isQuickLookVisible());
}

TEST_F(PreviewWindowTest, ViewShowsTheCursorItemOverTheOtherPaneAndFollowsTheCursor)
{
    cursorTo("a.txt");
    controller->performCommand("cmdView:", nullptr);
    ASSERT_NE(preview(), nullptr);
    EXPECT_TRUE(controller->isQuickLookVisible());
    EXPECT_EQ(preview()->geometry(), frameOver(right));
    EXPECT_EQ(preview()->itemPath(), tree.path("L/a.txt"));
    EXPECT_EQ(preview()->accessibleName(), "a.txt");
    EXPECT_EQ(QApplication::focusWidget(), left->fileView()) << "the list keeps the keys";
    // The text is loaded after the window has appeared, so the content may be read only once
    // loading has ended.
    ASSERT_TRUE(waitFor([&] { return !preview()->_viewQL->isLoading(); }));
    EXPECT_EQ(preview()->_viewQL->content().text, "alpha");

    cursorTo("b.txt");
    // The preview follows the cursor through the event loop, not within the call that moves it.
    EXPECT_TRUE(waitFor([&] { return preview()->itemPath() == tree.path("L/b.txt"); }));
    EXPECT_EQ(preview()->accessibleName(), "b.txt");
}

TEST_F(PreviewWindowTest, TheWindowFollowsTheWindowsSizeAndASwapOfThePanes)
{
    cursorTo("a.txt");
    controller->performCommand("cmdView:", nullptr);
    ASSERT_TRUE(controller->isQuickLookVisible());
    controller->window->resize(1300, 800);
    // The new width is awaited first. After that, the expected frame is worked out again on each
    // try, because the panes may still be being laid out.
    ASSERT_TRUE(waitFor([&] { return controller->window->width() == 1300; }));
    EXPECT_TRUE(waitFor([&] { return preview()->geometry() == frameOver(right); }));

    controller->performCommand("cmdSwapPane:", nullptr);
    EXPECT_TRUE(controller->isQuickLookVisible()) << "the swap keeps the window open";
    // After the swap the folder L, and with it the active list, is on the right. The pane opposite
    // is then the left one, and the preview must have moved there.
    ASSERT_TRUE(waitFor([&] { return right->fileViewController()->currentPath() == tree.path("L"); }));
    EXPECT_EQ(preview()->geometry(), frameOver(left));
}

TEST_F(PreviewWindowTest, AFolderWithACachedPreviewShowsThatPicture)
{
    const QString album = tree.path("L/album");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The cache key joins the path with the folder's modification time, so the picture must be
    // stored under the time the folder really has. A key with another time would not be found.
    const auto status = platform::fileStatus(album, platform::LinkMode::DoNotFollow);
    ASSERT_TRUE(status);
    filecaches::folderPreviewCache().store(filecaches::previewKey(album, status->mtimeSeconds), picture);
    cursorTo("album");
    controller->performCommand("cmdView:", nullptr);
    ASSERT_TRUE(controller->isQuickLookVisible());
    // Visibility is asked relative to the preview, which tells which of its two views is switched
    // on.
    EXPECT_TRUE(preview()->imageView->isVisibleTo(preview()));
    EXPECT_FALSE(preview()->myView->isVisibleTo(preview()));
    EXPECT_EQ(preview()->imageView->image(), picture);
    EXPECT_TRUE(preview()->titleText().startsWith("album <DIR> "));
}

TEST_F(PreviewWindowTest, ClosingEmptiesTheWindowExceptDuringASwap)
{
    cursorTo("a.txt");
    controller->performCommand("cmdView:", nullptr);
    // The flag is global, so it is cleared right after the one call it is meant for. While it is
    // set, closeQuickLook() leaves the window open; the same call without it closes the window and
    // drops the item.
    isSwappingPanes = true;
    controller->closeQuickLook();
    isSwappingPanes = false;
    EXPECT_TRUE(controller->isQuickLookVisible());
    controller->closeQuickLook();
    EXPECT_FALSE(controller->isQuickLookVisible());
    EXPECT_TRUE(preview()->itemPath().isEmpty());
    // Escape in the list closes it too.
    controller->performCommand("cmdView:", nullptr);
    QTest::keyClick(left->fileView(), Qt::Key_Escape);
    EXPECT_FALSE(controller->isQuickLookVisible());
}

TEST_F(PreviewWindowTest, ResizeAsksTheSizeOverThePreviewAndShowsTheResult)
{
    QImage dot(3, 3, QImage::Format_RGB32);
    dot.fill(Qt::magenta);
    ASSERT_TRUE(dot.save(tree.path("L/dot.png")));
    // The picture was saved after the list had been read, so the list is refreshed before the
    // cursor can go to it.
    active()->refresh();
    cursorTo("dot.png");
    controller->performCommand("cmdView:", nullptr);
    ASSERT_TRUE(preview()->buttonResize->isEnabled());
    QPoint dialogCentre;
    // Registered before cmdResize(), because that call does not return until the dialog is closed.
    // The centre is taken while the dialog is still open, and the click on OK then ends it.
    whenModalAppears<ResizePanel>([&](ResizePanel* panel) {
        dialogCentre = panel->frameGeometry().center();
        panel->txtPercentage->setText("50");
        panel->buttonOK->click();
    });
    preview()->cmdResize();
    // Half of 3 is 1.5, which is cut to 1 pixel on each side.
    EXPECT_EQ(QImage(tree.path("L/dot-resize.png")).size(), QSize(1, 1));
    EXPECT_EQ(active()->selectedItem()->getFileName(), "dot-resize.png");
    const QPoint previewCentre = preview()->mapToGlobal(preview()->rect().center());
    // Both centres are in screen coordinates. A few pixels are allowed for the rounding of centres
    // and the dialog's frame.
    EXPECT_LE((dialogCentre - previewCentre).manhattanLength(), 4);
}

TEST_F(PreviewWindowTest, ThePanelOfAnotherWindowMovesTheListsCursorByItsKeys)
{
    const auto row = [&] { return active()->selectedIndex(); };
    // Hands the key straight to the controller, as the panel would, and returns whether it was
    // used up.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        return controller->previewPanelHandleEvent(&event);
    };
    cursorTo("a.txt");
    controller->showQuickLookPath(tree.path("L/a.txt"), nullptr);
    ASSERT_TRUE(controller->previewPanel);
    EXPECT_TRUE(controller->previewPanel->isVisible());
    EXPECT_EQ(controller->previewPanel->previewView()->itemPath(), tree.path("L/a.txt"));
    // The panel stays open when the path does not exist, but its view is emptied and does not keep
    // showing a.txt.
    controller->setQuickLookItemPath(tree.path("L/gone.txt"));
    EXPECT_TRUE(controller->previewPanel->previewView()->itemPath().isEmpty()) << "nothing there, no item";

    // From the start row, Down goes one further, Ctrl+Left goes to row 0, Alt+Right goes 20 rows
    // on, and Right alone one more, to 21. A letter moves nothing and is reported as unused.
    const qint64 start = row();
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_EQ(row(), start + 1);
    EXPECT_TRUE(press(Qt::Key_Left, Qt::ControlModifier));
    EXPECT_EQ(row(), 0);
    EXPECT_TRUE(press(Qt::Key_Right, Qt::AltModifier));
    EXPECT_EQ(row(), 20);
    EXPECT_TRUE(press(Qt::Key_Right));
    EXPECT_EQ(row(), 21);
    EXPECT_FALSE(press(Qt::Key_A));

    // Return closes the panel when its item exists, and is not used up.
    controller->setQuickLookItemPath(tree.path("L/b.txt"));
    EXPECT_FALSE(press(Qt::Key_Return));
    EXPECT_FALSE(controller->previewPanel);
    // Return has closed the panel, so it is opened again to show that hideQuickLook() lets go of
    // both the panel and its owner.
    controller->showQuickLookPath(tree.path("L/b.txt"), nullptr);
    controller->hideQuickLook();
    EXPECT_FALSE(controller->previewPanel);
    EXPECT_FALSE(controller->quickLookOwner);

    // Escape in a list sends the panel off screen too, with the own window.
    controller->showQuickLookPath(tree.path("L/b.txt"), nullptr);
    controller->performCommand("cmdView:", nullptr);
    // Both previews must be open here; otherwise the checks after Escape would hold without it
    // having closed anything.
    ASSERT_TRUE(controller->previewPanel && controller->isQuickLookVisible());
    QTest::keyClick(left->fileView(), Qt::Key_Escape);
    EXPECT_FALSE(controller->previewPanel);
    EXPECT_FALSE(controller->isQuickLookVisible());
}

} // namespace
