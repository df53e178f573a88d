#pragma once
// The columns of the file list and the orders of its rows.
//
// The list has six columns, always in this logical order: "Icon", "Name",
// "Ext", "Size", "Date", "Kind" (indexes 0 to 5). Every column but Icon
// sorts, in either direction. A sort tag names a column and a direction in
// one number, 2 x (column index - 1) plus 1 for descending, so 0 is Name
// ascending and 9 Kind descending; the sort menus carry these tags.
//
// sortRows orders the rows as FileData's comparators do, but reads every
// key once before it starts: the folder-size worker may store a new Size
// while the list is being sorted, and a comparator that saw two different
// sizes of one row could break the sort's order.
#include "model/FileData.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace filelist {

using FileRows = std::vector<std::shared_ptr<FileData>>;

enum ColumnIndex : int {
    IconColumn = 0,
    NameColumn = 1,
    ExtColumn = 2,
    SizeColumn = 3,
    DateColumn = 4,
    KindColumn = 5,
    ColumnCount = 6,
};

// "Icon", "Name", "Ext", "Size", "Date", "Kind".
const QStringList& columnIdentifiers();
// The index of an identifier (exact), -1 for anything else.
int columnIndex(const QString& identifier);
// Name to Kind; Icon never sorts.
inline bool isSortColumn(int column)
{
    return column >= NameColumn && column <= KindColumn;
}

// The tag of a sort column and direction; -1 when the column does not sort.
int sortTag(int column, bool ascending);
// The column and direction of a tag from 0 to 9; false for any other tag.
bool columnOfSortTag(qint64 tag, int& column, bool& ascending);

// The comparator's selector, "comparisonBy<identifier>:" ascending and
// "comparisonBy<identifier>2:" descending.
QString comparatorSelector(const QString& identifier, bool ascending);

// Orders the rows in place by a sort column: the ".." row, volumes, folders,
// then files and packages; with just-added-first on, the items added in the
// last hour first within each group; then the column's key in the given
// direction, ties by name ascending. Equal rows keep their order. A column
// that does not sort leaves the rows as they are.
void sortRows(FileRows& rows, int column, bool ascending, const SortContext& context);

} // namespace filelist
