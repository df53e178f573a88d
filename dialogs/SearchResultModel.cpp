/*
 * Holds the search results as table rows and shows them in a list that can be selected and
 * dragged. Batches are appended with an insert notice, while replacing and sorting go through a
 * full model reset, so attached views never see the rows change unannounced. Views then pull text,
 * icons, tooltips and alignment per cell through data(). The table turns its selection into sorted
 * row numbers for its callers, and a drag turns the selected cells into a list of paths.
 */
#include "dialogs/SearchResultModel.h"

#include "model/ColorFont.h"
#include "platform/ClipboardFileList.h"
#include "platform/NativeName.h"
#include "util/PathComponents.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <algorithm>
#include <set>

namespace {

constexpr int kIconSide = 22;
// Indexed by the Column enum, so the order must match it. The same words serve as fixed
// identifiers and, once translated, as header titles.
const char* const kIdentifiers[] = {"Icon", "Name", "Location", "Size", "Date"};

// Looks the text up under the "SearchPanel" context, not under this class; without a translation
// the text itself is returned.
QString tableText(const char* text) { return QCoreApplication::translate("SearchPanel", text); }

} // namespace

SearchResultModel::SearchResultModel(std::function<QImage(const QString&)> iconForFile, QObject* parent)
    : QAbstractTableModel(parent)
    , iconForFile_(std::move(iconForFile))
{
}

void SearchResultModel::appendRows(Rows batch)
{
    // An empty batch would announce a range whose last row lies before its first, which
    // beginInsertRows does not allow.
    if (batch.empty())
        return;
    const int first = int(rows_.size());
    // Both ends are inclusive: with 5 rows present and 3 arriving, the new ones are 5 to 7.
    beginInsertRows(QModelIndex(), first, first + int(batch.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    endInsertRows();
}

void SearchResultModel::setRows(Rows rows)
{
    // A reset makes attached views drop their selection and current index, so row numbers taken
    // before it must not be used afterwards.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void SearchResultModel::sortRows(FileData::Comparator comparator, const SortContext& context)
{
    if (!comparator)
        return;
    // Sorts a copy because rows_ may change only between the begin and end notices. Just the
    // shared pointers are copied, not the records.
    Rows sorted = rows_;
    // A negative comparator result puts a before b. Rows that compare equal keep their present
    // order, so sorting by name and then by size leaves equal sizes in name order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const auto& a, const auto& b) { return ((*a).*comparator)(*b, context) < 0; });
    setRows(std::move(sorted));
}

int SearchResultModel::columnOfIdentifier(const QString& identifier)
{
    for (int column = 0; column < ColumnCount; ++column)
        if (identifier == QLatin1String(kIdentifiers[column]))
            return column;
    // The comparison is exact, so "name" is as unknown as any other word.
    return -1;
}

QString SearchResultModel::identifierOfColumn(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kIdentifiers[column]) : QString();
}

// A table has no rows below a cell, hence 0 for any valid parent.
int SearchResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int SearchResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant SearchResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return QVariant();
    const FileData& item = *rows_[size_t(index.row())];
    const QString& path = item.Name();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case NameColumn:
            return platform::displayName(pathtext::lastComponent(path));
        case LocationColumn:
            return platform::displayName(pathtext::parentFolder(path));
        case SizeColumn:
            // Folders show a fixed mark in place of a size.
            return item.Type() == FileDataTypeFolder ? QStringLiteral("<DIR>") : item.getSize();
        case DateColumn:
            return item.getDate();
        default:
            return QVariant();
        }
    case Qt::DecorationRole:
        // A missing callback or a null image leaves the cell empty. Scaling keeps the proportions:
        // 44 x 22 becomes 22 x 11.
        if (index.column() == IconColumn && iconForFile_) {
            // Asked when the row is drawn, never kept in the record.
            const QImage icon = iconForFile_(path);
            if (!icon.isNull())
                return QPixmap::fromImage(icon.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        return QVariant();
    case Qt::ToolTipRole:
        // Both columns give the full path, since each cell shows only one part of it and may
        // shorten that.
        if (index.column() == NameColumn || index.column() == LocationColumn)
            return platform::escapedName(path);
        return QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Screen readers hear the Icon column's title; on screen it is too narrow.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return tableText(kIdentifiers[section]);
    case Qt::ForegroundRole:
        // The title is still returned as text and merely painted transparent.
        return section == IconColumn ? QVariant(QColor(Qt::transparent)) : QVariant();
    case Qt::TextAlignmentRole:
        return section == SizeColumn ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList SearchResultModel::mimeTypes() const
{
    // Asks a throwaway file list for its formats, so the announced types match what mimeData
    // produces. Only the formats are used, and the sample has to be deleted here.
    QMimeData* sample = platform::fileListMimeData(QStringList{QStringLiteral("/")}, false);
    const QStringList types = sample->formats();
    delete sample;
    return types;
}

QMimeData* SearchResultModel::mimeData(const QModelIndexList& indexes) const
{
    // A selected row arrives as one index per column. The set reduces them to one entry per row
    // and sorts them: rows 5 and 2 selected across five columns give ten indexes but two paths,
    // row 2 first.
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.row() < int(rows_.size()))
            rows.insert(index.row());
    QStringList paths;
    for (const int row : rows)
        paths << rows_[size_t(row)]->Name();
    // No rows, no drag.
    return paths.isEmpty() ? nullptr : platform::fileListMimeData(paths, false);
}

// The theme is applied at the end, so appColorFont must be set before a table is created.
SearchResultTable::SearchResultTable(QWidget* parent)
    : QTableView(parent)
{
    // Whole-row selection matters to selectedRowNumbers, because selectedRows() reports only rows
    // selected in every column.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTextElideMode(Qt::ElideMiddle);
    setWordWrap(false);
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    setAccessibleName(tableText("Results"));
    applyTheme();
}

void SearchResultTable::applyTheme()
{
    const ColorFont& theme = *appColorFont;
    // Starts from the current palette and replaces two roles, so the other colours survive and the
    // method can be called again after a theme change.
    QPalette colors = palette();
    colors.setColor(QPalette::Base, theme.backgroundColor());
    colors.setColor(QPalette::Text, theme.textColor());
    setPalette(colors);
    setFont(theme.fontDefault());
    // The hidden vertical header still sets the row height. Rows are at least 20 pixels high: a
    // cell height of 16 gives 20, one of 27 stays 27.
    verticalHeader()->setDefaultSectionSize(int(std::max<qint64>(theme.cellHeight(), 20)));
}

std::vector<int> SearchResultTable::selectedRowNumbers() const
{
    std::vector<int> rows;
    // There is no selection model until the table has been given a model.
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model promises no order, and callers rely on ascending rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SearchResultTable::keyPressEvent(QKeyEvent* event)
{
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    // Clearing the selection leaves the current index in place, which is how a focused but
    // unselected row comes about. Arrows with a modifier, or with something already selected, take
    // the normal path below.
    if (arrow && event->modifiers() == Qt::NoModifier && currentIndex().isValid() && selectionModel()
        && !selectionModel()->hasSelection()) {
        // Selects the whole current row without moving, and the event ends here so that the base
        // class does not step on to the next row.
        selectionModel()->setCurrentIndex(currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
