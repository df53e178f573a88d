// The list widget: row painting in the theme's colours, the cells' texts and
// tool tips, key forwarding, header clicks, scroll reports and the saved
// column layout. The list runs over a small hand-made listing and a handler
// that records what the list asks of its file view.
#include "model/AppPaths.h"
#include "model/ColorFont.h"
#include "panes/FileListModel.h"
#include "panes/FileListView.h"
#include "platform/ColumnLayoutStore.h"
#include "support/TempTree.h"
#include "util/SystemHelpers.h"

#include <QAccessible>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace filelist;

// Lets gtest print a readable text when a comparison fails. It stands outside the unnamed
// namespace because gtest finds PrintTo through the namespace of its argument's type, the global
// one for QString in an ordinary Qt build.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Stands in for the file view: it records what the list reports and decides by passKeys whether
// the list may act on a key itself.
class FakeHandler : public FileListHandler {
public:
    bool keyDownHandler(QKeyEvent* event) override
    {
        // Recorded before the answer is given, so a key that is held back is still seen.
        keysDown << event->key();
        return passKeys;
    }
    bool keyUpHandler(QKeyEvent*) override { return true; }
    void tableViewDidClickTableColumn(int column) override { clicked << column; }
    void onScroll() override { ++scrolls; }
    void doubleClickInTable() override {}
    void listResignedFirstResponder() override { ++resigned; }
    void listSelectAll() override { ++selectAlls; }
    // Every row is 20 pixels high. The painting tests work out their points from this: row r
    // starts at y = r * 20 while the list is not scrolled.
    qint64 tableViewHeightOfRow(qint64) override { return 20; }

    bool passKeys = true;
    QList<int> keysDown;
    QList<int> clicked;
    int scrolls = 0;
    int resigned = 0;
    int selectAlls = 0;
};

// Gives the row a date three days back; ".." gets an invalid one. The image is null, so the Icon
// column stays empty and can be used to read background colours.
std::shared_ptr<FileData> makeRow(const QString& dir, const QString& name, const QString& ext, qint64 type,
                                  quint64 size = 0)
{
    return std::make_shared<FileData>(dir, name, ext, size,
                                      type == FileDataTypeUpDirectory ? QDateTime()
                                                                      : QDateTime::currentDateTimeUtc().addDays(-3),
                                      0644, type, QImage(), FileData::AddedDate{});
}

// The small default tolerance takes up rounding in blended colours, yet keeps the two row
// backgrounds apart, which differ by 15.
bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor blend(const QColor& under, const QColor& over, double alpha)
{
    return QColor::fromRgbF(float(under.redF() * (1 - alpha) + over.redF() * alpha),
                            float(under.greenF() * (1 - alpha) + over.greenF() * alpha),
                            float(under.blueF() * (1 - alpha) + over.blueF() * alpha));
}

class FileListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A layout can come from the memory shared by the lists or from the defaults file, so both
        // are emptied; otherwise one test's columns would show up in the next.
        FileListView::forgetSharedColumnLayout();
        QFile::remove(userDefaultsFilePath());
        savedTheme = *appColorFont;
        *appColorFont = ColorFont(ThemeAppearance::Light);
        // Colours far enough apart that one pixel tells background, mark and cursor from each
        // other.
        appColorFont->setBackgroundColor(QColor(240, 240, 240));
        appColorFont->setBackgroundColorAlternated(QColor(255, 255, 255));
        appColorFont->setCursorColor(QColor(0, 102, 219));
        appColorFont->setTextColorMarked(QColor(255, 0, 0));
        // Row 0 is "..", row 1 a folder, and file0 to file7 follow as rows 2 to 9, so the number
        // in a file's name is its row less two.
        rows.push_back(makeRow(QStringLiteral("/d"), QStringLiteral(".."), QString(), FileDataTypeUpDirectory));
        rows.push_back(makeRow(QStringLiteral("/d"), QStringLiteral("folder"), QString(), FileDataTypeFolder));
        for (int i = 0; i < 8; ++i)
            rows.push_back(makeRow(QStringLiteral("/d"), QStringLiteral("file%1").arg(i), QStringLiteral("txt"),
                                   FileDataTypeFile, 1000));
        // The model is given the address of rows, so a test can replace an entry before painting
        // and the list shows it.
        model = std::make_unique<FileListModel>(&rows);
        selection = std::make_unique<QItemSelectionModel>(model.get());
    }
    void TearDown() override
    {
        // The list goes first, as it uses the model, the selection and the handler, and paints
        // with the theme that is restored next.
        list.reset();
        *appColorFont = savedTheme;
        FileListView::forgetSharedColumnLayout();
    }

    // Makes the fixture's list over the shared rows. Painting tests need it shown and exposed;
    // tests of the layout alone pass false.
    FileListView* makeList(bool show = true)
    {
        list = std::make_unique<FileListView>(model.get(), selection.get(), &handler);
        list->resize(640, 260);
        if (show) {
            list->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        }
        return list.get();
    }

    // Selects the whole row in place of any earlier selection. The current index does not move, so
    // tests that send arrow keys set it themselves.
    void selectRow(int row)
    {
        selection->select(QItemSelection(model->index(row, 0), model->index(row, ColumnCount - 1)),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // The viewport alone, without the header, so y = 0 is the top of the first visible row.
    QImage shot() { return list->viewport()->grab().toImage(); }

    // A point of row r inside the rounded mark and cursor shape but away
    // from any text: the middle of the Icon column (these rows have no icon).
    QPoint insideRow(int row) const { return {list->columnViewportPosition(IconColumn) + 13, row * 20 + 10}; }

    ColorFont savedTheme;
    FileRows rows;
    std::unique_ptr<FileListModel> model;
    std::unique_ptr<QItemSelectionModel> selection;
    FakeHandler handler;
    // Last, so it is the first member destroyed, before the model and selection it points to.
    std::unique_ptr<FileListView> list;
};

} // namespace

// --- Texts ---------------------------------------------------------------------------

TEST_F(FileListViewTest, CellTextsAreTheDisplayTexts)
{
    const FileData& file = *rows[2];
    const QStringList expected = {"", "file0", "txt", file.getSize(), file.getDateSmart(), file.getKind()};
    for (int column = 0; column < ColumnCount; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(model->index(2, column).data().toString(), expected[column]);
    }
    EXPECT_EQ(model->index(1, SizeColumn).data().toString(), QStringLiteral("<DIR>"));
    EXPECT_EQ(model->index(0, NameColumn).data().toString(), QStringLiteral(".."));

    // Brackets go around folders and "..", but not around files, nor around a folder marked as a
    // package, which is shown like a file.
    appColorFont->setBEmbraceDir(true);
    EXPECT_EQ(model->index(0, NameColumn).data().toString(), QStringLiteral("[..]"));
    EXPECT_EQ(model->index(1, NameColumn).data().toString(), QStringLiteral("[folder]"));
    EXPECT_EQ(model->index(2, NameColumn).data().toString(), QStringLiteral("file0"));
    rows[1]->setPackage(true);
    EXPECT_EQ(model->index(1, NameColumn).data().toString(), QStringLiteral("folder"));

    // The mask drops the vertical part of the alignment, which is not tested here.
    EXPECT_EQ(model->index(2, ExtColumn).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(model->index(2, DateColumn).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    // One row past the last gives no data.
    EXPECT_FALSE(model->index(int(rows.size()), NameColumn).data().isValid());
}

TEST_F(FileListViewTest, TextColoursFollowTheTheme)
{
    ColorFont& theme = *appColorFont;
    theme.setTextColor(QColor(1, 1, 1));
    theme.setDirectoryColor(QColor(2, 2, 2));
    theme.setTextColorMarked(QColor(3, 3, 3));
    // Setting the table is followed by a reload, and the colours by extension still stay off until
    // setBExtColor.
    theme.setColorMapTable({ExtColor(QStringLiteral("txt"), QColor(4, 4, 4))});
    theme.reloadColorMapTable();
    const auto colour = [this](int row) { return model->index(row, NameColumn).data(Qt::ForegroundRole).value<QColor>(); };

    EXPECT_EQ(colour(2), QColor(1, 1, 1));
    theme.setBExtColor(true);
    EXPECT_EQ(colour(2), QColor(4, 4, 4));
    EXPECT_EQ(colour(1), QColor(2, 2, 2));
    EXPECT_EQ(colour(0), QColor(2, 2, 2)); // ".." is a folder
    // The mark's colour wins over both the extension's and the folder's.
    rows[2]->setMarked(true);
    rows[1]->setMarked(true);
    EXPECT_EQ(colour(2), QColor(3, 3, 3));
    EXPECT_EQ(colour(1), QColor(3, 3, 3));
    rows[1]->setMarked(false);
    // A package is coloured like a file; without an extension it takes the plain text colour.
    rows[1]->setPackage(true);
    EXPECT_EQ(colour(1), QColor(1, 1, 1));
}

TEST_F(FileListViewTest, ToolTipsArePlainTextWithImageSizes)
{
    TempTree tree;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(tree.path(QStringLiteral("pic.png"))));
    // The name promises a picture but the content is none, so the tool tip leaves out the width
    // and height instead of failing.
    tree.file(QStringLiteral("broken.png"), "not a picture");
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("pipe.jpg"))).constData(), 0600), 0);

    auto up = makeRow(tree.path(), QStringLiteral(".."), QString(), FileDataTypeUpDirectory);
    auto folder = makeRow(tree.path(), QStringLiteral("<b>sub</b>"), QString(), FileDataTypeFolder);
    auto image = makeRow(tree.path(), QStringLiteral("pic"), QStringLiteral("png"), FileDataTypeFile, 70);
    auto broken = makeRow(tree.path(), QStringLiteral("broken"), QStringLiteral("png"), FileDataTypeFile, 13);
    auto pipe = makeRow(tree.path(), QStringLiteral("pipe"), QStringLiteral("jpg"), FileDataTypeFile, 0);

    EXPECT_EQ(FileListModel::toolTip(*up), QStringLiteral("Upper Directory"));
    EXPECT_EQ(FileListModel::toolTip(*folder), QStringLiteral("<b>sub</b>\n<DIR>\n") + folder->getTime());
    EXPECT_EQ(FileListModel::toolTip(*image),
              QStringLiteral("pic.png\n%1 (4x3)\n%2").arg(image->getSize(), image->getTime()));
    EXPECT_EQ(FileListModel::toolTip(*broken),
              QStringLiteral("broken.png\n%1\n%2").arg(broken->getSize(), broken->getTime()));
    // A FIFO named like a picture is never opened (that would block).
    EXPECT_EQ(FileListModel::toolTip(*pipe), QStringLiteral("pipe.jpg\n%1\n%2").arg(pipe->getSize(), pipe->getTime()));

    // Shown, the markup of a name stays text.
    rows[1] = folder;
    makeList();
    const QRect cell = list->visualRect(model->index(1, NameColumn));
    // Sent to the viewport, which is where Qt's item views receive tool tip events. The cell is
    // found from the local position, the tip placed by the global one.
    QHelpEvent help(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(list->viewport(), &help);
    // Qt would show a text that looks like markup as rich text; escaped, the name appears as it is
    // written.
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;sub&lt;/b&gt;"))) << QToolTip::text().toStdString();
    QToolTip::hideText();
}

// --- Painting --------------------------------------------------------------------------

TEST_F(FileListViewTest, RowsAlternateAndShowMarksAndTheCursor)
{
    const ColorFont& theme = *appColorFont;
    // Row 3 shows the mark alone, row 5 the mark under the cursor.
    rows[3]->setMarked(true);
    rows[5]->setMarked(true);
    selectRow(5);
    makeList();
    // The cursor is painted in full only while the list has the focus.
    list->setFocus();
    ASSERT_TRUE(list->isFirstResponder());
    QImage image = shot();

    // Outside the rounded shape every row shows its plain background.
    EXPECT_TRUE(near(image.pixelColor(0, 10), theme.backgroundColor()));
    EXPECT_TRUE(near(image.pixelColor(0, 30), theme.backgroundColorAlternated()));
    EXPECT_TRUE(near(image.pixelColor(0, 3 * 20 + 10), theme.backgroundColorAlternated()));
    EXPECT_TRUE(near(image.pixelColor(insideRow(2)), theme.backgroundColor()));
    EXPECT_TRUE(near(image.pixelColor(insideRow(3)),
                     blend(theme.backgroundColorAlternated(), theme.textColorMarked(), 0.25)));
    // The filled cursor covers the mark.
    EXPECT_TRUE(near(image.pixelColor(insideRow(5)), theme.cursorColor()));

    // Framed: the mark shows inside the frame, the frame in the cursor colour.
    appColorFont->setBFillCursor(false);
    image = shot();
    EXPECT_TRUE(near(image.pixelColor(insideRow(5)),
                     blend(theme.backgroundColorAlternated(), theme.textColorMarked(), 0.25)));
    // One pixel below the row's top, on the frame itself. The wide tolerance allows for the
    // smoothed line.
    EXPECT_TRUE(near(image.pixelColor(insideRow(5).x(), 5 * 20 + 1), theme.cursorColor(), 40));
}

TEST_F(FileListViewTest, CursorWithoutFocusIsDashedOrAbsent)
{
    const ColorFont& theme = *appColorFont;
    selectRow(4);
    // A second widget is needed to take the focus from the list, so the list is built here inside
    // a window instead of by makeList.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    layout->addWidget(field);
    list = std::make_unique<FileListView>(model.get(), selection.get(), &handler);
    layout->addWidget(list.get());
    window.resize(640, 320);
    window.show();
    window.activateWindow();
    // Focus changes reach the widgets only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setFocus();
    ASSERT_TRUE(list->isFirstResponder());
    field->setFocus();
    ASSERT_FALSE(list->isFirstResponder());
    EXPECT_EQ(handler.resigned, 1);

    appColorFont->setBCursorInactive(false);
    QImage image = shot();
    // The height of the frame's upper line in row 4, y = 81.
    const int top = 4 * 20 + 1;
    // Away from the rounded corners, the whole stretch must be plain background when the inactive
    // cursor is off.
    for (int x = 10; x < 200; ++x)
        ASSERT_TRUE(near(image.pixelColor(x, top), theme.backgroundColor())) << x;

    appColorFont->setBCursorInactive(true);
    image = shot();
    // The one-pixel line straddles the shape's edge, so it shows blended.
    int onDash = 0, offDash = 0;
    // Sorts 190 pixels of the line into drawn and background. With five drawn and two skipped,
    // about 54 of them fall into gaps, well above the 20 asked for below.
    for (int x = 10; x < 200; ++x)
        (near(image.pixelColor(x, top), theme.backgroundColor(), 20) ? offDash : onDash)++;
    // Five drawn, two skipped.
    EXPECT_GT(onDash, offDash);
    EXPECT_GT(offDash, 20);
    EXPECT_TRUE(near(image.pixelColor(insideRow(4)), theme.backgroundColor()));
    // The layout made the window the list's parent. Released here, the list is not deleted with
    // the window and then once more by the fixture's pointer.
    list->setParent(nullptr);
}

TEST_F(FileListViewTest, FilledCursorTextTakesTheContrastColour)
{
    selectRow(2);
    makeList();
    list->setFocus();
    // The cursor is a dark blue, so its contrast colour is white: the red of
    // the text's pixels shows it, the red of the cursor is 0.
    const QRect cell = list->visualRect(model->index(2, NameColumn));
    // Counts the light pixels inside the Name cell, leaving out a margin so that the cell's edges
    // do not count.
    const auto lightPixels = [&](const QImage& image) {
        int count = 0;
        for (int y = cell.top() + 2; y <= cell.bottom() - 2; ++y)
            for (int x = cell.left() + 3; x <= cell.right() - 3; ++x)
                count += image.pixelColor(x, y).red() > 128;
        return count;
    };
    // The counting rests on white text, so that is made sure of first.
    ASSERT_EQ(contrastTextColor(appColorFont->cursorColor()), QColor(Qt::white));
    EXPECT_GT(lightPixels(shot()), 10);
    // Without the focus the text keeps its own colour.
    appColorFont->setTextColor(QColor(0, 0, 0));
    list->clearFocus();
    const QImage unfocused = shot();
    int dark = 0;
    // The cursor's blue has a lightness of about 109 and the row is nearly white, so pixels below
    // 80 can only come from the black text.
    for (int y = cell.top() + 2; y <= cell.bottom() - 2; ++y)
        for (int x = cell.left() + 3; x <= cell.right() - 3; ++x)
            dark += unfocused.pixelColor(x, y).lightness() < 80;
    EXPECT_GT(dark, 10);
}

TEST_F(FileListViewTest, LongNameWithoutExtensionRunsIntoTheExtColumn)
{
    rows[2] = makeRow(QStringLiteral("/d"), QStringLiteral("a_name_long_enough_to_fill_the_column_twice_over"),
                      QString(), FileDataTypeFile, 5);
    makeList();
    // Far too narrow for the name, so the text has to be cut off or run on into the empty Ext
    // cell.
    list->setColumnWidth(NameColumn, 60);
    const QImage image = shot();
    const QRect ext = list->visualRect(model->index(2, ExtColumn));
    // Counts the pixels in the left half of the Ext column that differ from the row's own
    // background, which depends on whether the row is odd or even.
    const auto inkIn = [&](int row) {
        int ink = 0;
        for (int y = row * 20; y < row * 20 + 20; ++y)
            for (int x = ext.left(); x < ext.left() + ext.width() / 2; ++x)
                ink += !near(image.pixelColor(x, y), row % 2 ? appColorFont->backgroundColorAlternated()
                                                                  : appColorFont->backgroundColor(), 30);
        return ink;
    };
    // Row 2 has no extension, so its name may use the space. In row 3 "txt" stands at the right
    // edge and leaves the left half free.
    EXPECT_GT(inkIn(2), 10);
    // "file1" with its short "txt" leaves the Ext column's left half empty.
    EXPECT_EQ(inkIn(3), 0);
}

// --- Keys, header, scrolling ---------------------------------------------------------

TEST_F(FileListViewTest, KeysGoToTheFileViewFirst)
{
    selectRow(3);
    // The arrow keys start from the current index, which selecting a row does not set; NoUpdate
    // moves it without touching the selection.
    selection->setCurrentIndex(model->index(3, NameColumn), QItemSelectionModel::NoUpdate);
    makeList();
    list->setFocus();

    // The handler refuses the key, so it is recorded but the selection stays on row 3.
    handler.passKeys = false;
    QTest::keyClick(list.get(), Qt::Key_Down);
    EXPECT_EQ(handler.keysDown, QList<int>{Qt::Key_Down});
    EXPECT_TRUE(selection->isRowSelected(3, QModelIndex()));

    handler.passKeys = true;
    QTest::keyClick(list.get(), Qt::Key_Down);
    EXPECT_TRUE(selection->isRowSelected(4, QModelIndex()));
    QTest::keyClick(list.get(), Qt::Key_End);
    EXPECT_TRUE(selection->isRowSelected(int(rows.size()) - 1, QModelIndex()));
    QTest::keyClick(list.get(), Qt::Key_Home);
    EXPECT_TRUE(selection->isRowSelected(0, QModelIndex()));
    // Home and End move through the rows and stay in the Name column, where Qt's table would go to
    // the row's first or last cell.
    EXPECT_EQ(list->currentIndex().column(), NameColumn);
    // Typing does not search: the file view has its own type-ahead.
    QTest::keyClicks(list.get(), QStringLiteral("file5"));
    EXPECT_TRUE(selection->isRowSelected(0, QModelIndex()));
    // Select all is handed to the file view, which may have its own idea of which rows belong to
    // it.
    QTest::keyClick(list.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(handler.selectAlls, 1);
}

TEST_F(FileListViewTest, HeaderClicksReachTheFileViewAndOnlySortsMoveTheIndicator)
{
    makeList();
    // The indicator is placed by this call; the clicks below must not move it, as a header left to
    // itself would do.
    list->showSortIndicator(SizeColumn, true);
    QHeaderView* header = list->horizontalHeader();
    // Clicks the middle of a column's header, since a press near its border would begin a resize.
    const auto click = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    click(IconColumn);
    click(NameColumn);
    EXPECT_EQ(handler.clicked, (QList<int>{IconColumn, NameColumn}));
    EXPECT_EQ(header->sortIndicatorSection(), SizeColumn);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(FileListViewTest, EveryNewScrollPositionIsReportedOnce)
{
    // 110 rows of 20 pixels are far taller than the list, so there is room to scroll.
    for (int i = 0; i < 100; ++i)
        rows.push_back(makeRow(QStringLiteral("/d"), QStringLiteral("more%1").arg(i), QString(), FileDataTypeFile));
    model->reloadAll();
    makeList();
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(40);
    bar->setValue(40);
    bar->setValue(400);
    // Positions 40, 400 and back to 0 make three changes; the second 40 changes nothing and is not
    // reported.
    list->scrollRowToVisible(0);
    EXPECT_EQ(handler.scrolls, 3);
    EXPECT_EQ(bar->value(), 0);
    list->scrollRowToVisible(60);
    // The range is half open, so the last visible row is end - 1. Row 60 comes in at the bottom,
    // which shows that the list scrolled just as far as needed.
    const auto [first, end] = list->visibleRows();
    EXPECT_EQ(end - 1, 60);
    EXPECT_LT(first, 60);
}

// --- Column layout -------------------------------------------------------------------

TEST_F(FileListViewTest, ColumnLayoutIsSharedAndSaved)
{
    makeList(false);
    QHeaderView* header = list->horizontalHeader();
    // Kind moves to the second place and pushes Name to the third, where the saved layout must
    // have them.
    header->moveSection(header->visualIndex(KindColumn), 1);
    list->setColumnWidth(NameColumn, 321);
    // The file is read next, so the change must be written now.
    list->flushColumnLayout();

    const platform::ColumnLayoutStore store(userDefaultsFilePath(), QStringLiteral("FileListViewSave"),
                                            columnIdentifiers());
    const std::optional<platform::ColumnLayout> saved = store.load();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->columns.size(), ColumnCount);
    EXPECT_EQ(saved->columns[1].identifier, QStringLiteral("Kind"));
    EXPECT_EQ(saved->columns[2], (platform::ColumnLayout::Column{QStringLiteral("Name"), 321}));

    // A list made later, also after a restart, starts with it.
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart);
        if (restart)
            FileListView::forgetSharedColumnLayout();
        FileListView next(model.get(), selection.get(), &handler);
        EXPECT_EQ(next.horizontalHeader()->logicalIndex(1), KindColumn);
        EXPECT_EQ(next.columnWidth(NameColumn), 321);
    }
}

TEST_F(FileListViewTest, DamagedLayoutsAreRefused)
{
    const platform::ColumnLayoutStore store(userDefaultsFilePath(), QStringLiteral("FileListViewSave"),
                                            columnIdentifiers());
    // One fault is enough to refuse the whole layout; no part of it is used.
    const QList<QByteArray> bad = {
        "Icon 26\nName 240\nExt 50\nSize 80\nDate 120\n",           // a column missing
        "Icon 26\nName 240\nName 50\nSize 80\nDate 120\nKind 9\n",  // a column twice
        "Icon 26\nName -4\nExt 50\nSize 80\nDate 120\nKind 90\n",   // a negative width
        "Icon 26\nTitle 240\nExt 50\nSize 80\nDate 120\nKind 90\n", // an unknown column
        "Icon26\n",
    };
    for (const QByteArray& data : bad) {
        SCOPED_TRACE(data.toStdString());
        EXPECT_FALSE(store.decode(data));
    }
    // Another order of the same six columns is a valid layout.
    EXPECT_TRUE(store.decode("Kind 9\nIcon 26\nName 240\nExt 50\nSize 80\nDate 120\n"));

    QFile file(userDefaultsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bplist00 damaged beyond repair");
    file.close();
    EXPECT_FALSE(store.load());
    makeList(false);
    // With an unreadable file the list falls back to its built-in order, Name after Icon.
    EXPECT_EQ(list->horizontalHeader()->logicalIndex(1), NameColumn);
}

TEST_F(FileListViewTest, SavingKeepsTheOtherDefaults)
{
    const QString path = userDefaultsFilePath();
    // A second store on the same file under another key, saved first, so the next save finds
    // something it must preserve.
    const platform::ColumnLayoutStore other(path, QStringLiteral("OtherKey"), {QStringLiteral("A")});
    ASSERT_TRUE(other.save({{{QStringLiteral("A"), 7}}}));
    const platform::ColumnLayoutStore store(path, QStringLiteral("FileListViewSave"), columnIdentifiers());
    platform::ColumnLayout layout;
    for (int column = 0; column < ColumnCount; ++column)
        layout.columns.append({columnIdentifiers().at(column), 30 + column});
    ASSERT_TRUE(store.save(layout));
    // Each column has its own width, 30 to 35, so a mix-up of columns would show.
    EXPECT_EQ(store.load(), layout);
    EXPECT_EQ(other.load(), (platform::ColumnLayout{{{QStringLiteral("A"), 7}}}));
}

TEST_F(FileListViewTest, SizeToFitFillsTheWidthAndKeepsTheIconColumn)
{
    makeList();
    // Wider, narrower and back, so the columns have to grow as well as shrink.
    for (const int width : {900, 300, 640}) {
        SCOPED_TRACE(width);
        list->resize(width, 260);
        list->sizeToFit();
        // The header's length is the sum of the column widths: no gap at the right and nothing to
        // scroll sideways.
        EXPECT_EQ(list->horizontalHeader()->length(), list->viewport()->width());
        EXPECT_EQ(list->columnWidth(IconColumn), 26);
    }
}

TEST_F(FileListViewTest, FirstShowWithoutASavedLayoutFitsTheColumns)
{
    // SetUp removed every saved layout, so the widths come from fitting alone.
    list = std::make_unique<FileListView>(model.get(), selection.get(), &handler);
    list->resize(420, 260);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    // The fitting may follow the first show by a turn of the event loop, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->horizontalHeader()->length() == list->viewport()->width(); }));
}

// --- Accessibility ---------------------------------------------------------------------

TEST_F(FileListViewTest, ScreenReadersReadRowsAndColumnHeaders)
{
    makeList();
    // Qt keeps and owns this interface, so the test does not delete it.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list.get());
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface* grid = table->tableInterface();
    ASSERT_NE(grid, nullptr);
    // The data rows alone; the header is read through columnDescription.
    EXPECT_EQ(grid->rowCount(), int(rows.size()));
    EXPECT_EQ(grid->columnCount(), ColumnCount);
    QStringList headers;
    for (int column = 0; column < ColumnCount; ++column)
        headers << grid->columnDescription(column);
    EXPECT_EQ(headers, (QStringList{"Icon", "Name", "Ext", "Size", "Date", "Kind"}));
    QAccessibleInterface* cell = grid->cellAt(2, NameColumn);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("file0"));
}
