#pragma once
// Small window and table helpers: centring a window on another or on its
// screen, and moving a table's single selection by keys.
#include <QPoint>
#include <QRect>
#include <QSize>

class QAbstractItemView;
class QWidget;

// Moves window so that the centres of the two frames coincide: origin =
// parent origin + (parent size - window size) / 2 in each axis. With no parent
// (or a parent that is the window itself), centerScreen.
void centerIn(QWidget* window, QWidget* parent);
// The same against the frame of the screen that holds the window's centre; a
// window on no screen is centred on the screen Qt assigned it (the primary
// screen unless told otherwise).
void centerScreen(QWidget* window);
// The origin that centres a frame of the given size in outer.
QPoint centeredOrigin(const QRect& outer, const QSize& size);

// Each makes one row the view's only selection (and current row) and scrolls
// it into view; with s the selected row (-1 when none) and n the row count:
// next min(s + 1, n - 1), previous max(s - 1, 0), first 0, last n - 1, next
// page min(s + 20, n - 1), previous page max(s - 20, 0). An empty table keeps
// its empty selection.
void selectNextItem(QAbstractItemView* view);
void selectPrevItem(QAbstractItemView* view);
void selectFirstItem(QAbstractItemView* view);
void selectLastItem(QAbstractItemView* view);
void selectNextPageItem(QAbstractItemView* view);
void selectPrevPageItem(QAbstractItemView* view);

// The row s above: the current row when it is selected, else the last
// selected row, else -1.
int selectedRow(const QAbstractItemView* view);
