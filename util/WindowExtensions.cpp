/*
 * Centres windows and moves the selection of item views. Each selection command hands
 * moveSelection() a small rule that turns the selected row and the row count into a target row;
 * selectedRow() supplies the start, and selectRow() makes the result both current and selected.
 * The centring functions work on frame rectangles, since move() places a window by its frame.
 */
#include "util/WindowExtensions.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kPageRows = 20;

void selectRow(QAbstractItemView* view, int row)
{
    QAbstractItemModel* model = view->model();
    QItemSelectionModel* selection = view->selectionModel();
    if (!model || !selection)
        return;
    const QModelIndex index = model->index(row, 0, view->rootIndex());
    if (!index.isValid())
        return;
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}

// Applies a move to the view's selection; an empty table is left alone.
template <typename Move>
void moveSelection(QAbstractItemView* view, Move move)
{
    if (!view || !view->model())
        return;
    const int n = view->model()->rowCount(view->rootIndex());
    if (n <= 0)
        return;
    selectRow(view, std::clamp(move(selectedRow(view), n), 0, n - 1));
}

} // namespace

QPoint centeredOrigin(const QRect& outer, const QSize& size)
{
    // A 400 by 300 window in a 1000 by 800 area at (0, 0) goes to (300, 250); a larger window gets
    // an origin outside the area.
    return QPoint(outer.x() + (outer.width() - size.width()) / 2, outer.y() + (outer.height() - size.height()) / 2);
}

void centerIn(QWidget* window, QWidget* parent)
{
    if (!window)
        return;
    // A window cannot be centred on itself, so a parent inside it counts as none.
    if (!parent || parent->window() == window) {
        centerScreen(window);
        return;
    }
    const QRect parentFrame = parent->window()->frameGeometry();
    window->move(centeredOrigin(parentFrame, window->frameGeometry().size()));
}

void centerScreen(QWidget* window)
{
    if (!window)
        return;
    const QRect frame = window->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->move(centeredOrigin(screen->geometry(), frame.size()));
}

int selectedRow(const QAbstractItemView* view)
{
    if (!view || !view->selectionModel())
        return -1;
    const QItemSelectionModel* selection = view->selectionModel();
    const QModelIndex current = selection->currentIndex();
    // The current index can exist without being selected, so it counts only when it is; otherwise
    // the highest selected row is used.
    if (current.isValid() && selection->isSelected(current))
        return current.row();
    int row = -1;
    for (const QModelIndex& index : selection->selectedIndexes())
        row = std::max(row, index.row());
    return row;
}

void selectNextItem(QAbstractItemView* view)
{
    // Without a selection s is -1, so this picks row 0.
    moveSelection(view, [](int s, int n) { return std::min(s + 1, n - 1); });
}

void selectPrevItem(QAbstractItemView* view)
{
    moveSelection(view, [](int s, int) { return std::max(s - 1, 0); });
}

void selectFirstItem(QAbstractItemView* view)
{
    moveSelection(view, [](int, int) { return 0; });
}

void selectLastItem(QAbstractItemView* view)
{
    moveSelection(view, [](int, int n) { return n - 1; });
}

void selectNextPageItem(QAbstractItemView* view)
{
    // With 30 rows, row 5 goes to 25 and row 15 stops at 29.
    moveSelection(view, [](int s, int n) { return std::min(s + kPageRows, n - 1); });
}

void selectPrevPageItem(QAbstractItemView* view)
{
    moveSelection(view, [](int s, int) { return std::max(s - kPageRows, 0); });
}
