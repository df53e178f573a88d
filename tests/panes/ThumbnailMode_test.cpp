// Thumbnail mode over real folders, with the grid on screen (offscreen): the
// mode switch, the zoom, the cursor text, the cells' layers, folder previews
// and the loader, and the pictures the grid decodes itself.
#include "RowLookup.h"
#include "ShownFileView.h"

#include "model/ColorFont.h"
#include "model/Settings.h"
#include "panes/FileCaches.h"
#include "panes/FileListView.h"
#include "panes/FileViewHost.h"
#include "panes/GridPictures.h"
#include "panes/ImageBrowserCell.h"
#include "panes/ImageBrowserView.h"
#include "platform/NativeName.h"
#include "support/ImageFixtures.h"
#include "support/TempTree.h"
#include "util/BackgroundWorkers.h"
#include "util/FileIcons.h"
#include "util/FilePreview.h"
#include "util/ImageTools.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QHelpEvent>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compares each colour channel on its own and ignores alpha. JPEG and scaling shift colours a
// little, hence the tolerance, which is exclusive: against 255, a channel of 216 passes and 215
// does not.
bool near(QRgb a, QColor b, int tolerance = 40)
{
    return std::abs(qRed(a) - b.red()) < tolerance && std::abs(qGreen(a) - b.green()) < tolerance
           && std::abs(qBlue(a) - b.blue()) < tolerance;
}

// Makes some members of the controller public, so that a test can run the scroll timer's work or
// the toggle command directly.
class GridView : public FileViewController {
public:
    using FileViewController::cmdToggleImageViewMode;
    using FileViewController::loadThumbnails;
    using FileViewController::onScrollTimer;
    using FileViewController::thumbnailView;

protected:
    // The constructor is protected, so a test cannot make a bare GridView; the friendship lets the
    // base class's own code construct one.
    friend class FileViewController;
    GridView() = default;
};

class ThumbnailMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorded modes are static and outlive a view, so a mode left by an earlier test
        // could decide how a folder opens here.
        FileViewController::folderViewModes().clear();
        appSettings->setIsThumbnailViewAuto(false);
        appSettings->setIsShowingHiddenItems(false);
        // Gives a picture edge of 200, the starting size that the zoom test expects.
        appSettings->setSizeOfThumbnail(0.333);
        // Both picture caches are shared by the process. Emptying them makes each test load its
        // own pictures, and the count of decoded ones start at zero.
        filecaches::folderPreviewCache().clear();
        GridPictures::shared().clear();
        // Removes the thumbnails kept on disk, so pictures are not answered from an earlier run.
        // The whole folder is deleted, so XDG_CACHE_HOME has to name a disposable place.
        QDir(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/thumbnails")).removeRecursively();
    }
    void TearDown() override
    {
        // Stops the workers while the files still exist; the tree and the views are destroyed only
        // after this.
        backgroundworkers::stopAll();
    }

    std::shared_ptr<GridView> shownView(const QString& folder, QSize size = QSize(700, 600))
    {
        return shown.show(folder, size);
    }

    // Writes a JPEG of one plain colour, so that a single pixel on screen tells which file was
    // drawn. The name may include a folder, as in pics/red.jpg, and the path of the new file is
    // returned.
    QString photo(const QString& name, QColor color, QSize size = QSize(320, 240))
    {
        return tree.file(name, encodedImage(size.width(), size.height(), "JPEG", color));
    }

    // Declared before the views, so it is destroyed after them and no view outlives its folder.
    TempTree tree;
    ShownFileViews<GridView> shown;
};

// --- The switch -------------------------------------------------------------------------------

struct SwitchCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits.
    const char* name;
    bool startThumbnails;
    enum Call { Set, Refresh, Toggle } call;
    // The mode passed to Set and Refresh; Toggle takes no argument and ignores it.
    bool argument;
    bool expectThumbnails;
    bool expectSwitchRan; // the folder's mode is recorded
};

class ModeSwitch : public ThumbnailMode, public ::testing::WithParamInterface<SwitchCase> {};

// Starts in one mode, makes one call, then checks both the resulting mode and whether the switch
// itself ran. The folder's recorded mode serves as the sign of a run.
TEST_P(ModeSwitch, RunsOnlyWhenTheModeChangesUnlessRefreshed)
{
    const SwitchCase& c = GetParam();
    tree.file(QStringLiteral("a.txt"), "a");
    tree.file(QStringLiteral("b.txt"), "b");
    auto view = shownView(tree.path());
    if (c.startThumbnails)
        view->setImageBrowserMode(true);
    // Row 2 is b.txt, after the up row and a.txt. A cursor away from the top shows that the switch
    // carries it over instead of resetting it.
    view->selectIndexes(std::vector<qint64>{2}, false);
    // Preparing the view may already have recorded a mode. Cleared here, an entry found later can
    // only come from the call under test.
    FileViewController::folderViewModes().clear();

    switch (c.call) {
    case SwitchCase::Set: view->setImageBrowserMode(c.argument); break;
    case SwitchCase::Refresh: view->setImageBrowserModeRefresh(c.argument); break;
    case SwitchCase::Toggle: view->cmdToggleImageViewMode(); break;
    }
    EXPECT_EQ(view->isImageViewMode(), c.expectThumbnails);
    EXPECT_EQ(FileViewController::folderViewModes().contains(tree.path()), c.expectSwitchRan);
    if (c.expectSwitchRan) {
        // Read only when the entry exists, since value() gives false for a missing key, which
        // would look like a recorded list mode.
        EXPECT_EQ(FileViewController::folderViewModes().value(tree.path()), c.expectThumbnails);
    }
    // The cursor stays on its item; the shown view, the bar and the sort
    // pop-up follow the mode.
    EXPECT_EQ(view->selectedIndex(), 2);
    // The stack, the current view and the mode flag each say which view is shown, and all three
    // have to agree after the switch.
    EXPECT_EQ(static_cast<QStackedWidget*>(view->viewStack())->currentWidget(), view->currentView());
    EXPECT_EQ(view->currentView() == view->imageView(), c.expectThumbnails);
    EXPECT_EQ(view->thumbnailBar()->isVisible(), c.expectThumbnails);
    EXPECT_EQ(view->popupSortBy()->isVisible(), c.expectThumbnails);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModeSwitch,
    ::testing::Values(SwitchCase{"ListToThumbnails", false, SwitchCase::Set, true, true, true},
                      SwitchCase{"ThumbnailsToList", true, SwitchCase::Set, false, false, true},
                      SwitchCase{"ListToListDoesNothing", false, SwitchCase::Set, false, false, false},
                      SwitchCase{"ThumbnailsToThumbnailsDoesNothing", true, SwitchCase::Set, true, true, false},
                      SwitchCase{"RefreshRunsTheSwitchAnyway", false, SwitchCase::Refresh, false, false, true},
                      SwitchCase{"RefreshToThumbnails", false, SwitchCase::Refresh, true, true, true},
                      SwitchCase{"ToggleFromList", false, SwitchCase::Toggle, false, true, true},
                      SwitchCase{"ToggleFromThumbnails", true, SwitchCase::Toggle, false, false, true}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// The grid is made on the first switch and then kept: going back and forth must not add another
// page to the stack.
TEST_F(ThumbnailMode, AListMakesItsGridOnlyWhenTheGridIsFirstShown)
{
    tree.file(QStringLiteral("a.txt"), "a");
    auto view = shownView(tree.path());
    auto* stack = static_cast<QStackedWidget*>(view->viewStack());
    EXPECT_EQ(view->thumbnailView(), nullptr);
    EXPECT_EQ(stack->count(), 1);
    view->setImageBrowserMode(true);
    ASSERT_NE(view->thumbnailView(), nullptr);
    EXPECT_EQ(stack->currentWidget(), view->thumbnailView());
    EXPECT_TRUE(view->thumbnailView()->isVisible());
    view->setImageBrowserMode(false);
    view->setImageBrowserMode(true);
    // One page for the list and one for the grid, even after the second switch to thumbnails.
    EXPECT_EQ(stack->count(), 2);
}

TEST_F(ThumbnailMode, BackInTheListAFolderShowsItsPreviewAsItsIcon)
{
    photo(QStringLiteral("pics/one.jpg"), Qt::red);
    auto view = shownView(tree.path());
    view->setImageBrowserMode(true);
    const auto folder = rowNamed(*view, QStringLiteral("pics"));
    ASSERT_TRUE(folder);
    // Called directly, so the test does not depend on scrolling to get the visible items loaded.
    view->onScrollTimer();
    // The preview arrives some time after the request, so it is polled for instead of being read
    // at once.
    ASSERT_TRUE(waitFor([&] { return !folder->Image().isNull(); }));
    // The preview is made at 360, the largest picture edge, although the grid now shows 200;
    // zooming in then needs no larger one.
    EXPECT_EQ(folder->Image().size(), QSize(360, 360));
    // The preview is kept under the item's key for the next load.
    EXPECT_TRUE(filecaches::folderPreviewCache().find(folder->imageUID()));

    view->setImageBrowserMode(false);
    EXPECT_TRUE(folder->loadedIcon());
    EXPECT_EQ(folder->Icon().size(), QSize(22, 22));
    // The list icon is the preview itself scaled down to 22, not the general folder icon.
    EXPECT_EQ(folder->Icon(), resizeImageWithRatio(folder->Image(), QSize(22, 22)));
}

// --- Zoom --------------------------------------------------------------------------------------

TEST(ThumbnailZoom, ThePictureEdgeIs600TimesTheZoomWithin90And360)
{
    // The product is rounded and then limited: 0.333 gives 199.8 and so 200, 0.444 gives 266.4 and
    // so 266. 0.05 gives 30, raised to 90, and 0.9 gives 540, cut to 360.
    const struct {
        double zoom;
        int edge;
    } cases[] = {{0.15, 90}, {0.333, 200}, {0.444, 266}, {0.6, 360}, {0.05, 90}, {0.9, 360}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageBrowserCell::pictureEdge(c.zoom), c.edge) << c.zoom;
}

// The zoom is one setting for all views, but each grid keeps its own layout. The slider updates
// its own grid at once, and another view changes only when it is told to read the setting again.
TEST_F(ThumbnailMode, TheSliderZoomsAtOnceAndOtherViewsFollowAtTheirNextRefresh)
{
    tree.file(QStringLiteral("a.txt"), "a");
    auto view = shownView(tree.path());
    auto other = shownView(tree.path());
    view->setImageBrowserMode(true);
    other->setImageBrowserMode(true);
    EXPECT_EQ(view->imageView()->cellLayout().edge, 200);
    // The slider counts in thousandths, as it holds whole numbers: 150 to 600 stands for a zoom of
    // 0.15 to 0.6.
    EXPECT_EQ(view->sizeOfThumbnail()->minimum(), 150);
    EXPECT_EQ(view->sizeOfThumbnail()->maximum(), 600);

    // 500 means a zoom of 0.5, and 600 times that is the edge of 300 expected below.
    view->sizeOfThumbnail()->setValue(500);
    EXPECT_DOUBLE_EQ(appSettings->sizeOfThumbnail(), 0.5);
    EXPECT_EQ(view->imageView()->cellLayout().edge, 300);
    // The setting has already changed here, yet the second grid still has its old edge.
    EXPECT_EQ(other->imageView()->cellLayout().edge, 200);
    other->updateThumbnailSize();
    EXPECT_EQ(other->sizeOfThumbnail()->value(), 500);
    EXPECT_EQ(other->imageView()->cellLayout().edge, 300);
    // The columns that fit share the width; rows follow.
    const QSize grid = view->imageView()->gridSize();
    // Whole division: the column count is how many grid cells fit completely across the viewport.
    EXPECT_EQ(view->imageView()->numberOfColumns(), view->imageView()->viewport()->width() / grid.width());
    // Equal tops put the first two items in one row, so at least two columns still fit at an edge
    // of 300.
    EXPECT_EQ(view->imageView()->itemFrameAtIndex(1).top(), view->imageView()->itemFrameAtIndex(0).top());
}

// --- The cursor text -----------------------------------------------------------------------------

TEST_F(ThumbnailMode, CursorTextsByKind)
{
    photo(QStringLiteral("photo.jpg"), Qt::red, QSize(64, 48));
    // Has the name of a picture but holds 13 bytes of text, so no dimensions can be read and the
    // text leaves them out.
    tree.file(QStringLiteral("broken.jpg"), "not a picture");
    tree.file(QStringLiteral("notes.txt"), "hello");
    tree.folder(QStringLiteral("sub"));
    auto view = shownView(tree.path());
    view->setImageBrowserMode(true);
    // The times and the photo's size text are taken from the rows themselves, so the expected
    // strings depend neither on the clock nor on how large the encoder makes the file.
    const struct {
        const char* name;
        QString expected;
    } cases[] = {
        {"", QStringLiteral("..")},
        {"sub", QStringLiteral("sub <DIR> ") + rowNamed(*view, "sub")->getTime()},
        {"photo.jpg", QStringLiteral("photo.jpg <%1> (64x48) %2")
                          .arg(rowNamed(*view, "photo.jpg")->getSize(), rowNamed(*view, "photo.jpg")->getTime())},
        {"broken.jpg", QStringLiteral("broken.jpg <13B> ") + rowNamed(*view, "broken.jpg")->getTime()},
        {"notes.txt", QStringLiteral("notes.txt <5B> ") + rowNamed(*view, "notes.txt")->getTime()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty name selects the up row, whose text is just the two dots.
        ASSERT_TRUE(view->selectItem(QString::fromLatin1(c.name)));
        EXPECT_EQ(view->txtSelItemInfo()->text(), c.expected);
        // A file name may contain characters that look like markup; as plain text the label shows
        // them unchanged.
        EXPECT_EQ(view->txtSelItemInfo()->textFormat(), Qt::PlainText);
    }
}

TEST_F(ThumbnailMode, TheTypeAheadFieldShowsOverTheGrid)
{
    tree.file(QStringLiteral("alpha.txt"), "a");
    tree.file(QStringLiteral("beta.txt"), "b");
    auto view = shownView(tree.path());
    view->setImageBrowserMode(true);
    view->imageView()->setFocus();
    // The keys go to the grid, not to the field: the grid passes them on, the cursor jumps to the
    // first match and the field shows what was typed.
    QTest::keyClicks(view->imageView(), QStringLiteral("bet"));
    EXPECT_EQ(view->selectedIndex(), indexOf(*view, QStringLiteral("beta.txt")));
    EXPECT_TRUE(view->txtFilter()->isVisible());
    EXPECT_EQ(view->txtFilter()->text(), QStringLiteral("bet"));
    // Escape ends the search and hides the field again.
    QTest::keyClick(view->imageView(), Qt::Key_Escape);
    EXPECT_FALSE(view->txtFilter()->isVisible());
}

TEST_F(ThumbnailMode, TheDataSourceMovesAndRemovesItems)
{
    for (const char* name : {"a", "b", "c", "d", "e"})
        tree.file(QStringLiteral("%1.txt").arg(QLatin1String(name)), "x");
    // Rows are numbered with the up row as 0. The destination counts in the order before the move:
    // rows 1 and 3 moved to 5 land before the old row 5, e.txt, which gives b, d, a, c, e.
    const struct {
        const char* name;
        std::vector<qint64> moved;
        qint64 destination;
        QStringList order; // after ".."
    } cases[] = {
        {"twoForwardBeforeTheLast", {1, 3}, 5, {"b.txt", "d.txt", "a.txt", "c.txt", "e.txt"}},
        {"oneBackToTheFront", {4}, 1, {"d.txt", "a.txt", "b.txt", "c.txt", "e.txt"}},
        {"toTheEnd", {2}, 6, {"a.txt", "c.txt", "d.txt", "e.txt", "b.txt"}},
        {"ontoItself", {3}, 3, {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens its own view, because moves and removals change only the view's list.
        // The files stay on disk, so the next view starts again from a to e.
        auto view = shownView(tree.path());
        view->setImageBrowserMode(true);
        EXPECT_EQ(view->numberOfItemsInImageBrowser(), 6);
        EXPECT_EQ(view->imageBrowserItemAtIndex(1)->getFileName(), QStringLiteral("a.txt"));
        // Six rows end at index 5, so 6 is the first index with no item, and the answer is empty.
        EXPECT_FALSE(view->imageBrowserItemAtIndex(6));
        EXPECT_TRUE(view->imageBrowserMoveItemsAtIndexes(c.moved, c.destination));
        QStringList order;
        for (qint64 i = 1; i < view->numberOfItemsInImageBrowser(); ++i)
            order << view->imageBrowserItemAtIndex(i)->getFileName();
        EXPECT_EQ(order, c.order);
        // Takes away the two rows after the up row, so the third name of the moved order comes up
        // to row 1. In the first case b and d go and a.txt follows.
        view->imageBrowserRemoveItemsAtIndexes({1, 2});
        EXPECT_EQ(view->numberOfItemsInImageBrowser(), 4);
        EXPECT_EQ(view->imageBrowserItemAtIndex(1)->getFileName(), c.order.at(2));
    }
}

// What the views ask of the application.
class FollowingHost : public FileViewHost {
public:
    // Keeps the argument of each call in order, so a test can tell one late request from several
    // early ones.
    QList<bool> quickLooks;
    void showQuickLookSelectedItem(bool show) override { quickLooks << show; }
};

TEST_F(ThumbnailMode, ThePreviewFollowsTheCursorAndTipsComeAtThePointer)
{
    FollowingHost host;
    setFileViewHost(&host);
    photo(QStringLiteral("photo.jpg"), Qt::red, QSize(64, 48));
    tree.file(QStringLiteral("<b>bold.txt"), "hello");
    auto view = shownView(tree.path());
    view->setImageBrowserMode(true);
    // Two separate follow timers exist, chosen by the argument, and either may still be running
    // from opening the view or changing its mode.
    const auto timersIdle = [] {
        return !FileViewController::quickLookFollowTimer(false).isActive()
               && !FileViewController::quickLookFollowTimer(true).isActive();
    };
    ASSERT_TRUE(waitFor(timersIdle));
    // Drops what the opening caused, so the requests counted from here on come from the moves
    // below.
    host.quickLooks.clear();
    // Cursor moves in quick succession: the preview follows once, after them.
    view->selectIndexes(std::vector<qint64>{1}, false);
    view->selectIndexes(std::vector<qint64>{2}, false);
    // Nothing is shown straight away: a move only starts the wait, and the next move must not let
    // the first one through.
    EXPECT_TRUE(host.quickLooks.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !host.quickLooks.isEmpty(); }));
    // Two moves lead to exactly one request, and its argument is false.
    EXPECT_EQ(host.quickLooks, QList<bool>{false});
    // So does a move in the list.
    view->setImageBrowserMode(false);
    host.quickLooks.clear();
    view->selectIndexes(std::vector<qint64>{1}, false);
    ASSERT_TRUE(waitFor([&] { return !host.quickLooks.isEmpty(); }));

    // The tool tip of the cell under the pointer, a name shown as it is.
    view->setImageBrowserMode(true);
    ImageBrowserView* grid = view->imageView();
    // Tips show in the active window only.
    grid->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(grid->window()));
    const qint64 bold = indexOf(*view, QStringLiteral("<b>bold.txt"));
    // The middle of the cell's frame, in viewport coordinates, so the event is sure to fall on the
    // item whatever the layout.
    const QPoint at = grid->itemFrameAtIndex(bold).center();
    QHelpEvent tip(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    // Sends the event straight to the viewport, so no real pointer has to rest there.
    QCoreApplication::sendEvent(grid->viewport(), &tip);
    ASSERT_TRUE(waitFor([] { return QToolTip::isVisible(); }));
    // QToolTip treats text that looks like HTML as rich text, so the name has to be escaped to
    // appear as typed. Unescaped, the tag would vanish and turn the name bold.
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;bold.txt")));
    EXPECT_FALSE(QToolTip::text().contains(QStringLiteral("<b>")));
    QToolTip::hideText();
    // The host is a local of this test while the pointer to it is global, so the pointer is
    // cleared before the host goes out of scope.
    setFileViewHost(nullptr);
}

// --- The cells ------------------------------------------------------------------------------------

TEST(ThumbnailCell, LayersByMarkReadinessAndFocus)
{
    FileData item(QStringLiteral("/f"), QStringLiteral("a"), QStringLiteral("jpg"), 1, QDateTime(), 0,
                  FileDataTypeFile, QImage(), FileData::AddedDate{});
    const ColorFont& theme = *appColorFont;
    const QRect cell(10, 20, 208, 240);
    const QColor unfocused(Qt::gray);
    // The foreground needs a marked item whose picture is ready. The selection depends only on the
    // cursor, and focus merely chooses its colour.
    const struct {
        const char* name;
        bool marked, ready, selected, focused;
        bool foreground, selection;
        QColor selectionColor;
    } cases[] = {
        {"plain", false, true, false, false, false, false, {}},
        {"markedAndReady", true, true, false, false, true, false, {}},
        {"markedNotReady", true, false, false, false, false, false, {}},
        {"cursorWithFocus", false, true, true, true, false, true, theme.cursorColor()},
        {"cursorWithoutFocus", false, true, true, false, false, true, unfocused},
        {"markedCursor", true, true, true, true, true, true, theme.cursorColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        item.setMarked(c.marked);
        ImageBrowserCell::Content content;
        content.item = &item;
        content.ready = c.ready;
        content.selected = c.selected;
        content.focused = c.focused;
        const auto foreground =
            ImageBrowserCell::layerForType(ImageBrowserCell::LayerType::Foreground, content, cell, theme, unfocused);
        // Fatal, because the layer is optional and its fields are read right after this.
        ASSERT_EQ(foreground.has_value(), c.foreground);
        if (foreground) {
            EXPECT_EQ(foreground->frame, cell);
            QColor tint = theme.textColorMarked();
            // Made with the same kind of call on the same theme colour, so the alpha is rounded
            // alike and the colours can be compared exactly.
            tint.setAlphaF(0.33f);
            EXPECT_EQ(*foreground->fill, tint);
            EXPECT_EQ(foreground->border, theme.textColorMarked());
            EXPECT_EQ(foreground->borderWidth, 3);
            EXPECT_EQ(foreground->cornerRadius, 6);
            // "marked.png" at its own size in the top right corner.
            ASSERT_FALSE(foreground->badge.isNull());
            EXPECT_EQ(foreground->badge, ImageBrowserCell::markedBadge());
            // QRect::right() is the last column inside, one less than x plus width. This cell ends
            // at 217, so a badge placed at 218 minus its width touches the right edge.
            EXPECT_EQ(foreground->badgeAt, QPoint(cell.right() + 1 - foreground->badge.width(), cell.top()));
        }
        const auto selection =
            ImageBrowserCell::layerForType(ImageBrowserCell::LayerType::Selection, content, cell, theme, unfocused);
        ASSERT_EQ(selection.has_value(), c.selection);
        if (selection) {
            // The frame lies 5 pixels outside the cell on each side: x 10, y 20 and 208 by 240
            // become x 5, y 15 and 218 by 250.
            EXPECT_EQ(selection->frame, cell.adjusted(-5, -5, 5, 5));
            EXPECT_EQ(selection->border, c.selectionColor);
            EXPECT_EQ(selection->borderWidth, 3);
        }
        // No combination of mark, readiness and focus in the table gives a background layer.
        EXPECT_FALSE(
            ImageBrowserCell::layerForType(ImageBrowserCell::LayerType::Background, content, cell, theme, unfocused));
    }
}

TEST(ThumbnailCell, FramesOfACell)
{
    const ImageBrowserCell::Layout layout{200, 16, 12};
    const QRect grid(QPoint(0, 0), ImageBrowserCell::gridSize(layout));
    const QRect cell = ImageBrowserCell::cellFrame(layout, grid);
    // The selection is drawn outside the cell, so the grid cell has to leave room for it;
    // otherwise it would run into the neighbours.
    EXPECT_TRUE(grid.contains(ImageBrowserCell::selectionFrame(cell)));
    const QRect image = ImageBrowserCell::imageFrame(layout, cell);
    EXPECT_EQ(image.size(), QSize(200, 200));
    const QRect title = ImageBrowserCell::titleFrame(layout, cell);
    EXPECT_GE(title.top(), image.bottom());
    // bottom() is the last row inside, so 1 is added on both sides to compare true edges: the
    // title ends 17 pixels above the cell's end.
    EXPECT_EQ(title.bottom() + 1, cell.bottom() + 1 - 17);
    const QRect subtitle = ImageBrowserCell::subtitleFrame(layout, cell);
    EXPECT_EQ(subtitle.height(), 12 + 12);
    // The subtitle is lined up with the selection frame's last row, not with the cell's.
    EXPECT_EQ(subtitle.bottom(), ImageBrowserCell::selectionFrame(cell).bottom());
}

// --- Folder previews --------------------------------------------------------------------------------

TEST_F(ThumbnailMode, AFolderPreviewShowsItsFirstPicturesInTheirSlots)
{
    photo(QStringLiteral("pics/red.jpg"), Qt::red);
    photo(QStringLiteral("pics/green.jpg"), Qt::green);
    photo(QStringLiteral("pics/blue.jpg"), Qt::blue);
    tree.file(QStringLiteral("pics/notes.txt"), "text");
    // Never in a preview: hidden files and links.
    photo(QStringLiteral("pics/.hidden.jpg"), Qt::yellow);
    tree.symlink(QStringLiteral("pics/link.jpg"), tree.path(QStringLiteral("pics/red.jpg")));
    fileicons::image(fileicons::folder(), QSize(360, 360));

    const QImage preview = FileViewController::folderPreviewImageForPath(tree.path(QStringLiteral("pics")));
    ASSERT_EQ(preview.size(), QSize(360, 360));
    // The slot centres, drawn from the top: two rows of two.
    const QPoint centres[] = {{98, 145}, {263, 145}, {98, 250}, {263, 250}};
    // Collects the colours seen at the slots without regard to which slot holds which, as the
    // order of the files is not part of this check.
    QList<QColor> found;
    for (const QPoint& at : centres)
        for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::yellow)})
            if (near(preview.pixel(at), colour))
                found << colour;
    // Three matches that include red, green and blue leave no room for a yellow from the hidden
    // file or a second red through the link. The fourth slot matches no picture.
    EXPECT_EQ(found.size(), 3);
    EXPECT_TRUE(found.contains(QColor(Qt::red)) && found.contains(QColor(Qt::green)) && found.contains(QColor(Qt::blue)));
}

TEST_F(ThumbnailMode, FoldersWithoutMediaUnreadableOnesAndFilesKeepTheirIcons)
{
    tree.file(QStringLiteral("plain/data.xyz"), "x");
    photo(QStringLiteral("hidden/.only.jpg"), Qt::red);
    // photo() returns the path it wrote, which serves as the link's target. The real picture lies
    // outside the folder, so the folder holds nothing but the link.
    tree.symlink(QStringLiteral("links/to.jpg"), photo(QStringLiteral("elsewhere.jpg"), Qt::red));
    // The plain folder icon at preview size, against which whole images are compared: a single
    // drawn picture would make them differ.
    const QImage folder = fileicons::image(fileicons::folder(), QSize(360, 360));
    for (const char* name : {"plain", "hidden", "links"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileViewController::folderPreviewImageForPath(tree.path(QString::fromLatin1(name))), folder);
    }
    // Made without any permissions, which are given back below so that the tree can be cleaned up.
    const QString locked = tree.folder(QStringLiteral("locked"), 0);
    // Root reads it anyway.
    if (::access(platform::toNative(locked).constData(), R_OK) != 0) {
        // A folder that cannot be read gives a null image, not the folder icon, so a caller can
        // tell it from one that merely has no pictures.
        EXPECT_TRUE(FileViewController::folderPreviewImageForPath(locked).isNull());
    }
    ::chmod(platform::toNative(locked).constData(), 0755);
    // A path to a file instead of a folder still gives an image.
    EXPECT_FALSE(FileViewController::folderPreviewImageForPath(tree.path(QStringLiteral("elsewhere.jpg"))).isNull());
    EXPECT_FALSE(FileViewController::isVolumeMountPath(tree.path(QStringLiteral("plain"))));
}

// Opening a FIFO for reading waits until someone writes to it, and nobody does here. Any step that
// opened one because of its name would block, so the folder preview, the cursor text and the
// loader are each led past one.
TEST_F(ThumbnailMode, AFifoNamedLikeAPictureHangsNothing)
{
    tree.folder(QStringLiteral("pipes"));
    const QByteArray fifo = platform::toNative(tree.path(QStringLiteral("pipes/x.jpg")));
    // This one lies in a subfolder for the folder preview; the next lies in the shown folder, for
    // the cursor text and the grid.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(platform::toNative(tree.path(QStringLiteral("y.jpg"))).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    // The image does not matter; what counts is that the call returns.
    FileViewController::folderPreviewImageForPath(tree.path(QStringLiteral("pipes")));
    auto view = shownView(tree.path());
    view->setImageBrowserMode(true);
    ASSERT_TRUE(view->selectItem(QStringLiteral("y.jpg")));
    EXPECT_TRUE(view->txtSelItemInfo()->text().startsWith(QStringLiteral("y.jpg <")));
    view->onScrollTimer();
    // Also waits for the worker count to reach zero, since a worker stuck on the FIFO would not
    // show in the cells alone.
    ASSERT_TRUE(waitFor([&] { return view->imageView()->visibleCellsReady() && backgroundworkers::runningCount() == 0; }));
    // The limit covers the folder preview too, as the clock was started before it.
    EXPECT_LT(clock.elapsed(), 5000);
}

// --- Pictures the grid draws -------------------------------------------------------------------------

TEST_F(ThumbnailMode, TheGridDecodesTheImageFilesItShowsOnly)
{
    // The numbers are padded to two digits, photo00 to photo39, so that they sort alike as text
    // and as numbers. Only the first photo is red, which lets one cell be told from the others.
    for (int i = 0; i < 40; ++i)
        photo(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')), i == 0 ? QColor(Qt::red) : QColor(Qt::blue));
    auto view = shownView(tree.path());
    view->setImageBrowserMode(true);
    ImageBrowserView* grid = view->imageView();
    // Each poll paints the viewport at once, so the visible cells really go through drawing while
    // their pictures are awaited.
    ASSERT_TRUE(waitFor([&] {
        grid->viewport()->repaint();
        return grid->visibleCellsReady();
    }));
    // Both ends are inclusive, hence the 1 added to the difference below: items 0 to 8 would mean
    // 9 pictures.
    const auto [first, last] = grid->visibleItemIndexes();
    EXPECT_EQ(first, 0);
    // The up row and forty photos make indexes 0 to 40, so this proves that part of the list lies
    // off screen and the count below means something.
    EXPECT_LT(last, 39);
    // Only the cells on screen were decoded, at the grid's edge: every photo
    // on screen, and the up-folder picture made to the cells' size.
    EXPECT_EQ(GridPictures::shared().count(), last - first + 1);
    const qint64 red = indexOf(*view, QStringLiteral("photo00.jpg"));
    const QImage shot = grid->viewport()->grab().toImage();
    // The item's frame is in viewport coordinates, as is the grabbed picture, so its centre can be
    // read as a pixel. Taking the image part keeps the titles out of it.
    const QRect frame = ImageBrowserCell::imageFrame(grid->cellLayout(), grid->itemFrameAtIndex(red));
    EXPECT_TRUE(near(shot.pixel(frame.center()), Qt::red));
    // A picture's grid cell is ready; a marked one then shows the badge.
    const ImageBrowserCell::Content content = grid->contentOf(red);
    EXPECT_TRUE(content.ready);
    // The photo is 320 pixels wide and the edge 200, so the grid holds a reduced picture and not
    // the full one.
    EXPECT_LE(content.picture.width(), grid->cellLayout().edge);
}

} // namespace
