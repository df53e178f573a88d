/*
 * Shows a bookmark list in a table and changes it on the spot, with no working copy to apply or
 * discard. Adding, removing and dropping follow one order: change the list, reset the model
 * through reloadData, then call changed so that the host can follow. A rename comes back from the
 * name editor through setData, which signals the row instead of resetting. A drag leaves through
 * Table::startDrag and writeRows, and returns through the model's drop methods to validateDrop and
 * acceptDrop.
 */
#include "dialogs/BookmarkPanel.h"

#include "dialogs/BookmarkPanelPayload.h"
#include "model/ColorFont.h"
#include "panes/FileViewController.h"
#include "panes/LocationBarVolumes.h"
#include "platform/NativeName.h"
#include "util/PathComponents.h"
#include "util/WindowExtensions.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QDrag>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// These are the model's column numbers, so ColumnCount must stay last and equal to their count.
enum Column { IconColumn = 0, NameColumn = 1, PathColumn = 2, ColumnCount = 3 };

// The path column has no width of its own: as the last section it stretches over what these two
// leave.
constexpr int kIconColumnWidth = 30;
constexpr int kNameColumnWidth = 180;

} // namespace

// The table's rows are the list itself; nothing is copied.
class BookmarkPanel::Model : public QAbstractTableModel {
public:
    explicit Model(BookmarkPanel* panel) : QAbstractTableModel(panel), panel_(panel) {}

    int rowCount(const QModelIndex& parent) const override
    {
        // A flat table: only the invisible root has rows, and a bookmark has no children.
        return parent.isValid() ? 0 : int(panel_->listBookmarks.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The list is changed before the model is reset, so the view can still ask for a row that
        // is already gone.
        if (!index.isValid() || index.row() >= panel_->listBookmarks.size())
            return {};
        const Bookmark& bookmark = panel_->listBookmarks.at(index.row());
        switch (index.column()) {
        case IconColumn:
            if (role == Qt::DecorationRole)
                return iconForPath(bookmark.Path());
            if (role == Qt::AccessibleTextRole)
                return QString();
            return {};
        case NameColumn:
            if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
                return platform::displayName(bookmark.Name());
            // The editor starts from the stored name, not from its display form, so an unchanged
            // edit does not write the display form back.
            if (role == Qt::EditRole)
                return bookmark.Name();
            return {};
        case PathColumn:
            if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
                return platform::displayName(bookmark.Path());
            if (role == Qt::ToolTipRole)
                return platform::escapedName(bookmark.Path());
            return {};
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // An invalid index has column -1, so the column test refuses it as well.
        if (role != Qt::EditRole || index.column() != NameColumn || index.row() >= panel_->listBookmarks.size())
            return false;
        // Whatever was typed, an empty name too.
        panel_->listBookmarks[index.row()].setName(value.toString());
        // The row count is unchanged, so announcing the row is enough; a reset here would lose the
        // selection.
        Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColumnCount - 1));
        panel_->changed();
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        switch (section) {
        case NameColumn:
            return BookmarkPanel::tr("Name");
        case PathColumn:
            return BookmarkPanel::tr("Path");
        default:
            return QString();
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The invalid index stands for the space around the rows. Only it takes drops, as the rows
        // below get no drop flag, and so the view offers gaps and not rows as targets.
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
        if (index.column() == NameColumn)
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    QStringList mimeTypes() const override { return {bookmarkdrag::mimeType()}; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        // The view passes one index per selected cell, so a row can occur several times;
        // encodeRows removes the repeats.
        QList<int> rows;
        for (const QModelIndex& index : indexes)
            rows.append(index.row());
        return panel_->writeRows(rows);
    }

    // Between rows only: a drop on a row has a valid parent.
    static int gapOf(int row, const QModelIndex& parent, int count)
    {
        // -1 lies outside the gaps, so validateDrop refuses it. Without a parent, row -1 means the
        // empty area below the rows: in a list of 5 it becomes gap 5, after the last bookmark,
        // while row 2 stays gap 2.
        if (parent.isValid())
            return -1;
        return row < 0 ? count : row;
    }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) const override
    {
        return panel_->validateDrop(data, gapOf(row, parent, rowCount({})));
    }
    bool dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) override
    {
        return panel_->acceptDrop(data, gapOf(row, parent, rowCount({})));
    }

    void reload()
    {
        // The list already has its new content here; the empty reset only makes the view forget
        // its old indexes and read the rows again.
        beginResetModel();
        endResetModel();
    }

private:
    BookmarkPanel* panel_;
};

// Edits start with the whole name selected; the editor is remembered so that
// closing the window can abandon it.
class BookmarkPanel::NameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The method is const, hence the mutable member. The QPointer turns null when the view
        // deletes the editor, so nothing stale is left after a normal end of the edit.
        editor_ = editor;
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
    }

    // Closes the open editor without taking its text.
    void abandonEdit()
    {
        // closeEditor without commitData before it means that setData is not called and the stored
        // name stays.
        if (QWidget* editor = editor_)
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        editor_ = nullptr;
    }

private:
    mutable QPointer<QWidget> editor_;
};

// Drags start and land only here: a drop from anywhere else is refused.
class BookmarkPanel::Table : public QTableView {
public:
    explicit Table(BookmarkPanel* panel) : QTableView(panel), panel_(panel) {}

protected:
    // The edit key renames the selected bookmark, whichever column has the
    // cursor; Return opens it. The Return that ends a name edit comes here
    // from the editor and stops here: it only ends the edit.
    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter on the numeric pad arrives with KeypadModifier, so it has to count as plain too.
        const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (plain && enter) {
            if (state() != EditingState)
                panel_->cmdGo();
            event->accept();
            return;
        }
        if (plain && event->key() == Qt::Key_F2 && state() != EditingState) {
            panel_->cmdEdit();
            return;
        }
        QTableView::keyPressEvent(event);
    }
    // Replaces the view's own drag, which treats a completed move as rows to be taken away at the
    // source. The drag carries the selected bookmark, and QDrag takes ownership of the payload.
    void startDrag(Qt::DropActions) override
    {
        const std::optional<int> row = panel_->selectedBookmark();
        if (!row)
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(panel_->writeRows({*row}));
        // The drop has reordered the list itself; nothing is removed here.
        drag->exec(Qt::MoveAction, Qt::MoveAction);
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (fromThisTable(event))
            QTableView::dragEnterEvent(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (fromThisTable(event))
            QTableView::dragMoveEvent(event);
    }
    void dropEvent(QDropEvent* event) override
    {
        if (fromThisTable(event))
            QTableView::dropEvent(event);
    }

private:
    bool fromThisTable(QDropEvent* event)
    {
        // The source is null for a drag from another program and a different widget for one from
        // elsewhere in this one; both end in ignore().
        if (event->source() == this)
            return true;
        event->ignore();
        return false;
    }

    BookmarkPanel* panel_;
};

// The list is held by reference and must outlive the panel. Model, delegate and table are children
// of the panel and are deleted with it.
BookmarkPanel::BookmarkPanel(QList<Bookmark>& bookmarks, BookmarkPanelHost host, QWidget* mainWindow)
    : QDialog(mainWindow), listBookmarks(bookmarks), host_(std::move(host)), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("BookmarkPanel"));
    setWindowTitle(tr("Edit Bookmarks"));
    setModal(false);

    model_ = new Model(this);
    nameDelegate_ = new NameDelegate(this);
    tableView_ = new Table(this);
    tableView_->setObjectName(QStringLiteral("tableView"));
    tableView_->setAccessibleName(tr("Bookmarks"));
    tableView_->setModel(model_);
    tableView_->setItemDelegateForColumn(NameColumn, nameDelegate_);
    tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no triggers an edit begins only through cmdEdit, which leaves the double click and
    // Return free to open a bookmark.
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_->setDragEnabled(true);
    tableView_->setAcceptDrops(true);
    tableView_->setDropIndicatorShown(true);
    // Drops go between rows instead of over them, since acceptDrop expects a gap.
    tableView_->setDragDropOverwriteMode(false);
    tableView_->setDragDropMode(QAbstractItemView::DragDrop);
    tableView_->setDefaultDropAction(Qt::MoveAction);
    tableView_->verticalHeader()->hide();
    tableView_->setShowGrid(false);
    tableView_->setColumnWidth(IconColumn, kIconColumnWidth);
    tableView_->setColumnWidth(NameColumn, kNameColumnWidth);
    tableView_->horizontalHeader()->setStretchLastSection(true);
    connect(tableView_, &QTableView::doubleClicked, this, &BookmarkPanel::doubleClickInTable);
    // setModel gives the table a new selection model, so this connection has to come after it.
    connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BookmarkPanel::updateButtons);
    // A reset clears the selection without emitting selectionChanged; without this connection the
    // buttons would stay enabled after a removal.
    connect(model_, &QAbstractItemModel::modelReset, this, &BookmarkPanel::updateButtons);

    const auto button = [this](const QString& title, const char* name) {
        auto* b = new QPushButton(title, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(title);
        // Push buttons in a dialog are auto-default unless told otherwise, and Return could then
        // press one of them instead of opening a bookmark.
        b->setAutoDefault(false);
        return b;
    };
    buttonAdd = button(tr("Add..."), "buttonAdd");
    buttonRemove = button(tr("Remove"), "buttonRemove");
    buttonEdit = button(tr("Edit"), "buttonEdit");
    buttonGo = button(tr("Go"), "buttonGo");
    connect(buttonAdd, &QPushButton::clicked, this, &BookmarkPanel::cmdAdd);
    connect(buttonRemove, &QPushButton::clicked, this, &BookmarkPanel::cmdRemove);
    connect(buttonEdit, &QPushButton::clicked, this, &BookmarkPanel::cmdEdit);
    connect(buttonGo, &QPushButton::clicked, this, &BookmarkPanel::cmdGo);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(buttonAdd);
    buttons->addWidget(buttonRemove);
    buttons->addWidget(buttonEdit);
    buttons->addStretch(1);
    buttons->addWidget(buttonGo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tableView_);
    layout->addLayout(buttons);
    resize(560, 360);

    takeTheme();
    // Nothing is selected yet, so Remove, Edit and Go start disabled. The buttons must exist by
    // now.
    updateButtons();
}

BookmarkPanel::~BookmarkPanel() = default;

// Runs at construction and at each showWindow, so a theme changed while the panel is open appears
// at its next showing.
void BookmarkPanel::takeTheme()
{
    const ColorFont& theme = *appColorFont;
    QPalette colors = tableView_->palette();
    colors.setColor(QPalette::Base, theme.backgroundColor());
    colors.setColor(QPalette::Text, theme.textColor());
    tableView_->setPalette(colors);
    tableView_->setFont(theme.fontDefault());
    // The hidden vertical header still sets the row height. A cell height of 18 is used as it is;
    // 0 or less becomes 1, so that rows never vanish.
    tableView_->verticalHeader()->setDefaultSectionSize(int(std::max<qint64>(theme.cellHeight(), 1)));
}

// A selection that is still there is kept; the first row is taken only when there is none.
void BookmarkPanel::showWindow()
{
    takeTheme();
    centerIn(this, mainWindow_);
    show();
    raise();
    activateWindow();
    // The keys work at once: Return opens the first bookmark, the arrows move.
    if (!selectedBookmark() && !listBookmarks.isEmpty())
        tableView_->selectRow(0);
    tableView_->setFocus(Qt::OtherFocusReason);
}

// To be called after the list has changed. The selection is lost, so the buttons that need one are
// disabled until a row is chosen again.
void BookmarkPanel::reloadData()
{
    model_->reload();
}

std::optional<int> BookmarkPanel::selectedBookmark() const
{
    // The row is compared with the list as it is now, because the list may shrink elsewhere before
    // reloadData: with row 4 selected and 4 bookmarks left, the answer is none.
    const QModelIndexList rows = tableView_->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.first().row() >= listBookmarks.size())
        return std::nullopt;
    return rows.first().row();
}

bool BookmarkPanel::validateUserInterfaceItem(const QString& action) const
{
    if (action == QLatin1String("cmdAdd:"))
        return true;
    // Any other action name, even an unknown one, is treated as needing a selection.
    return selectedBookmark().has_value();
}

void BookmarkPanel::updateButtons()
{
    buttonRemove->setEnabled(validateUserInterfaceItem(QStringLiteral("cmdRemove:")));
    buttonEdit->setEnabled(validateUserInterfaceItem(QStringLiteral("cmdEdit:")));
    buttonGo->setEnabled(validateUserInterfaceItem(QStringLiteral("cmdGo:")));
}

void BookmarkPanel::changed()
{
    // Call this after the list has its new content. An empty std::function would throw when
    // called, so a host may leave it out.
    if (host_.refreshVolumes)
        host_.refreshVolumes();
}

// Cancelling leaves the list untouched and the host uninformed. A new bookmark goes to the end and
// is not selected, as the reload clears the selection.
void BookmarkPanel::cmdAdd()
{
    QFileDialog chooser(this, tr("Add Bookmark"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    chooser.setFileMode(QFileDialog::Directory);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QString folder = chooser.selectedFiles().first();
    if (folder.isEmpty())
        return;
    // The same folder may be added more than once.
    listBookmarks.append(Bookmark(pathtext::lastComponent(folder), folder));
    reloadData();
    changed();
}

// Removes without asking. No row is selected afterwards, so a second call does nothing until the
// user picks another.
void BookmarkPanel::cmdRemove()
{
    const std::optional<int> row = selectedBookmark();
    if (!row)
        return;
    listBookmarks.removeAt(*row);
    reloadData();
    changed();
}

void BookmarkPanel::cmdEdit()
{
    const std::optional<int> row = selectedBookmark();
    if (!row)
        return;
    // The index is built for the name column, the only editable one, wherever the cursor is.
    // edit() just opens the editor; the new name arrives later through setData.
    const QModelIndex name = model_->index(*row, NameColumn);
    tableView_->setCurrentIndex(name);
    tableView_->edit(name);
}

void BookmarkPanel::cmdGo()
{
    const std::optional<int> row = selectedBookmark();
    if (!row)
        return;
    // A copy of the path, which stays valid even if chDir leads to a change of the list.
    const QString path = listBookmarks.at(*row).Path();
    // With no host function or no active view nothing is opened, but the panel still closes.
    if (FileViewController* view = host_.fileViewController ? host_.fileViewController() : nullptr)
        view->chDir(path);
    close();
}

void BookmarkPanel::doubleClickInTable(const QModelIndex& index)
{
    // A click in any column counts. cmdGo goes by the selection, not by this index.
    if (index.isValid())
        cmdGo();
}

void BookmarkPanel::windowWillClose()
{
    nameDelegate_->abandonEdit();
}

void BookmarkPanel::closeEvent(QCloseEvent* event)
{
    // This must come before the dialog hides: an item delegate commits its text when the editor
    // loses focus, and the unfinished name would be stored.
    windowWillClose();
    QDialog::closeEvent(event);
}

// Escape arrives here through reject() without a close event. Closing a visible dialog passes
// through both methods, and the second abandonEdit finds no editor.
void BookmarkPanel::done(int result)
{
    windowWillClose();
    QDialog::done(result);
}

// The caller owns the result; startDrag hands it to QDrag, and the model's mimeData to the view.
QMimeData* BookmarkPanel::writeRows(const QList<int>& rows) const
{
    auto* data = new QMimeData;
    data->setData(bookmarkdrag::mimeType(), bookmarkdrag::encodeRows(rows));
    return data;
}

bool BookmarkPanel::validateDrop(const QMimeData* data, int row) const
{
    // A row equal to the size is allowed: 3 bookmarks have the gaps 0 to 3. Nothing is changed
    // here, so the view may ask repeatedly while the drag moves.
    if (!data || row < 0 || row > listBookmarks.size() || !data->hasFormat(bookmarkdrag::mimeType()))
        return false;
    const std::optional<qint64> index = bookmarkdrag::firstIndex(data->data(bookmarkdrag::mimeType()));
    return index && *index < listBookmarks.size();
}

bool BookmarkPanel::acceptDrop(const QMimeData* data, int row)
{
    if (!validateDrop(data, row))
        return false;
    // validateDrop has shown that the index exists and lies within the list, so it can be
    // dereferenced and used as a row.
    const int from = int(*bookmarkdrag::firstIndex(data->data(bookmarkdrag::mimeType())));
    // Into the gap before row: a bookmark from above ends just before it.
    const int to = from >= row ? row : row - 1;
    // Moving row 1 to gap 4 gives 3, because taking it out shifts the later rows up; row 3 to gap
    // 1 gives 1. For row 2 the gaps 2 and 3 both give 2, and the list stays as it is.
    if (from != to)
        listBookmarks.move(from, to);
    // Reload and host call also follow a drop that moved nothing, and it still counts as accepted.
    reloadData();
    changed();
    return true;
}
