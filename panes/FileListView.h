#pragma once
// The list of a file view in list mode: a table of the view's rows, six
// columns, drawn in the theme's colours and fonts (ColorFont).
//
// The list paints each row whole: the even or alternate background, the
// translucent fill of a marked row, the cursor (filled or framed while the
// list has the focus, dashed or absent without it), then every cell through
// CustomCell. The cursor is the table's selection, kept in the selection
// model its file view owns, so the file view moves it without a widget.
//
// Keys go to the file view first; the table handles a key itself only when
// the file view leaves it. Home and End move between rows, not columns, and
// the table's own type-ahead is off (the file view has its own).
//
// The columns' order and widths are shared by every list of the process and
// kept in the user-defaults file under "FileListViewSave".
#include "panes/ViewMouse.h"
#include "platform/ColumnLayoutStore.h"

#include <QPoint>
#include <QTableView>
#include <optional>
#include <utility>

class FileListModel;
class QItemSelectionModel;
class QKeyEvent;
class QTimer;

// What the list asks of the file view it shows.
class FileListHandler {
public:
    virtual ~FileListHandler() = default;
    // A key goes here first; YES means it was not used and the list handles
    // it itself.
    virtual bool keyDownHandler(QKeyEvent* event) = 0;
    virtual bool keyUpHandler(QKeyEvent* event) = 0;
    // Text an input method committed, read like the characters of a key.
    virtual void textInputHandler(const QString& text) { (void)text; }
    // A click on a column header (logical column index).
    virtual void tableViewDidClickTableColumn(int column) = 0;
    // The list scrolled to a new position.
    virtual void onScroll() = 0;
    virtual void doubleClickInTable() = 0;
    // The list lost the keyboard focus.
    virtual void listResignedFirstResponder() = 0;
    // The standard Select All reached the list.
    virtual void listSelectAll() = 0;
    // The height of every row.
    virtual qint64 tableViewHeightOfRow(qint64 row) = 0;
};

class FileListView : public QTableView {
    Q_OBJECT
public:
    // The list over a file view's model and cursor; the handler must outlive
    // the list (the file view deletes its list when it goes).
    FileListView(FileListModel* model, QItemSelectionModel* selection, FileListHandler* handler,
                 QWidget* parent = nullptr);
    ~FileListView() override;

    FileListHandler* handler() const { return handler_; }

    // Takes the theme's background colour and row height again.
    void applyTheme();
    // The header's indicator on one column (logical index), or on none (-1).
    void showSortIndicator(int column, bool ascending);
    // The list is its window's focused widget, whether or not the window is
    // active.
    bool isFirstResponder() const;

    // The rows the visible area covers, partly or wholly: [first, end).
    std::pair<qint64, qint64> visibleRows() const;
    // Scrolls as little as needed for the row to be wholly visible; never
    // sideways.
    void scrollRowToVisible(qint64 row);
    // Fits the columns into the visible width after a resize: the
    // difference is shared evenly among the columns that can be resized (all
    // but Icon).
    void sizeToFit();

    // The layout saved under the autosave name; the in-process copy first.
    static std::optional<platform::ColumnLayout> savedColumnLayout();
    // Writes a pending layout change now.
    void flushColumnLayout();
    // Test seam: forget the in-process copy, so the next list reads the file.
    static void forgetSharedColumnLayout();
    // The widest a column may be made from a stored width: the widest
    // screen's width (a stored width beyond it, from a damaged or foreign
    // file, would push the other columns out of reach).
    static int maxColumnWidth();

    // The row under the last double-click, -1 when it hit no row.
    qint64 clickedRow() const { return clickedRow_; }

    // The clicks, the band, the drag out, the drops and the context menu
    // (ViewMouse.h); they reach the file view once it is set as the handler.
    ViewMouse& mouse() { return mouse_; }
    const ViewMouse& mouse() const { return mouse_; }
    // Where a rubber band started, (-1, -1) when none.
    QPointF shapeStartPoint() const { return mouse_.shapeStartPoint(); }

public Q_SLOTS:
    void selectAll() override;

protected:
    bool event(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyboardSearch(const QString& search) override;

private:
    void paintRow(QPainter& painter, int row, const QRect& rowRect);
    void restoreColumnLayout();
    void columnLayoutChanged();
    platform::ColumnLayout currentColumnLayout() const;

    FileListModel* model_;
    FileListHandler* handler_;
    QTimer* fitTimer_;
    bool shownOnce_ = false;
    // No layout was saved when the list was made: it fits its columns when
    // first shown, and once more should a scroll bar then narrow it, until
    // the user or a resize of the list takes over.
    bool firstFit_ = false;
    bool fitting_ = false;
    QTimer* saveTimer_;
    bool applyingLayout_ = false;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    QPoint rcClipView_; // the scroll position last reported
    qint64 clickedRow_ = -1;
    ViewMouse mouse_;
};
