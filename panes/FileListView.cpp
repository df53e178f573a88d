#include "panes/FileListView.h"

#include "model/AppPaths.h"
#include "model/ColorFont.h"
#include "panes/CustomCell.h"
#include "panes/FileListModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

const QString kAutosaveName = QStringLiteral("FileListViewSave");
constexpr int kDefaultWidths[filelist::ColumnCount] = {26, 240, 50, 80, 120, 140};
constexpr int kMinColumnWidth = 16;
// A resize of a list already shown settles this long before the columns are
// fitted, so dragging a window edge does not refit at every step.
constexpr int kFitDelayMs = 200;
// Column drags and resizes reach the file once they have settled.
constexpr int kSaveDelayMs = 500;

std::optional<platform::ColumnLayout>& sharedLayout()
{
    static std::optional<platform::ColumnLayout> layout;
    return layout;
}

platform::ColumnLayoutStore layoutStore()
{
    return platform::ColumnLayoutStore(userDefaultsFilePath(), kAutosaveName, filelist::columnIdentifiers());
}

QPainterPath rowShape(const QRect& rowRect)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rowRect).adjusted(2, 1, -2, -1), 3, 3);
    return path;
}

} // namespace

FileListView::FileListView(FileListModel* model, QItemSelectionModel* selection, FileListHandler* handler,
                           QWidget* parent)
    : QTableView(parent)
    , model_(model)
    , handler_(handler)
    , fitTimer_(new QTimer(this))
    , saveTimer_(new QTimer(this))
    , mouse_(this, ViewMouse::Kind::List)
{
    setModel(model);
    // The cursor lives in the file view's selection model, so it survives
    // without this widget; the one setModel made is dropped.
    QItemSelectionModel* own = selectionModel();
    setSelectionModel(selection);
    if (own != selection)
        own->deleteLater();

    setItemDelegate(new CustomCell(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    // Hangul and other composed text reaches the type-ahead.
    setAttribute(Qt::WA_InputMethodEnabled);
    setAlternatingRowColors(false);
    setAccessibleName(QCoreApplication::translate("FileListView", "File List"));
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);

    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(kMinColumnWidth);
    for (int column = 0; column < filelist::ColumnCount; ++column)
        header->resizeSection(column, kDefaultWidths[column]);
    header->setSectionResizeMode(filelist::IconColumn, QHeaderView::Fixed);
    firstFit_ = !savedColumnLayout();
    restoreColumnLayout();

    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        handler_->tableViewDidClickTableColumn(column);
        // The header moves its indicator on every click; only a sort moves it.
        horizontalHeader()->setSortIndicator(sortColumn_, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    connect(header, &QHeaderView::sectionResized, this, &FileListView::columnLayoutChanged);
    connect(header, &QHeaderView::sectionMoved, this, &FileListView::columnLayoutChanged);

    fitTimer_->setSingleShot(true);
    fitTimer_->setInterval(kFitDelayMs);
    connect(fitTimer_, &QTimer::timeout, this, &FileListView::sizeToFit);
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(kSaveDelayMs);
    connect(saveTimer_, &QTimer::timeout, this, &FileListView::flushColumnLayout);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &FileListView::flushColumnLayout);

    applyTheme();
}

FileListView::~FileListView()
{
    flushColumnLayout();
}

void FileListView::applyTheme()
{
    const ColorFont& theme = *appColorFont;
    QPalette colors = palette();
    colors.setColor(QPalette::Base, theme.backgroundColor());
    setPalette(colors);
    const int height = int(std::max<qint64>(handler_->tableViewHeightOfRow(0), 1));
    verticalHeader()->setDefaultSectionSize(height);
    viewport()->update();
}

void FileListView::showSortIndicator(int column, bool ascending)
{
    sortColumn_ = column;
    sortAscending_ = ascending;
    horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

bool FileListView::isFirstResponder() const
{
    const QWidget* top = window();
    return top && top->focusWidget() == this;
}

// --- Painting -------------------------------------------------------------------

void FileListView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    painter.fillRect(dirty, appColorFont->backgroundColor());
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    int first = rowAt(dirty.top());
    if (first < 0) {
        if (dirty.top() >= rowViewportPosition(rows - 1) + rowHeight(rows - 1))
            return;
        first = 0;
    }
    int last = rowAt(dirty.bottom());
    if (last < 0)
        last = rows - 1;
    const int left = -horizontalOffset();
    const int width = std::max(horizontalHeader()->length(), viewport()->width() + horizontalOffset());
    painter.setRenderHint(QPainter::Antialiasing);
    for (int row = first; row <= last; ++row)
        paintRow(painter, row, QRect(left, rowViewportPosition(row), width, rowHeight(row)));
}

void FileListView::paintRow(QPainter& painter, int row, const QRect& rowRect)
{
    const ColorFont& theme = *appColorFont;
    const FileData* item = model_->objectValue(row, -1);
    if (!item)
        return;
    painter.fillRect(rowRect, row % 2 == 0 ? theme.backgroundColor() : theme.backgroundColorAlternated());

    const bool selected = selectionModel() && selectionModel()->isRowSelected(row, QModelIndex());
    const bool focused = isFirstResponder();
    if (item->Marked() || selected) {
        const QPainterPath shape = rowShape(rowRect);
        if (item->Marked()) {
            QColor fill = theme.textColorMarked();
            fill.setAlphaF(0.25f);
            painter.fillPath(shape, fill);
        }
        if (selected) {
            if (focused && theme.bFillCursor()) {
                painter.fillPath(shape, theme.cursorColor());
            } else if (focused) {
                painter.strokePath(shape, QPen(theme.cursorColor(), 2));
            } else if (theme.bCursorInactive()) {
                QPen pen(theme.cursorColor(), 1);
                pen.setDashPattern({5, 2});
                pen.setDashOffset(0);
                painter.strokePath(shape, pen);
            }
        }
    }

    // Every cell of the row is drawn, also those outside the dirty area: the
    // name's text may run on into a neighbour that is being redrawn.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (selected)
        option.state |= QStyle::State_Selected;
    if (focused)
        option.state |= QStyle::State_HasFocus;
    const QHeaderView* header = horizontalHeader();
    QAbstractItemDelegate* cell = itemDelegate();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        option.rect = QRect(columnViewportPosition(column), rowRect.y(), columnWidth(column), rowRect.height());
        cell->paint(&painter, option, model_->index(row, column));
    }
}

// --- Keys, focus, mouse -----------------------------------------------------------

bool FileListView::event(QEvent* event)
{
    // Tab and Shift+Tab would move the focus along the window's focus chain
    // before any key handler saw them; the file view sends them to the other
    // pane instead.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QTableView::event(event);
}

void FileListView::inputMethodEvent(QInputMethodEvent* event)
{
    // Text composed with an input method (Hangul, kana, ...) arrives here
    // instead of as keys; the committed part goes to the type-ahead.
    if (!event->commitString().isEmpty())
        handler_->textInputHandler(event->commitString());
    event->accept();
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    if (!handler_->keyDownHandler(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FileListView::keyReleaseEvent(QKeyEvent* event)
{
    if (!handler_->keyUpHandler(event)) {
        event->accept();
        return;
    }
    QTableView::keyReleaseEvent(event);
}

void FileListView::selectAll()
{
    handler_->listSelectAll();
}

void FileListView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void FileListView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    handler_->listResignedFirstResponder();
    // The cursor takes its look without the focus.
    viewport()->update();
}

// Without a file view to ask (a bare list), the table's own clicks apply.
void FileListView::mousePressEvent(QMouseEvent* event)
{
    if (!mouse_.handler())
        QTableView::mousePressEvent(event);
    else
        mouse_.press(event);
}

void FileListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!mouse_.handler())
        QTableView::mouseMoveEvent(event);
    else
        mouse_.move(event);
}

void FileListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mouse_.handler())
        QTableView::mouseReleaseEvent(event);
    else
        mouse_.release(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!mouse_.handler())
        QTableView::mouseDoubleClickEvent(event);
    else if (!mouse_.doubleClick(event))
        return;
    const QModelIndex hit = indexAt(event->position().toPoint());
    clickedRow_ = hit.isValid() ? hit.row() : -1;
    handler_->doubleClickInTable();
}

void FileListView::contextMenuEvent(QContextMenuEvent* event)
{
    mouse_.contextMenu(event);
}

void FileListView::dragEnterEvent(QDragEnterEvent* event)
{
    mouse_.dragEnter(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event)
{
    mouse_.dragMove(event);
}

void FileListView::dragLeaveEvent(QDragLeaveEvent*)
{
    mouse_.dragLeave();
}

void FileListView::dropEvent(QDropEvent* event)
{
    mouse_.drop(event);
}

QModelIndex FileListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const int rows = model_->rowCount();
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : filelist::NameColumn;
    switch (cursorAction) {
    case MoveHome:
        return rows > 0 ? model_->index(0, column) : QModelIndex();
    case MoveEnd:
        return rows > 0 ? model_->index(rows - 1, column) : QModelIndex();
    case MoveLeft:
    case MoveRight:
    case MoveNext:
    case MovePrevious:
        // A row is the unit of the list: no key walks along its cells.
        return current;
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

void FileListView::keyboardSearch(const QString&) {}

// --- Scrolling and fitting ------------------------------------------------------------

std::pair<qint64, qint64> FileListView::visibleRows() const
{
    const int rows = model_->rowCount();
    if (rows == 0)
        return {0, 0};
    const int height = viewport()->height();
    int first = rowAt(0);
    if (first < 0)
        return {0, 0};
    int last = rowAt(std::max(height - 1, 0));
    if (last < 0)
        last = rows - 1;
    return {first, qint64(last) + 1};
}

void FileListView::scrollRowToVisible(qint64 row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    QScrollBar* bar = verticalScrollBar();
    const int top = rowViewportPosition(int(row)) + bar->value();
    const int bottom = top + rowHeight(int(row));
    const int height = viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + height)
        bar->setValue(bottom - height);
}

void FileListView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    const QPoint origin(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (origin != rcClipView_) {
        rcClipView_ = origin;
        handler_->onScroll();
    }
}

void FileListView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Only a resize of a list already shown: the first layout keeps the
    // saved widths.
    if (isVisible() && event->oldSize().width() > 0 && event->oldSize().width() != event->size().width()) {
        firstFit_ = false;
        fitTimer_->start();
    }
}

void FileListView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // Without a layout the user saved, the built-in widths would overrun a
    // narrow pane and open with a horizontal scroll bar: fit them once, now
    // that the list has its size, so its first paint has them.
    if (!shownOnce_) {
        shownOnce_ = true;
        if (firstFit_)
            sizeToFit();
    }
}

bool FileListView::viewportEvent(QEvent* event)
{
    // The scroll bars come and go after the rows are counted, in a later
    // turn of the event loop: the first fit follows the visible width until
    // something else sets the columns.
    if (event->type() == QEvent::Resize && firstFit_ && shownOnce_) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->oldSize().width() != resize->size().width()) {
            firstFit_ = false;
            sizeToFit();
        }
    }
    return QTableView::viewportEvent(event);
}

void FileListView::sizeToFit()
{
    fitting_ = true;
    QHeaderView* header = horizontalHeader();
    int difference = viewport()->width() - header->length();
    QList<int> resizable;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column != filelist::IconColumn && !header->isSectionHidden(column))
            resizable.append(column);
    }
    // Shares out the difference evenly, the remainder to the last columns; a
    // column held at its minimum passes what it cannot give up to the others.
    while (difference != 0 && !resizable.isEmpty()) {
        QList<int> next;
        for (qsizetype i = 0; i < resizable.size(); ++i) {
            const int column = resizable.at(i);
            const int share = difference / int(resizable.size() - i);
            const int size = header->sectionSize(column);
            const int wanted = std::max(size + share, kMinColumnWidth);
            header->resizeSection(column, wanted);
            difference -= wanted - size;
            if (wanted > kMinColumnWidth)
                next.append(column);
        }
        resizable = next;
    }
    fitting_ = false;
}

// --- Column layout ------------------------------------------------------------------

platform::ColumnLayout FileListView::currentColumnLayout() const
{
    platform::ColumnLayout layout;
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        layout.columns.append({filelist::columnIdentifiers().at(column), header->sectionSize(column)});
    }
    return layout;
}

std::optional<platform::ColumnLayout> FileListView::savedColumnLayout()
{
    if (!sharedLayout())
        sharedLayout() = layoutStore().load();
    return sharedLayout();
}

void FileListView::forgetSharedColumnLayout()
{
    sharedLayout().reset();
}

int FileListView::maxColumnWidth()
{
    int widest = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        widest = std::max(widest, screen->geometry().width());
    // Without a screen (no display yet) a generous bound still stops a
    // width of millions.
    return std::max(widest > 0 ? widest : 8192, kMinColumnWidth);
}

void FileListView::restoreColumnLayout()
{
    const std::optional<platform::ColumnLayout> layout = savedColumnLayout();
    if (!layout)
        return;
    applyingLayout_ = true;
    QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < layout->columns.size(); ++visual) {
        const platform::ColumnLayout::Column& saved = layout->columns.at(visual);
        const int column = filelist::columnIndex(saved.identifier);
        header->moveSection(header->visualIndex(column), visual);
        header->resizeSection(column, std::clamp(saved.width, kMinColumnWidth, maxColumnWidth()));
    }
    applyingLayout_ = false;
}

void FileListView::columnLayoutChanged()
{
    if (applyingLayout_)
        return;
    // The user's own widths or order are not fitted again.
    if (!fitting_)
        firstFit_ = false;
    sharedLayout() = currentColumnLayout();
    saveTimer_->start();
}

void FileListView::flushColumnLayout()
{
    if (!saveTimer_->isActive())
        return;
    saveTimer_->stop();
    if (sharedLayout())
        layoutStore().save(*sharedLayout());
}
