/*
 * Serves the file list to Qt's views as a read-only table over a row vector it points to but does
 * not own. A request for a cell goes through data, which checks the index against both the
 * announced count and the vector's present size, then hands the record to the static helpers for
 * text, colour, alignment and tool tip. After the vector changes, its owner has to call reloadAll
 * or reloadRows, since nothing here watches it. Text and colours come from the global
 * appColorFont, which must be set before cells are asked for.
 */
#include "panes/FileListModel.h"

#include "model/ColorFont.h"
#include "platform/NativeName.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString listText(const char* text)
{
    // The context is the one the view uses for its own texts, so the strings share one group in a
    // translation file.
    return QCoreApplication::translate("FileListView", text);
}

} // namespace

FileListModel::FileListModel(const filelist::FileRows* rows, QObject* parent)
    : QAbstractTableModel(parent)
    , rows_(rows)
    , announcedRows_(int(rows->size()))
{
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : announcedRows_;
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : filelist::ColumnCount;
}

FileData* FileListModel::objectValue(int row, int column) const
{
    // Both limits matter between a change of the rows and its announcement: if 10 announced rows
    // have shrunk to 6, rows 6 to 9 give null.
    if (row < 0 || row >= announcedRows_ || size_t(row) >= rows_->size())
        return nullptr;
    FileData* item = (*rows_)[size_t(row)].get();
    // A column outside the table, such as the -1 paintRow passes, fetches the record without
    // touching its column field.
    if (column >= 0 && column < filelist::ColumnCount)
        item->setColumn(column);
    return item;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= announcedRows_ || size_t(index.row()) >= rows_->size())
        return QVariant();
    FileData& row = *(*rows_)[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column, *appColorFont);
    case Qt::ToolTipRole:
        return toolTip(row);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(column) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return textColor(row, *appColorFont);
    case Qt::FontRole:
        return appColorFont->fontDefault();
    default:
        return QVariant();
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The range check also guards the titles array below, whose order must follow ColumnIndex.
    if (orientation != Qt::Horizontal || section < 0 || section >= filelist::ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Screen readers name every column by its title, the Icon column too;
    // on screen that column's title is not drawn, it is too narrow for it.
    static const char* const titles[] = {"Icon", "Name", "Ext", "Size", "Date", "Kind"};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return listText(titles[section]);
    case Qt::ForegroundRole:
        if (section == filelist::IconColumn)
            return QColor(Qt::transparent);
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void FileListModel::reloadAll()
{
    const int count = int(rows_->size());
    // The count changes between the begin and end calls, so views drop their old indexes before
    // they see the new size.
    if (count != announcedRows_) {
        beginResetModel();
        announcedRows_ = count;
        endResetModel();
        return;
    }
    // An empty list has no last row to name, so nothing is sent.
    if (count > 0)
        Q_EMIT dataChanged(index(0, 0), index(count - 1, filelist::ColumnCount - 1));
}

void FileListModel::reloadRows(const std::vector<qint64>& rows)
{
    // Neighbouring rows go out as one range, so a long marking move sends a
    // handful of signals, not one per row.
    std::vector<qint64> sorted;
    sorted.reserve(rows.size());
    // Filtering by the announced count also makes the later narrowing to int lossless.
    for (const qint64 row : rows)
        if (row >= 0 && row < announcedRows_)
            sorted.push_back(row);
    std::sort(sorted.begin(), sorted.end());
    size_t i = 0;
    while (i < sorted.size()) {
        size_t j = i;
        // The <= lets duplicates join a run: 7, 3, 4, 4 sorts to 3, 4, 4, 7 and sends 3 to 4, then
        // 7 alone.
        while (j + 1 < sorted.size() && sorted[j + 1] <= sorted[j] + 1)
            ++j;
        Q_EMIT dataChanged(index(int(sorted[i]), 0), index(int(sorted[j]), filelist::ColumnCount - 1));
        i = j + 1;
    }
}

QString FileListModel::cellText(const FileData& row, int column, const ColorFont& theme)
{
    switch (column) {
    // A byte of a name that is not UTF-8 is drawn as U+FFFD.
    case filelist::NameColumn:
        if (theme.bEmbraceDir() && row.isDirNotPackage() && !row.Name().isEmpty())
            return QLatin1Char('[') + platform::displayName(row.Name()) + QLatin1Char(']');
        return platform::displayName(row.Name());
    case filelist::ExtColumn:
        return platform::displayName(row.Ext());
    case filelist::SizeColumn:
        return row.getSize();
    case filelist::DateColumn:
        return row.getDateSmart();
    case filelist::KindColumn:
        return row.getKind();
    default:
        return QString();
    }
}

QColor FileListModel::textColor(const FileData& row, const ColorFont& theme)
{
    QColor color = theme.textColor();
    // The extension is looked up in lower case, so a key holding capitals would never match.
    if (theme.bExtColor() && !row.Ext().isEmpty()) {
        const auto found = theme.colorMap().constFind(row.Ext().toLower());
        if (found != theme.colorMap().constEnd())
            color = *found;
    }
    // Later choices overwrite earlier ones: a marked folder gets the marked colour, not the
    // folder's, and either beats an extension's colour.
    if (row.Marked())
        color = theme.textColorMarked();
    else if (row.isDirNotPackage())
        color = theme.directoryColor();
    return color;
}

Qt::Alignment FileListModel::alignment(int column)
{
    switch (column) {
    case filelist::ExtColumn:
    case filelist::SizeColumn:
        return Qt::AlignRight;
    case filelist::DateColumn:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

QString FileListModel::toolTip(FileData& row)
{
    if (row.isUpDirectory())
        return listText("Upper Directory");
    // Tool tips spell out a byte that is not UTF-8 as "\xNN".
    const QString name = platform::escapedName(row.getFileName());
    // Passing all values to one arg call fills the places in a single pass, so a "%2" inside a
    // file name stays as it is.
    if (row.isDirectory())
        return QStringLiteral("%1\n<DIR>\n%2").arg(name, row.getTime());
    if (isImageExtension(row.Ext())) {
        // An image without a usable size falls through to the plain three-line tip.
        const QSizeF size = row.getSafeImageSize();
        if (size.width() > 0 && size.height() > 0)
            return QStringLiteral("%1\n%2 (%3x%4)\n%5")
                .arg(name, row.getSize(), QString::number(size.width(), 'f', 0),
                     QString::number(size.height(), 'f', 0), row.getTime());
    }
    return QStringLiteral("%1\n%2\n%3").arg(name, row.getSize(), row.getTime());
}
