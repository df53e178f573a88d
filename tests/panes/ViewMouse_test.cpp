// The mouse in the list and the grid over a real folder (offscreen): clicks
// with Ctrl and Shift, the rubber band, an empty click, the drag threshold and
// the drag's contents, the drag picture, drops, and the context menu.
#include "RowLookup.h"
#include "ShownFileView.h"

#include "model/ColorFont.h"
#include "model/Settings.h"
#include "panes/DragImage.h"
#include "panes/FileListView.h"
#include "panes/FileViewHost.h"
#include "panes/ImageBrowserView.h"
#include "platform/ClipboardFileList.h"
#include "platform/NativeName.h"
#include "support/TempTree.h"
#include "util/BackgroundWorkers.h"

#include <QDrag>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// What the view handed to the desktop and the application.
class RecordingHost : public FileViewHost {
public:
    // One request as the view made it. The field order matters, since record() and the drop table
    // fill it by position.
    struct Paste {
        bool link = false;
        QStringList paths;
        bool cut = false;
        QString target;
    };
    QList<Paste> pastes;
    QMenu menu;

    bool pasteFrom(const QMimeData* data, const QString& target) override { return record(false, data, target); }
    bool pasteLinkFrom(const QMimeData* data, const QString& target) override { return record(true, data, target); }
    // The method is const but the caller needs a menu it can change, hence the cast; the menu
    // remains owned by this host.
    QMenu* menuPopup() const override { return const_cast<QMenu*>(&menu); }

private:
    bool record(bool link, const QMimeData* data, const QString& target)
    {
        const auto list = platform::fileListFromMimeData(data);
        // Data without a file list is kept as an empty list that is not cut, so the call still
        // shows in pastes.
        pastes.append({link, list ? list->paths : QStringList(), list && list->cut, target});
        return true;
    }
};

// A view that notes a drag in place of starting one, so a test can go on after the mouse move
// without a real drag session.
class MouseView : public FileViewController {
public:
    struct Drag {
        QStringList paths;
        QString text;
        QImage picture;
        QPoint hotSpot;
    };
    QList<Drag> drags;

protected:
    // The constructor is protected, so FileViewController needs this friendship to construct the
    // object.
    friend class FileViewController;
    MouseView() = default;
    void dragItems(QWidget*, QMimeData* data, const QImage& picture, const QPoint& hotSpot) override
    {
        // The data is handed over with the call. The pointer frees it on return, after the paths
        // and the text have been copied out.
        const std::unique_ptr<QMimeData> owned(data);
        const auto list = platform::fileListFromMimeData(data);
        drags.append({list ? list->paths : QStringList(), data->text(), picture, hotSpot});
    }
};

class ViewMouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // View modes kept per folder and the settings below outlive a single test, so they are
        // reset before a view is made.
        FileViewController::folderViewModes().clear();
        appSettings->setIsThumbnailViewAuto(false);
        appSettings->setIsShowingHiddenItems(false);
        setFileViewHost(&host);
        // Row 0 is "..", row 1 the folder, rows 2 to 8 the files a to g.
        tree.folder(QStringLiteral("folder"));
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
            tree.file(QStringLiteral("%1.txt").arg(QLatin1String(name)), QByteArray(10, 'x'));
    }
    void TearDown() override
    {
        // The host is a member of the fixture, so the global pointer to it is cleared before it is
        // destroyed. The workers are stopped while the temporary folder still exists.
        setFileViewHost(nullptr);
        backgroundworkers::stopAll();
    }

    std::shared_ptr<MouseView> shownView(const QString& folder, QSize size = QSize(700, 600))
    {
        return shown.show(folder, size);
    }

    // The area that shows the items, and a point on an item of it.
    static QWidget* area(FileViewController& view)
    {
        return view.isImageViewMode() ? view.imageView()->viewport() : view.fileView()->viewport();
    }
    // The centre of a grid cell, or a point 60 pixels in and half way down a list row. Both are in
    // viewport coordinates, so the item must be scrolled into view.
    static QPoint on(FileViewController& view, qint64 row)
    {
        if (view.isImageViewMode())
            return view.imageView()->itemFrameAtIndex(row).center();
        FileListView* list = view.fileView();
        return QPoint(60, list->rowViewportPosition(int(row)) + list->rowHeight(int(row)) / 2);
    }
    // This is empty space only while the items end above it, which holds for the nine rows here in
    // a view 600 high.
    static QPoint below(FileViewController& view)
    {
        return QPoint(60, area(view)->height() - 5);
    }

    static QList<qint64> marked(const FileViewController& view)
    {
        QList<qint64> rows;
        for (size_t i = 0; i < view.listFiles().size(); ++i)
            if (view.listFiles()[i]->Marked())
                rows << qint64(i);
        return rows;
    }
    // Makes the marks exactly the given rows, taking away others. The marks are set on the items
    // directly, so the view and its status line have to be refreshed by hand.
    static void setMarks(FileViewController& view, const QList<qint64>& rows)
    {
        for (size_t i = 0; i < view.listFiles().size(); ++i)
            view.listFiles()[i]->setMarked(rows.contains(qint64(i)));
        view.reloadData();
        view.updateInfo();
    }

    RecordingHost host;
    TempTree tree;
    // Declared last and so destroyed first, while the folder and the host that the views use are
    // still there.
    ShownFileViews<MouseView> shown;
};

// --- Clicks ---------------------------------------------------------------------------------

struct ClickCase {
    // Marks and cursor before the click, the row clicked and the keys held, then the marks and
    // cursor expected. Rows are numbered as in SetUp: 0 is "..", 1 the folder, 2 to 8 the files.
    const char* name;
    QList<qint64> marks;
    qint64 cursor;
    qint64 clicked;
    Qt::KeyboardModifiers modifiers;
    QList<qint64> expectedMarks;
    qint64 expectedCursor;
};

// Pairs a click case with a flag for the grid, so both views are held to the same table.
class Clicks : public ViewMouseTest, public ::testing::WithParamInterface<std::tuple<ClickCase, bool>> {};

TEST_P(Clicks, MoveTheCursorAndMark)
{
    const auto& [c, thumbnails] = GetParam();
    auto view = shownView(tree.path());
    view->setImageBrowserMode(thumbnails);
    setMarks(*view, c.marks);
    // The cursor is placed after the marks, since it is the fixed end from which a Shift click
    // counts its range.
    view->selectIndexes(std::vector<qint64>{c.cursor}, false);
    QTest::mouseClick(area(*view), Qt::LeftButton, c.modifiers, on(*view, c.clicked));
    EXPECT_EQ(marked(*view), c.expectedMarks);
    EXPECT_EQ(view->selectedIndex(), c.expectedCursor);
    // The status line counts what the click marked.
    const qsizetype files = std::count_if(c.expectedMarks.begin(), c.expectedMarks.end(), [](qint64 row) { return row >= 2; });
    EXPECT_TRUE(view->infoText().contains(QStringLiteral("File: %1/7").arg(files))) << view->infoText().toStdString();
}

// Eight cases in two views give sixteen tests. A Shift click replaces the old marks with the
// range, both ends included: from cursor 2 to row 4 the mark on 7 is lost and {2, 3, 4} remain.
// Row 0 can take the cursor but not a mark, so a range from 3 up to 0 gives {1, 2, 3}.
INSTANTIATE_TEST_SUITE_P(
    Table, Clicks,
    ::testing::Combine(
        ::testing::Values(ClickCase{"PlainKeepsTheMarks", {2, 3}, 1, 5, Qt::NoModifier, {2, 3}, 5},
                          ClickCase{"CtrlMarks", {2}, 1, 5, Qt::ControlModifier, {2, 5}, 5},
                          ClickCase{"CtrlUnmarks", {2, 5}, 1, 5, Qt::ControlModifier, {2}, 5},
                          ClickCase{"CtrlOnUpOnlyMoves", {3}, 2, 0, Qt::ControlModifier, {3}, 0},
                          ClickCase{"ShiftBelow", {7}, 2, 4, Qt::ShiftModifier, {2, 3, 4}, 4},
                          ClickCase{"ShiftAbove", {}, 6, 3, Qt::ShiftModifier, {3, 4, 5, 6}, 3},
                          ClickCase{"ShiftOnTheCursor", {5}, 4, 4, Qt::ShiftModifier, {4}, 4},
                          ClickCase{"ShiftUpToTheUpRow", {}, 3, 0, Qt::ShiftModifier, {1, 2, 3}, 0}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<ClickCase, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "InTheGrid" : "InTheList");
    });

// --- The band and empty clicks --------------------------------------------------------------

TEST_F(ViewMouseTest, ABandMarksExactlyWhatItTouches)
{
    for (const bool thumbnails : {false, true}) {
        SCOPED_TRACE(thumbnails ? "grid" : "list");
        auto view = shownView(tree.path());
        view->setImageBrowserMode(thumbnails);
        QWidget* items = area(*view);
        // Each view has its own mouse object, so the start point must be read from the one that
        // got the press.
        ViewMouse& mouse = thumbnails ? view->imageView()->mouse() : view->fileView()->mouse();
        QList<qint64> kept;
        if (!thumbnails) {
            // Below the rows, up over them and back down: the rows the band
            // leaves are unmarked again.
            FileListView* list = view->fileView();
            // 60 pixels below the top of the last row, which must be past its bottom edge; a press
            // on the row itself would not begin a band. The assertion keeps the point inside the
            // viewport.
            const QPoint start(60, list->rowViewportPosition(8) + 60);
            ASSERT_LT(start.y(), items->height());
            QTest::mousePress(items, Qt::LeftButton, Qt::NoModifier, start);
            EXPECT_EQ(mouse.shapeStartPoint(), QPointF(start));
            QTest::mouseMove(items, on(*view, 3));
            // From under row 8 up to the middle of row 3 the band touches six rows, the half
            // covered one included.
            EXPECT_EQ(marked(*view), (QList<qint64>{3, 4, 5, 6, 7, 8}));
            QTest::mouseMove(items, on(*view, 5));
            EXPECT_EQ(marked(*view), (QList<qint64>{5, 6, 7, 8}));
            // Over rows 3 to 5 exactly, then shrunk to 3 and 4.
            view->selectItemsInRect(QRectF(on(*view, 3), on(*view, 5)));
            EXPECT_EQ(marked(*view), (QList<qint64>{3, 4, 5}));
            view->selectItemsInRect(QRectF(on(*view, 3), on(*view, 4)));
            kept = {3, 4};
        } else {
            // From the gap left of the first column under the second row, up
            // into its first cell, across its second and back.
            ImageBrowserView* grid = view->imageView();
            // Cells are numbered from 0 along the rows, so with c columns the cell c is the first
            // of the second row. At least two columns are needed for c + 1 to lie beside it.
            const qint64 c = grid->numberOfColumns();
            ASSERT_GE(c, 2);
            const QPoint start(2, grid->itemFrameAtIndex(c).bottom() + 4);
            // The gap is checked and not assumed, because a press on a cell would prepare a drag
            // of the item.
            ASSERT_EQ(grid->indexOfItemAtPoint(start), -1);
            QTest::mousePress(items, Qt::LeftButton, Qt::NoModifier, start);
            EXPECT_EQ(mouse.shapeStartPoint(), QPointF(start));
            QTest::mouseMove(items, on(*view, c));
            EXPECT_EQ(marked(*view), QList<qint64>{c});
            QTest::mouseMove(items, on(*view, c + 1));
            EXPECT_EQ(marked(*view), (QList<qint64>{c, c + 1}));
            QTest::mouseMove(items, on(*view, c));
            EXPECT_EQ(marked(*view), QList<qint64>{c});
            // Ends on two cells again, so that the shared checks below find two marked files as in
            // the list. As c is at least 2, neither cell is ".." or the folder.
            QTest::mouseMove(items, on(*view, c + 1));
            kept = {c, c + 1};
        }
        EXPECT_EQ(marked(*view), kept);
        EXPECT_TRUE(view->infoText().contains(QStringLiteral("File: 2/7"))) << view->infoText().toStdString();
        // Released, the band goes and its marks stay.
        QTest::mouseRelease(items, Qt::LeftButton, Qt::NoModifier, on(*view, kept.last()));
        EXPECT_EQ(marked(*view), kept);
        EXPECT_EQ(items->findChildren<RubberBand*>().size(), 0);
        // (-1, -1) is the value for no band.
        EXPECT_EQ(mouse.shapeStartPoint(), QPointF(-1, -1));
    }
}

TEST_F(ViewMouseTest, AClickOnEmptySpaceUnmarksEverything)
{
    for (const bool thumbnails : {false, true}) {
        SCOPED_TRACE(thumbnails ? "grid" : "list");
        auto view = shownView(tree.path());
        view->setImageBrowserMode(thumbnails);
        // Two files are marked first, so both the size and the count in the status line have
        // something to lose.
        setMarks(*view, {2, 4});
        view->updateInfo();
        QTest::mouseClick(area(*view), Qt::LeftButton, Qt::NoModifier, below(*view));
        EXPECT_TRUE(marked(*view).isEmpty());
        EXPECT_TRUE(view->infoText().startsWith(QStringLiteral("0B marked, File: 0/7")));
        // With Shift held the click leaves the marks.
        setMarks(*view, {2});
        // Shift is held for extending a selection, so a miss must not throw the marks away.
        QTest::mouseClick(area(*view), Qt::LeftButton, Qt::ShiftModifier, below(*view));
        EXPECT_EQ(marked(*view), QList<qint64>{2});
    }
}

TEST_F(ViewMouseTest, TheBandIsDashedAndRunsOnlyWhileItExists)
{
    auto view = shownView(tree.path());
    FileListView* list = view->fileView();
    const QPoint start(60, list->rowViewportPosition(8) + 60);
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    // The band exists from the press on, before the mouse has moved.
    RubberBand* band = list->mouse().shapeLayer();
    ASSERT_TRUE(band);
    EXPECT_EQ(list->shapeStartPoint(), QPointF(start));
    const qreal phase = band->dashPhase();
    // A changed phase shows that the dashes are moving. The time limit is generous because only
    // the change matters, not its speed.
    ASSERT_TRUE(waitFor([&] { return band->dashPhase() != phase; }, 2000));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    // The local pointer is not used after the release; the mouse object is asked again, and must
    // have no band.
    EXPECT_FALSE(list->mouse().shapeLayer());
    EXPECT_EQ(list->shapeStartPoint(), QPointF(-1, -1));
}

// --- Dragging out -----------------------------------------------------------------------------

TEST_F(ViewMouseTest, ADragStartsAtFivePixelsNotFour)
{
    for (const bool thumbnails : {false, true}) {
        SCOPED_TRACE(thumbnails ? "grid" : "list");
        auto view = shownView(tree.path());
        view->setImageBrowserMode(thumbnails);
        setMarks(*view, {2, 4});
        // The press is on row 3, which is not marked, while rows 2 and 4 are; this tells the
        // marked items from the pressed one in the result.
        const QPoint at = on(*view, 3);
        QTest::mousePress(area(*view), Qt::LeftButton, Qt::NoModifier, at);
        // Both moves are measured from the press, not from each other, and are 4 pixels long.
        QTest::mouseMove(area(*view), at + QPoint(4, 0));
        QTest::mouseMove(area(*view), at + QPoint(0, 4));
        EXPECT_TRUE(view->drags.isEmpty());
        // 3 across and 4 down is a straight distance of 5, so the drag starts here although
        // neither direction alone passes 4.
        QTest::mouseMove(area(*view), at + QPoint(3, 4));
        // Stops the test if no drag was noted, since the first entry is read below.
        ASSERT_EQ(view->drags.size(), 1);
        QTest::mouseRelease(area(*view), Qt::LeftButton, Qt::NoModifier, at + QPoint(3, 4));
        // The marked items, not the one under the pointer; what Copy writes.
        const QStringList expected = {tree.path(QStringLiteral("a.txt")), tree.path(QStringLiteral("c.txt"))};
        EXPECT_EQ(view->drags[0].paths, expected);
        // The text has one path per line and ends with a line break after the last path too.
        EXPECT_EQ(view->drags[0].text, expected.join('\n') + '\n');
        const QImage& picture = view->drags[0].picture;
        // The pointer holds the picture in the middle, about a third above its lower edge.
        // Whole-number division applies: a picture of 100 by 40 gives (50, 27).
        EXPECT_EQ(view->drags[0].hotSpot, QPoint(picture.width() / 2, picture.height() - picture.height() / 3));
    }
}

TEST_F(ViewMouseTest, SevenItemsDragFiveNamesAndTheMoreItemsLine)
{
    const QStringList names = {"1", "2", "3", "4", "5", "6", "7"};
    EXPECT_EQ(dragimage::lineTexts(names),
              (QStringList{"1", "2", "3", "4", "5", QStringLiteral("More Items... (Total 7 items)")}));
    // Five names still fit, so no extra line is added.
    EXPECT_EQ(dragimage::lineTexts(names.mid(0, 5)), names.mid(0, 5));

    auto view = shownView(tree.path());
    setMarks(*view, {1, 2, 3, 4, 5, 6, 7});
    const QImage picture = view->getDragImage();
    const QFontMetrics metrics(appColorFont->fontDefault());
    // A line is the font's height plus 4 pixels, and the picture adds 4 more. With a font height
    // of 16 a line takes 20, so the six lines for seven items make 124 and two items make 44.
    const int line = metrics.height() + 4;
    EXPECT_EQ(picture.height(), 6 * line + 4);
    setMarks(*view, {1, 2});
    EXPECT_EQ(view->getDragImage().height(), 2 * line + 4);
    setMarks(*view, {});
    // With no marks the cursor row would be dragged, but ".." is not an item to drag, so there is
    // no picture.
    view->selectIndexes(std::vector<qint64>{0}, false);
    EXPECT_TRUE(view->getDragImage().isNull());
}

// --- Drops -------------------------------------------------------------------------------------

bool sendDrop(QWidget* area, const QMimeData* data, Qt::DropActions actions, Qt::KeyboardModifiers modifiers)
{
    const QPoint at(40, 40);
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(area, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, actions, data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(area, &drop);
    return drop.isAccepted();
}

TEST_F(ViewMouseTest, DropsOfFileUrisBecomeCopiesOrLinksIntoTheFolder)
{
    auto view = shownView(tree.path(QStringLiteral("folder")));
    // The target is left empty in the expected entries and compared with the open folder below.
    // The URIs cover "localhost" as this machine and %20 as a space; the files need not exist,
    // since the host only notes the paths. Web addresses alone are accepted as a drop but lead to
    // no paste.
    const struct {
        const char* name;
        QByteArray uris;
        Qt::DropActions actions;
        bool accepted;
        QList<RecordingHost::Paste> expected;
    } cases[] = {
        {"copy", "file://" + tree.path().toUtf8() + "/a.txt\r\nfile://localhost" + tree.path().toUtf8() + "/b%20c.txt\r\n",
         Qt::CopyAction | Qt::LinkAction,
         true,
         {{false, {tree.path(QStringLiteral("a.txt")), tree.path(QStringLiteral("b c.txt"))}, false, {}}}},
        {"link only", "file://" + tree.path().toUtf8() + "/b.txt\r\n", Qt::LinkAction, true,
         {{true, {tree.path(QStringLiteral("b.txt"))}, false, {}}}},
        {"http only", "https://example.org/a.txt\r\n", Qt::CopyAction, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both views are given the same data, and the pastes are cleared for each so the counts do
        // not add up.
        for (const bool thumbnails : {false, true}) {
            host.pastes.clear();
            view->setImageBrowserMode(thumbnails);
            QMimeData data;
            data.setData(QStringLiteral("text/uri-list"), c.uris);
            EXPECT_EQ(sendDrop(area(*view), &data, c.actions, Qt::NoModifier), c.accepted);
            // The job starts once the drop has ended.
            EXPECT_TRUE(host.pastes.isEmpty());
            if (!c.expected.isEmpty()) {
                ASSERT_TRUE(waitFor([&] { return !host.pastes.isEmpty(); }));
            }
            // Runs what is still pending, so that an unexpected extra paste would be counted. For
            // the web address this is the only chance for a wrong one to appear.
            QCoreApplication::processEvents();
            ASSERT_EQ(host.pastes.size(), c.expected.size());
            for (qsizetype i = 0; i < c.expected.size(); ++i) {
                EXPECT_EQ(host.pastes[i].link, c.expected[i].link);
                EXPECT_EQ(host.pastes[i].paths, c.expected[i].paths);
                EXPECT_FALSE(host.pastes[i].cut);
                EXPECT_EQ(host.pastes[i].target, tree.path(QStringLiteral("folder")));
            }
        }
    }
    // Another program's drag that carries our type with a cut: only its URIs,
    // and never a move.
    QMimeData ours;
    // Our own type names c.txt and carries the cut marker, while the URI list names d.txt. The
    // differing names show which of the two was read.
    ours.setData(QString::fromLatin1(platform::fileListMimeType),
                 platform::encodePathArray({tree.path(QStringLiteral("c.txt")), QString::fromLatin1(platform::cutMarkerPath)}));
    ours.setData(QStringLiteral("text/uri-list"), "file://" + tree.path().toUtf8() + "/d.txt\r\n");
    host.pastes.clear();
    EXPECT_TRUE(sendDrop(area(*view), &ours, Qt::CopyAction, Qt::NoModifier));
    ASSERT_TRUE(waitFor([&] { return !host.pastes.isEmpty(); }));
    ASSERT_EQ(host.pastes.size(), 1);
    EXPECT_EQ(host.pastes[0].paths, QStringList{tree.path(QStringLiteral("d.txt"))});
    EXPECT_FALSE(host.pastes[0].cut);
    // Text alone is no file list.
    QMimeData text;
    // The text is a valid path to an existing file, and is still not taken as one.
    text.setText(tree.path(QStringLiteral("a.txt")));
    EXPECT_FALSE(sendDrop(area(*view), &text, Qt::CopyAction, Qt::NoModifier));
}

TEST_F(ViewMouseTest, AListRefusesADragFromAListOfItsOwnFolderTheGridTakesIt)
{
    auto left = shownView(tree.path());
    // "folder/.." leads back to the folder shown on the left, so comparing the two paths as plain
    // text would call them different.
    auto right = shownView(tree.path() + QStringLiteral("/folder/.."));
    auto elsewhere = shownView(tree.path(QStringLiteral("folder")));
    const std::unique_ptr<QMimeData> data(platform::fileListMimeData({tree.path(QStringLiteral("a.txt"))}, false));
    FileListView* source = left->fileView();
    // Another spelling of the same folder is the same folder.
    EXPECT_FALSE(right->fileView()->mouse().acceptsDrag(source, data.get()));
    EXPECT_FALSE(source->mouse().acceptsDrag(source, data.get()));
    EXPECT_TRUE(elsewhere->fileView()->mouse().acceptsDrag(source, data.get()));
    // The rule about the same folder belongs to the list. The grid takes the drag from the list on
    // that folder and refuses only the one that began in itself, as the next check shows.
    EXPECT_TRUE(right->imageView()->mouse().acceptsDrag(source, data.get()));
    EXPECT_FALSE(right->imageView()->mouse().acceptsDrag(right->imageView(), data.get()));
    // From another program.
    EXPECT_TRUE(right->fileView()->mouse().acceptsDrag(nullptr, data.get()));
}

// --- The context menu -----------------------------------------------------------------------------

TEST_F(ViewMouseTest, ARightClickOnEmptySpaceClearsTheCursorThenShowsTheMenu)
{
    host.menu.addAction(QStringLiteral("item"));
    auto view = shownView(tree.path());
    FileListView* list = view->fileView();
    view->selectIndexes(std::vector<qint64>{3}, false);
    // The event is built by hand with both positions: the local one finds the row, the global one
    // is where a menu can open.
    QContextMenuEvent onEmpty(QContextMenuEvent::Mouse, below(*view), list->viewport()->mapToGlobal(below(*view)));
    QCoreApplication::sendEvent(list->viewport(), &onEmpty);
    // The cursor is cleared before the event returns, whereas the menu may come later and has to
    // be waited for.
    EXPECT_EQ(view->selectedIndex(), -1);
    ASSERT_TRUE(waitFor([&] { return host.menu.isVisible(); }));
    // Hidden again so that the next wait sees a new showing and not this one.
    host.menu.hide();

    const QPoint onRow = on(*view, 5);
    QContextMenuEvent onItem(QContextMenuEvent::Mouse, onRow, list->viewport()->mapToGlobal(onRow));
    QCoreApplication::sendEvent(list->viewport(), &onItem);
    EXPECT_EQ(view->selectedIndex(), 5);
    ASSERT_TRUE(waitFor([&] { return host.menu.isVisible(); }));
    host.menu.hide();

    // In the grid a click on no cell leaves the cursor.
    view->setImageBrowserMode(true);
    QContextMenuEvent inGrid(QContextMenuEvent::Mouse, QPoint(1, 1), area(*view)->mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(area(*view), &inGrid);
    // Row 5 is still the cursor from the click in the list; the change to the grid kept it and the
    // click between the cells did not clear it.
    EXPECT_EQ(view->selectedIndex(), 5);
    host.menu.hide();
}

TEST_F(ViewMouseTest, TheMenuCommandOpensAThirdIntoTheCursorRow)
{
    host.menu.addAction(QStringLiteral("item"));
    auto view = shownView(tree.path());
    // Without a cursor row there is no place to open the menu, so the command does nothing.
    view->selectIndexes(std::nullopt, false);
    view->popupMenu();
    EXPECT_FALSE(host.menu.isVisible());
    view->selectIndexes(std::vector<qint64>{4}, false);
    view->popupMenu();
    ASSERT_TRUE(waitFor([&] { return host.menu.isVisible(); }));
    const QRect row = view->rectOfRow(4);
    // A third of the way across the row and one row height below its top: a row at x 0 that is 300
    // wide gives x 100. The position is turned into screen coordinates, because that is what the
    // menu reports.
    const QPoint expected =
        view->fileView()->viewport()->mapToGlobal(QPoint(row.x() + row.width() / 3, row.y() + int(view->tableViewHeightOfRow(4))));
    // The horizontal and vertical differences together may be at most 2 pixels, which leaves room
    // for rounding.
    EXPECT_LE((host.menu.pos() - expected).manhattanLength(), 2);
    host.menu.hide();
}

} // namespace
