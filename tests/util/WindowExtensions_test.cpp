// The window and table helpers, the integer-only validator and the
// vertically centred text cell.
#include "util/OnlyIntegerValueFormatter.h"
#include "util/VerticallyCenteredTextFieldCell.h"
#include "util/WindowExtensions.h"

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

namespace {

// One row of the table test: the starting state, the helper to call and the row that must be
// selected afterwards.
struct MoveCase {
    const char* name;
    int rows;
    int selected; // -1: no selection
    void (*move)(QAbstractItemView*);
    int expected; // -1: still no selection
};

class TableMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(TableMoves, SelectOneRow)
{
    const MoveCase& c = GetParam();
    QStandardItemModel model(c.rows, 3);
    QTableView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    // The selection starts with two rows so that a move which merely adds its row is caught. With
    // selected 3 the other row is 2; with selected 0 it is 1, as there is none above.
    if (c.selected >= 0) {
        // Start from a selection of two rows, the current one being c.selected.
        const int other = c.selected > 0 ? c.selected - 1 : c.selected + 1;
        if (other < c.rows)
            view.selectionModel()->select(model.index(other, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.selectionModel()->setCurrentIndex(model.index(c.selected, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    c.move(&view);
    // selectedRows lists a row only when all its columns are selected, so this also shows that the
    // move selects whole rows.
    const QModelIndexList rows = view.selectionModel()->selectedRows();
    if (c.expected < 0) {
        EXPECT_TRUE(rows.isEmpty());
        return;
    }
    ASSERT_EQ(rows.size(), 1) << "the moved row is the only selection";
    EXPECT_EQ(rows.first().row(), c.expected);
    // The current index must move along with the selection, because keyboard navigation continues
    // from it.
    EXPECT_EQ(view.currentIndex().row(), c.expected);
}

// A page is twenty rows and stops at the ends: from row 10 it reaches 30, and from row 3 of 5 it
// stops at 4. Without a selection, next and previous both choose row 0, and an empty table stays
// unselected. The names become parts of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, TableMoves,
    ::testing::Values(MoveCase{"NextPageStopsAtLast", 5, 3, selectNextPageItem, 4},
                      MoveCase{"PrevPageStopsAtFirst", 5, 3, selectPrevPageItem, 0},
                      MoveCase{"NextWithoutSelection", 5, -1, selectNextItem, 0},
                      MoveCase{"PrevWithoutSelection", 5, -1, selectPrevItem, 0},
                      MoveCase{"Next", 5, 2, selectNextItem, 3},
                      MoveCase{"NextAtLast", 5, 4, selectNextItem, 4},
                      MoveCase{"PrevAtFirst", 5, 0, selectPrevItem, 0},
                      MoveCase{"First", 5, 3, selectFirstItem, 0},
                      MoveCase{"Last", 5, 1, selectLastItem, 4},
                      MoveCase{"PageIsTwentyRows", 50, 10, selectNextPageItem, 30},
                      MoveCase{"PageBackIsTwentyRows", 50, 25, selectPrevPageItem, 5},
                      MoveCase{"EmptyTableNext", 0, -1, selectNextItem, -1},
                      MoveCase{"EmptyTableLast", 0, -1, selectLastItem, -1}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(CenterWindows, OnTheParentAndOnTheScreen)
{
    // A parent on a second screen to the right of the first.
    EXPECT_EQ(centeredOrigin(QRect(1920, 100, 800, 600), QSize(200, 100)), QPoint(2220, 350));
    // Negative coordinates occur for a screen left of or above the first: -1280 + (1280 - 400) / 2
    // = -840, and -200 + (1024 - 300) / 2 = 162.
    EXPECT_EQ(centeredOrigin(QRect(-1280, -200, 1280, 1024), QSize(400, 300)), QPoint(-840, 162));

    QWidget parent;
    parent.setGeometry(1000, 300, 400, 300);
    QWidget window;
    window.resize(200, 100);
    // The parent's own position counts: 1000 + (400 - 200) / 2 = 1100 and 300 + (300 - 100) / 2 =
    // 400.
    centerIn(&window, &parent);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(1100, 400));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget alone;
    alone.resize(200, 100);
    // Without a parent, the window is centred on the primary screen's full geometry, not on the
    // area left free by panels.
    centerIn(&alone, nullptr);
    EXPECT_EQ(alone.frameGeometry().topLeft(),
              screen.topLeft() + QPoint((screen.width() - 200) / 2, (screen.height() - 100) / 2));
}

TEST(OnlyIntegerValueFormatter, AcceptsWholeNumbersAndBeepsOtherwise)
{
    int beeps = 0;
    OnlyIntegerValueFormatter::setBeepForTesting([&beeps] { ++beeps; });
    OnlyIntegerValueFormatter formatter;
    struct Case {
        const char* text;
        bool accepted;
    };
    // An empty text is accepted so that the field can be cleared. Leading spaces and a sign are
    // allowed, but a trailing space, a lone minus sign and a lone space are refused.
    for (const Case& c : {Case{"", true}, Case{"-12", true}, Case{"0", true}, Case{"  7", true}, Case{"+3", true},
                          Case{"12a", false}, Case{"1.5", false}, Case{"-", false}, Case{"12 ", false},
                          Case{"abc", false}, Case{" ", false}, Case{"1-2", false}}) {
        SCOPED_TRACE(c.text);
        // The counter runs on through all cases, so each is judged by its difference: none when
        // accepted, exactly one when refused.
        const int before = beeps;
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        const QValidator::State state = formatter.validate(text, pos);
        EXPECT_EQ(state == QValidator::Acceptable, c.accepted);
        EXPECT_EQ(beeps - before, c.accepted ? 0 : 1);
    }

    // Attached to a field, a refused key press leaves the text as it was.
    QLineEdit field;
    // The field does not own its validator. The formatter is declared earlier and so is destroyed
    // after the field.
    field.setValidator(&formatter);
    QTest::keyClicks(&field, QStringLiteral("4x2"));
    EXPECT_EQ(field.text(), QStringLiteral("42"));
    // The beep function holds a reference to the local counter, so it must be taken out before
    // this test returns.
    OnlyIntegerValueFormatter::setBeepForTesting({});
}

TEST(VerticallyCenteredTextFieldCell, TitleSitsOnePointAboveTheCentre)
{
    struct Case {
        QRectF bounds;
        qreal textHeight;
        QRectF expected;
    };
    // The top is half the free height less one: (30 - 14) / 2 - 1 = 7. The bottom edge stays where
    // it was, so the height shrinks by 7 to 23. When the text fills the bounds, the top becomes -1
    // and the height grows by one.
    for (const Case& c : {Case{QRectF(0, 0, 100, 30), 14, QRectF(0, 7, 100, 23)},
                          Case{QRectF(5, 10, 80, 20), 16, QRectF(5, 11, 80, 19)},
                          Case{QRectF(0, 0, 50, 17), 17, QRectF(0, -1, 50, 18)}}) {
        SCOPED_TRACE(c.textHeight);
        EXPECT_EQ(VerticallyCenteredTextFieldCell::titleRectForBounds(c.bounds, c.textHeight), c.expected);
    }
}

} // namespace
