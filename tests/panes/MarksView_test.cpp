// The cursor, the marks and the status line of a file view over a real
// folder.
#include "model/Settings.h"
#include "model/Volumes.h"
#include "panes/FileViewController.h"
#include "util/LevelIndicator.h"
#include "support/TempTree.h"
#include "util/TextHelpers.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTest>
#include <gtest/gtest.h>

// googletest finds this by argument-dependent lookup, so it has to stay in QString's own
// namespace, outside the unnamed one below. It makes failed comparisons print readable text.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A file view whose pane has a volume selected.
class VolumeView : public FileViewController {
public:
    std::optional<PaneVolume> volume;

protected:
    // The constructor is protected, and the base class needs access to it when
    // create<VolumeView>() builds the object.
    friend class FileViewController;
    VolumeView() = default;
    std::optional<PaneVolume> selectedPaneVolume() override { return volume; }
};

// The start of the status line as a fresh count of the rows gives it.
QString countedPrefix(const FileViewController& view)
{
    const filelist::MarkTally tally = filelist::MarkTally::of(view.listFiles());
    return QStringLiteral("%1 marked, File: %2/%3, DIRs: %4/%5  (")
        .arg(stringFromFileSize(double(tally.markedSize)))
        .arg(tally.markedFiles)
        .arg(tally.files)
        .arg(tally.markedDirs)
        .arg(tally.dirs);
}

class MarkingView : public ::testing::Test {
protected:
    void SetUp() override
    {
        appSettings->setIsShowingHiddenItems(false);
        appSettings->setIsThumbnailViewAuto(false);
        // The volume table is shared beyond this view, so it is kept here and put back in TearDown
        // for the tests that follow.
        savedVolumes = volumePathsByTag();
        view = FileViewController::create<VolumeView>();
    }
    void TearDown() override
    {
        view->uninstallFileMonitor();
        setVolumePathsByTag(savedVolumes);
    }

    // Returns void because ASSERT_TRUE can only be used in a function that does. The tests create
    // their files first, so that this load lists them.
    void load()
    {
        ASSERT_TRUE(view->chDir(tree.path()));
    }
    // Gives -1 when no row has the name, so a result used directly as an index relies on the file
    // being there. Rows move on sorting and reloading; look the index up again afterwards.
    qint64 rowOf(const QString& fileName) const
    {
        const auto& rows = view->listFiles();
        for (size_t i = 0; i < rows.size(); ++i)
            if (!rows[i]->isUpDirectory() && rows[i]->getFileName() == fileName)
                return qint64(i);
        return -1;
    }
    // Names come in row order, not in the order of marking, and the expected lists depend on that.
    QStringList markedNames() const
    {
        QStringList names;
        for (const auto& row : view->listFiles())
            if (row->Marked())
                names << row->getFileName();
        return names;
    }

    // Declared before the view so that it is destroyed after it: the folder is still there while
    // the fixture lets go of its view.
    TempTree tree;
    VolumeTable savedVolumes;
    std::shared_ptr<VolumeView> view;
};

} // namespace

TEST_F(MarkingView, StatusLineCountsMarkedFilesFoldersAndTheVolume)
{
    tree.file(QStringLiteral("a.bin"), QByteArray(1024, 'a'));
    tree.file(QStringLiteral("b.bin"), QByteArray(10, 'b'));
    tree.file(QStringLiteral("c.bin"));
    tree.folder(QStringLiteral("d1"));
    tree.folder(QStringLiteral("d2"));
    // The temporary folder gets its own volume entry, and the view's selection names the same tag
    // 1, before the load fills in the status line.
    setVolumePathsByTag({{0, QStringLiteral("/")}, {1, tree.path()}});
    view->volume = FileViewController::PaneVolume{1, QStringLiteral("Work")};
    QLabel* line = view->txtInfo();
    LevelIndicator* gauge = view->lvlVolume();
    load();

    // Rows: "..", d1, d2, a.bin, b.bin, c.bin.
    view->setMarkToggleItems(rowOf("a.bin"), rowOf("a.bin"));
    // A marked folder raises the DIRs count but adds no bytes, so the size stays at the 1KB of
    // a.bin. The up row is in neither total, hence 3 files and 2 folders.
    view->setMarkToggleItems(rowOf("d1"), rowOf("d1"));
    const QString text = view->infoText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("1KB marked, File: 1/3, DIRs: 1/2  (Work: "))) << text.toStdString();
    const QStorageInfo volume(tree.path());
    // The capacity is stable enough to compare exactly. Free space can change between the two
    // readings, so the pattern below checks only its form.
    EXPECT_TRUE(text.endsWith(QStringLiteral(" Free/%1)").arg(stringFromFileSize(double(volume.bytesTotal())))))
        << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^.*\\(Work: [0-9.,]+[KMGTP]?B Free/.*\\)$")).match(text).hasMatch());
    EXPECT_EQ(line->text(), text);
    // Used space is the total less what is available to the user, in percent. The tolerance of 1.5
    // covers rounding and disk activity between the readings.
    const double used = 100.0 * double(volume.bytesTotal() - volume.bytesAvailable()) / double(volume.bytesTotal());
    EXPECT_NEAR(view->volumeLevel(), used, 1.5);
    EXPECT_EQ(gauge->value(), view->volumeLevel());
    EXPECT_EQ(gauge->text(), QStringLiteral("HDD %1%").arg(view->volumeLevel()));

    // The figures are the shown folder's own file system's, whatever volume
    // the pane's pop-up has: without one selected only its title is missing.
    view->volume.reset();
    // Clearing the test's field does not notify the view, so the line has to be rebuilt by hand.
    view->updateInfo();
    const QString alone = view->infoText();
    EXPECT_TRUE(alone.startsWith(QStringLiteral("1KB marked, File: 1/3, DIRs: 1/2  (: "))) << alone.toStdString();
    EXPECT_TRUE(alone.endsWith(QStringLiteral(" Free/%1)").arg(stringFromFileSize(double(volume.bytesTotal())))))
        << alone.toStdString();
    EXPECT_NEAR(view->volumeLevel(), used, 1.5);
}

TEST_F(MarkingView, RunningTotalsFollowEveryWayOfMarking)
{
    for (int i = 0; i < 12; ++i)
        tree.file(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), QByteArray(100 * (i + 1), 'x'));
    tree.folder(QStringLiteral("dir"));
    tree.folder(QStringLiteral("Tool.app"));
    load();
    // Every step compares the line with a new count, so an error in one way of marking is reported
    // under that step's name.
    const auto expectCounted = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(view->infoText().startsWith(countedPrefix(*view))) << view->infoText().toStdString();
    };

    // Marks rows 2 to 8 and leaves the cursor on 9. Going back to 4 then skips 9 and unmarks 8 to
    // 5, so the totals have to shrink as well as grow.
    view->setMarkToggleItems(2, 9);
    expectCounted("down");
    view->setMarkToggleItems(9, 4);
    expectCounted("back up");
    view->setMarkToggleItems(4, 100);
    expectCounted("past the end");
    view->setMarkToggleItems(3, -1);
    expectCounted("before the start");
    // "f0" matches the ten files f00 to f09 and "*.app" the one folder, replacing the marks left
    // by the moves.
    view->selectItems(QStringList{QStringLiteral("f0"), QStringLiteral("*.app")});
    expectCounted("masks");

    // A mark changed directly, then redrawn: the next update counts afresh.
    view->listFiles()[size_t(rowOf("f11.txt"))]->setMarked(true);
    view->setNeedsDisplay();
    view->updateInfo();
    expectCounted("direct change");

    // Changed directly and then marked by moving before the redraw: the
    // status line is right again once the event loop has run.
    for (const auto& row : view->listFiles())
        row->setMarked(false);
    view->setMarkToggleItems(5, 8);
    view->setNeedsDisplay();
    EXPECT_TRUE(waitFor([&] { return view->infoText().startsWith(countedPrefix(*view)); }));
}

TEST_F(MarkingView, MarkingByMovingMovesTheCursor)
{
    for (int i = 0; i < 8; ++i)
        tree.file(QStringLiteral("f%1").arg(i));
    load();
    // Row 0 is "..", so row 3 is f2. The move marks f2 to f4 and puts the cursor on f5, which
    // stays unmarked.
    view->setMarkToggleItems(3, 6);
    EXPECT_EQ(view->selectedIndex(), 6);
    EXPECT_EQ(view->flagMovingMark(), 1);
    EXPECT_EQ(markedNames(), (QStringList{"f2", "f3", "f4"}));
    // Turning back skips row 6 and unmarks f4 in row 5. The target, f3 in row 4, keeps its mark.
    view->setMarkToggleItems(6, 4);
    EXPECT_EQ(view->selectedIndex(), 4);
    EXPECT_EQ(view->flagMovingMark(), -1);
    EXPECT_EQ(markedNames(), (QStringList{"f2", "f3"}));
    // A load starts without a moving direction.
    ASSERT_TRUE(view->refresh());
    EXPECT_EQ(view->flagMovingMark(), 0);
    EXPECT_EQ(markedNames(), (QStringList{"f2", "f3"}));
}

TEST_F(MarkingView, MasksMarkFilesButNeverTheUpRow)
{
    for (const char* name : {"notes.txt.bak", "photo.jpg", "readme", "song.mp3"})
        tree.file(QString::fromUtf8(name));
    load();
    view->selectItems(QStringList{QStringLiteral("txt"), QStringLiteral("*.JPG")});
    EXPECT_EQ(markedNames(), (QStringList{"notes.txt.bak", "photo.jpg"}));
    EXPECT_FALSE(view->listFiles().front()->Marked());
    // The files are empty, so two marked files still give a size of zero. The total of 4 leaves
    // out the up row.
    EXPECT_TRUE(view->infoText().startsWith(stringFromFileSize(0) + QStringLiteral(" marked, File: 2/4")));
    // No masks at all clears the existing marks.
    view->selectItems(std::nullopt);
    EXPECT_TRUE(markedNames().isEmpty());
}

TEST_F(MarkingView, SelectedItemsAreTheMarksOrTheCursor)
{
    tree.folder(QStringLiteral("dir"));
    tree.file(QStringLiteral("a.txt"));
    tree.file(QStringLiteral("b.txt"));
    load();
    // Starts as true so that the check below proves the call writes false for an empty selection.
    bool hasFolder = true;
    view->selectIndexes(std::vector<qint64>{0}, false);
    EXPECT_TRUE(view->selectedItems().empty());
    EXPECT_EQ(view->numberOfSelectedItems(&hasFolder), 0);
    EXPECT_FALSE(hasFolder);
    // The cursor row itself is still reported, even though the up row never counts as a selected
    // item.
    EXPECT_TRUE(view->selectedItem()->isUpDirectory());

    view->selectIndexes(std::vector<qint64>{rowOf("dir")}, false);
    EXPECT_EQ(view->numberOfSelectedItems(&hasFolder), 1);
    EXPECT_TRUE(hasFolder);
    ASSERT_EQ(view->selectedItems().size(), 1u);
    EXPECT_EQ(view->selectedItems().front()->getFileName(), QStringLiteral("dir"));

    // Marked in reverse order, yet the indexes come back in row order. The folder under the cursor
    // before no longer counts, so the folder flag turns false.
    view->setMarkToggleItems(rowOf("b.txt"), rowOf("b.txt"));
    view->setMarkToggleItems(rowOf("a.txt"), rowOf("a.txt"));
    EXPECT_EQ(view->numberOfSelectedItems(&hasFolder), 2);
    EXPECT_FALSE(hasFolder);
    EXPECT_EQ(view->selectedItemIndexes(), (std::vector<qint64>{rowOf("a.txt"), rowOf("b.txt")}));

    // No value removes the cursor altogether, unlike index 0, which puts it on the up row.
    view->selectIndexes(std::nullopt, false);
    EXPECT_EQ(view->selectedIndex(), -1);
    EXPECT_EQ(view->selectedItem(), nullptr);
}

// The facts the validation pass reads are kept between changes; after every
// way of changing marks, rows or the cursor they are those of the selection.
TEST_F(MarkingView, SelectionSummaryFollowsEveryChange)
{
    // Sizes fall from 80 to 10 bytes as the names rise, so sorting by size reverses the files and
    // changes which item comes first.
    for (int i = 0; i < 8; ++i)
        tree.file(QStringLiteral("f%1.txt").arg(i), QByteArray(10 * (8 - i), 'x'));
    tree.folder(QStringLiteral("dir"));
    tree.folder(QStringLiteral("other"));
    load();
    const auto expectSummary = [&](const char* step) {
        SCOPED_TRACE(step);
        // Worked out anew from the selection at each step and compared with the kept summary. The
        // first item is compared by pointer, so a summary still holding a row from before a reload
        // would fail.
        const std::vector<std::shared_ptr<FileData>> items = view->selectedItems();
        const FileViewController::SelectionSummary& summary = view->selectionSummary();
        EXPECT_EQ(summary.count, qsizetype(items.size()));
        EXPECT_EQ(summary.first, items.empty() ? nullptr : items.front());
        EXPECT_EQ(summary.anyFolder, std::any_of(items.begin(), items.end(), [](const auto& item) {
                      return item->isDirectory();
                  }));
    };
    expectSummary("loaded, cursor on ..");
    view->selectIndexes(std::vector<qint64>{rowOf("dir")}, false);
    expectSummary("cursor on a folder");
    view->selectIndexes(std::vector<qint64>{rowOf("f3.txt")}, false);
    expectSummary("cursor on a file");
    // Marks f5 and f6. The move back up from f7 then unmarks them and marks f4, f3 and f2, so
    // count and first item both change.
    view->setMarkToggleItems(rowOf("f5.txt"), rowOf("f7.txt"));
    expectSummary("marked by moving");
    view->setMarkToggleItems(rowOf("f7.txt"), rowOf("f1.txt"));
    expectSummary("marked further up");
    // Toggles f1, which lies ahead of f2, so the first item changes along with the count.
    view->setMarkToggleItems(rowOf("f1.txt"), rowOf("f1.txt"));
    expectSummary("the first mark undone");
    // The mark is set behind the view's back, and only this one row is redrawn; that alone has to
    // refresh the summary.
    view->listFiles()[size_t(rowOf("dir"))]->setMarked(true);
    view->reloadDataForIndexes({rowOf("dir")}, {0, 1, 2, 3, 4, 5});
    expectSummary("a folder marked directly, its row redrawn");
    view->sortByColumn(QStringLiteral("Size"), true);
    expectSummary("sorted");
    ASSERT_TRUE(view->refresh());
    expectSummary("reloaded, marks kept");
    view->selectItems(QStringList{QStringLiteral("f6")});
    expectSummary("masks");
    for (const auto& row : view->listFiles())
        row->setMarked(row->Type() == FileDataTypeFolder);
    view->setNeedsDisplay();
    expectSummary("every folder marked directly, redrawn");
    view->selectItems(std::nullopt);
    expectSummary("marks cleared");
    view->selectIndexes(std::nullopt, false);
    expectSummary("no cursor");
    // The new folder has no entries of its own, so a summary kept from the old listing would show
    // up as a wrong count or first item.
    ASSERT_TRUE(view->chDir(tree.folder(QStringLiteral("dir"))));
    expectSummary("another folder");
}

TEST_F(MarkingView, SelectItemPrefersTheExactName)
{
    // Needs a file system that tells upper from lower case; otherwise the first two names are the
    // same file.
    tree.file(QStringLiteral("A.txt"));
    tree.file(QStringLiteral("a.txt"));
    tree.file(QStringLiteral("b.txt"));
    load();
    struct Case {
        const char* name;
        const char* expected; // nullptr: not found
    };
    // An exact match wins, and a differing case is accepted when there is none: "B.TXT" finds
    // b.txt. An empty name counts as found and leads to a row whose file name is empty.
    for (const Case& c : std::vector<Case>{{"a.txt", "a.txt"}, {"A.txt", "A.txt"}, {"B.TXT", "b.txt"}, {"", ""},
                                           {"c.txt", nullptr}}) {
        SCOPED_TRACE(c.name);
        // Puts the cursor on a known row before each search, so that a failed one can be seen to
        // leave it there.
        view->selectIndexes(std::vector<qint64>{1}, false);
        const bool found = view->selectItem(QString::fromUtf8(c.name));
        EXPECT_EQ(found, c.expected != nullptr);
        if (c.expected)
            EXPECT_EQ(view->selectedItem()->getFileName(), QString::fromUtf8(c.expected));
        else
            EXPECT_EQ(view->selectedIndex(), 1);
    }
}

TEST_F(MarkingView, TheCursorStaysFourRowsFromTheEdges)
{
    for (int i = 0; i < 100; ++i)
        tree.file(QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0')));
    load();
    FileListView* list = view->fileView();
    // Makes room for twelve rows of 20 pixels besides the header and frame, enough for four rows
    // on either side of the cursor.
    list->resize(400, list->horizontalHeader()->sizeHint().height() + 2 * list->frameWidth() + 12 * 20);
    list->show();
    // The header height and visible rows can be relied on only once the window has been laid out
    // and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    EXPECT_EQ(view->numberOfShowItem(), (list->height() - list->horizontalHeader()->height()) / 20);

    const qint64 rows = qint64(view->listFiles().size());
    const auto check = [&](qint64 cursor) {
        SCOPED_TRACE(cursor);
        view->selectIndexes(std::vector<qint64>{cursor}, false);
        view->scrollToVisible(cursor);
        // The range is half open: end is one past the last visible row. With the cursor on 50,
        // first must be at most 46 and end at least 55. Near either end of the list the margin
        // cannot be kept, so reaching row 0 or the last row is accepted instead.
        const auto [first, end] = list->visibleRows();
        EXPECT_TRUE(first <= cursor - 4 || first == 0);
        EXPECT_TRUE(cursor + 4 < end || end == rows);
    };
    // Walking down tests the margin at the lower edge, walking back up the one at the upper edge.
    for (qint64 cursor = 0; cursor < rows; ++cursor)
        check(cursor);
    for (qint64 cursor = rows - 1; cursor >= 0; --cursor)
        check(cursor);
    // A jump scrolls too.
    check(50);
    check(3);
}
