// Sorting a file view over a real folder: header clicks, the sort pop-up and
// its tags, the cursor through a sort, and the list's data source (columns,
// texts, row height).
#include "model/ColorFont.h"
#include "model/Settings.h"
#include "panes/FileListModel.h"
#include "panes/FileViewController.h"
#include "support/TempTree.h"
#include "util/TextHelpers.h"

#include <QComboBox>
#include <QHeaderView>
#include <gtest/gtest.h>

using namespace filelist;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace,
// where QString lives. With it, a failed comparison prints the quoted text.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Opens a folder whose name, size and date orders all differ, so a sort by the wrong column shows
// up as a wrong order.
class SortingView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files are all freshly made, so the expected orders below count on this being off.
        // TearDown turns it back on.
        appSettings->setJustAddedFirst(false);
        appSettings->setIsShowingHiddenItems(false);
        appSettings->setIsThumbnailViewAuto(false);
        // The newest file is stamped six days after this base, so all the times stay at least
        // about four days in the past.
        const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-10);
        // Three files get 7 bytes on purpose: a sort by size then has ties, which show how equal
        // rows are ordered.
        const auto make = [&](const char* name, int bytes, int days) {
            const QString path = tree.file(QString::fromUtf8(name), QByteArray(bytes, 'x'));
            TempTree::setTime(path, base.addDays(days));
        };
        make("b.txt", 300, 1);
        make("a.txt", 7, 3);
        make("Makefile", 50, 2);
        make("photo.jpg", 1000, 4);
        make("file10.c", 7, 5);
        make("file9.c", 7, 6);
        tree.folder(QStringLiteral("sub"));
        tree.folder(QStringLiteral("Alpha"));
        tree.folder(QStringLiteral("Tool.app"));
        view = FileViewController::create();
        // A fatal failure here makes GoogleTest skip the test body, so the tests can take a loaded
        // list for granted.
        ASSERT_TRUE(view->chDir(tree.path()));
    }
    void TearDown() override
    {
        // The monitor goes while the folder still exists; the tree is removed later, when the
        // fixture's members are destroyed.
        view->uninstallFileMonitor();
        appSettings->setJustAddedFirst(true);
    }

    QStringList order() const
    {
        QStringList names;
        for (const auto& row : view->listFiles())
            names << (row->isUpDirectory() ? QStringLiteral("..") : row->getFileName());
        return names;
    }
    // Looks the name up in the present order on each call, so the answer holds until the next sort
    // or reload. An absent name gives -1.
    qint64 rowOf(const QString& fileName) const { return order().indexOf(fileName); }

    // Declared before the view, so it is destroyed after it and the folder outlives the view that
    // shows it.
    TempTree tree;
    std::shared_ptr<FileViewController> view;
};

} // namespace

TEST_F(SortingView, SixColumnsShowTheRowTexts)
{
    FileListModel* model = view->listModel();
    ASSERT_EQ(model->rowCount(), qint64(view->listFiles().size()));
    ASSERT_EQ(model->columnCount(), ColumnCount);
    const auto text = [&](const QString& fileName, int column) {
        return model->index(int(rowOf(fileName)), column).data().toString();
    };
    // A reference to the record itself, not a copy, so that the data source can be checked below
    // to hand out this same object.
    const FileData& a = *view->listFiles()[size_t(rowOf("a.txt"))];
    EXPECT_EQ(text("a.txt", IconColumn), QString());
    EXPECT_EQ(text("a.txt", NameColumn), QStringLiteral("a"));
    EXPECT_EQ(text("a.txt", ExtColumn), QStringLiteral("txt"));
    EXPECT_EQ(text("a.txt", SizeColumn), stringFromFileSize(7));
    EXPECT_EQ(text("a.txt", DateColumn), stringFromDateRelative(a.Date()));
    EXPECT_EQ(text("a.txt", KindColumn), a.getKind());
    EXPECT_EQ(text("sub", SizeColumn), QStringLiteral("<DIR>"));
    // A folder named like a package is split into name and extension as a file is, and shows its
    // own size mark instead of <DIR>.
    EXPECT_EQ(text("Tool.app", NameColumn), QStringLiteral("Tool"));
    EXPECT_EQ(text("Tool.app", ExtColumn), QStringLiteral("app"));
    EXPECT_EQ(text("Tool.app", SizeColumn), QStringLiteral("<PKG>"));
    EXPECT_EQ(text("Makefile", ExtColumn), QString());
    // Row 0 is the way up. It has a name but leaves the date empty.
    EXPECT_EQ(model->index(0, NameColumn).data().toString(), QStringLiteral(".."));
    EXPECT_EQ(model->index(0, DateColumn).data().toString(), QString());
    QStringList headers;
    for (int column = 0; column < ColumnCount; ++column)
        headers << model->headerData(column, Qt::Horizontal, Qt::AccessibleTextRole).toString();
    EXPECT_EQ(headers, (QStringList{"Icon", "Name", "Ext", "Size", "Date", "Kind"}));

    // The cell's value is the row's record, told which column it draws.
    FileData* value = view->objectValueForTableColumn(QStringLiteral("Date"), rowOf("a.txt"));
    ASSERT_EQ(value, &a);
    EXPECT_EQ(value->column(), DateColumn);
    // The first index past the end and -1 both give null instead of reading outside the list.
    EXPECT_EQ(view->objectValueForTableColumn(QStringLiteral("Name"), qint64(view->listFiles().size())), nullptr);
    EXPECT_EQ(view->objectValueForTableColumn(QStringLiteral("Name"), -1), nullptr);
}

TEST_F(SortingView, HeaderClicksFlipEachColumnsOwnDirection)
{
    EXPECT_EQ(view->getSortByType(), 0);
    QComboBox* popup = view->popupSortBy();
    FileListView* list = view->fileView();
    const auto popupTag = [&] { return popup->currentData().toLongLong(); };

    struct Click {
        int column;
        // Tags run in pairs by column, the even one ascending and the odd one descending: Name 0
        // and 1, Ext 2 and 3, Size 4 and 5, Date 6 and 7, Kind 8 and 9.
        qint64 tag;
    };
    // With the first flags, the first click on another column sorts it
    // ascending; Name's first click sorts it descending.
    const std::vector<Click> clicks = {
        {SizeColumn, 4}, {SizeColumn, 5}, {ExtColumn, 2}, {NameColumn, 1}, {NameColumn, 0}, {DateColumn, 6},
        {IconColumn, 6}, {KindColumn, 8},
    };
    // The clicks build on each other, so their order matters. Size goes 4 then 5, and the Icon
    // click leaves the date sort, tag 6, as it was.
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.column);
        view->tableViewDidClickTableColumn(click.column);
        EXPECT_EQ(view->getSortByType(), click.tag);
        EXPECT_EQ(popupTag(), click.tag);
        int column = 0;
        bool ascending = false;
        // Turns the tag back into a column and direction, so the header's arrow is checked against
        // the same sort as the pop-up.
        ASSERT_TRUE(columnOfSortTag(click.tag, column, ascending));
        EXPECT_EQ(list->horizontalHeader()->sortIndicatorSection(), column);
        EXPECT_EQ(list->horizontalHeader()->sortIndicatorOrder(), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }

    // Size was left descending by the clicks above and remembers it, so this click flips it to
    // ascending although Kind was sorted in between.
    view->tableViewDidClickTableColumn(SizeColumn);
    // A package not yet measured has size 0, and packages sort with files.
    EXPECT_EQ(order(), (QStringList{"..", "Alpha", "sub", "Tool.app", "a.txt", "file9.c", "file10.c", "Makefile",
                                    "b.txt", "photo.jpg"}));
    // Only the sizes reverse. The three 7 byte files keep their name order, with file9 before
    // file10, and so do the two folders.
    view->tableViewDidClickTableColumn(SizeColumn);
    EXPECT_EQ(order(), (QStringList{"..", "Alpha", "sub", "photo.jpg", "b.txt", "Makefile", "a.txt", "file9.c",
                                    "file10.c", "Tool.app"}));
}

TEST_F(SortingView, EveryOrderKeepsTheUpRowAndFoldersFirst)
{
    QComboBox* popup = view->popupSortBy();
    ASSERT_EQ(popup->count(), 14); // ten items, four separators
    EXPECT_EQ(popup->itemText(0), QStringLiteral("Name ↑"));
    EXPECT_EQ(popup->itemText(4), QStringLiteral("Ext ↓"));
    EXPECT_EQ(popup->itemText(13), QStringLiteral("Kind ↓"));
    for (qint64 tag = 0; tag < 10; ++tag) {
        SCOPED_TRACE(tag);
        view->cmdSortBy(tag);
        EXPECT_EQ(view->getSortByType(), tag);
        EXPECT_EQ(popup->currentData().toLongLong(), tag);
        const auto& rows = view->listFiles();
        ASSERT_TRUE(rows.front()->isUpDirectory());
        bool seenFile = false;
        for (size_t i = 1; i < rows.size(); ++i) {
            // Packages count as files here, so Tool.app may stand among them. Once one file has
            // been seen, a later folder is a failure.
            const bool folder = rows[i]->isDirNotPackage();
            EXPECT_FALSE(folder && seenFile) << rows[i]->getFileName().toStdString();
            seenFile = seenFile || !folder;
        }
    }
    const QStringList before = order();
    // Tags outside 0 to 9 are ignored: the sort stays at 9, the last tag of the loop, and no row
    // moves.
    view->cmdSortBy(10);
    view->cmdSortBy(-1);
    EXPECT_EQ(view->getSortByType(), 9);
    EXPECT_EQ(order(), before);

    // Choosing from the pop-up sorts too.
    popup->setCurrentIndex(popup->findData(4));
    Q_EMIT popup->activated(popup->findData(4));
    EXPECT_EQ(view->getSortByType(), 4);
}

TEST_F(SortingView, SortingByAColumnKeepsTheCursorItem)
{
    view->selectIndexes(std::vector<qint64>{rowOf("b.txt")}, false);
    view->tableViewDidClickTableColumn(SizeColumn);
    // The row number is looked up again after each sort: the cursor has to follow b.txt to its new
    // row, not stay at the old number.
    EXPECT_EQ(view->selectedIndex(), rowOf("b.txt"));
    view->cmdSortBy(7);
    EXPECT_EQ(view->selectedIndex(), rowOf("b.txt"));
    view->sortByColumn(QStringLiteral("Name"), false);
    EXPECT_EQ(view->selectedIndex(), rowOf("b.txt"));

    // The sort after a load leaves the cursor where it was.
    const qint64 cursor = view->selectedIndex();
    view->setColSortType(NameColumn, false);
    view->sortByColumn(QString(), false);
    EXPECT_EQ(view->selectedIndex(), cursor);
    // Shows that the sort did move b.txt; without this, an unchanged cursor row would prove
    // nothing.
    EXPECT_NE(rowOf("b.txt"), cursor);

    // A reload that finds the same rows keeps the sort.
    view->cmdSortBy(5);
    ASSERT_TRUE(view->refresh());
    EXPECT_EQ(view->getSortByType(), 5);
    // Largest first, photo.jpg follows the up row and the two folders, which take rows 0 to 2.
    EXPECT_EQ(order().at(3), QStringLiteral("photo.jpg"));
}

TEST_F(SortingView, RowsAreAtLeastTwentyHigh)
{
    // The theme object is shared by the whole program, so the height is put back at the end for
    // the tests that follow.
    const qint64 saved = appColorFont->cellHeight();
    // Pairs of cell height and expected row height: 16 is raised to 20, while 20 and 27 are kept.
    for (const auto& [cellHeight, rowHeight] : std::vector<std::pair<qint64, int>>{{16, 20}, {20, 20}, {27, 27}}) {
        SCOPED_TRACE(cellHeight);
        appColorFont->setCellHeight(cellHeight);
        EXPECT_EQ(view->tableViewHeightOfRow(3), rowHeight);
        // The controller answers with the new height at once; the list widget is told to take up
        // the changed theme before its own rows are measured.
        view->fileView()->applyTheme();
        EXPECT_EQ(view->fileView()->rowHeight(3), rowHeight);
    }
    appColorFont->setCellHeight(saved);
}
