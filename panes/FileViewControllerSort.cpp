// Sorting the rows, the sort pop-up, and the view's side as the list's data
// source: its widgets, model, cursor, row height and cell values.
#include "panes/FileViewController.h"

#include "model/ColorFont.h"
#include "model/Settings.h"
#include "panes/FileListModel.h"
#include "panes/FileListView.h"
#include "panes/FileViewHost.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>

namespace {

// A qint64 because std::max in tableViewHeightOfRow needs both arguments to have the same type.
constexpr qint64 kMinimumRowHeight = 20;

} // namespace

void FileViewController::sortByColumn(const QString& column, bool toggle)
{
    // The last argument is read only for a Set, so false has no effect here.
    applySort(column, toggle ? SortDirectionChange::Flip : SortDirectionChange::Keep, false);
}

void FileViewController::sortByColumnAscending(const QString& column, bool ascending)
{
    applySort(column, SortDirectionChange::Set, ascending);
}

// A null column means sorting again by the current one, and the cursor is then left alone. An
// unknown or unsortable column keeps the row order and the stored sort column, but the rows are
// still reloaded.
void FileViewController::applySort(const QString& column, SortDirectionChange change, bool ascending)
{
    const QString identifier = column.isNull() ? colSortBy() : column;
    // Only a sort asked for by name keeps the cursor on its item; after a
    // load the loader places the cursor itself.
    std::shared_ptr<FileData> kept;
    // The item is remembered by pointer, since its row number means nothing once the rows are
    // sorted.
    if (!column.isNull()) {
        const qint64 cursor = selectedIndex();
        if (cursor >= 0 && cursor < qint64(listFiles_.size()))
            kept = listFiles_[size_t(cursor)];
    }

    const int index = filelist::columnIndex(identifier);
    if (filelist::isSortColumn(index)) {
        // Each column has its own stored direction, and the reference changes it in place. A Flip
        // therefore turns the column's last direction round even when the list was sorted by
        // another column in between.
        bool& flag = arColSortType_[size_t(index)];
        if (change == SortDirectionChange::Flip)
            flag = !flag;
        else if (change == SortDirectionChange::Set)
            flag = ascending;
        // One reading of the clock for the whole sort, so every comparison
        // agrees on which items were added in the last hour.
        filelist::sortRows(listFiles_, index, flag, SortContext::current(appSettings->justAddedFirst()));
        // Must come before updateSortByPopup, which works out its tag from this column and the
        // stored direction.
        setColSortBy(identifier);
        if (fileView_)
            fileView_->showSortIndicator(index, flag);
    } else if (fileView_) {
        fileView_->showSortIndicator(-1, true);
    }

    reloadData();
    if (kept) {
        const auto found = std::find(listFiles_.begin(), listFiles_.end(), kept);
        const qint64 row = found != listFiles_.end() ? qint64(found - listFiles_.begin()) : 0;
        selectIndexes(std::vector<qint64>{row}, false);
        scrollToVisible(row);
    }
    updateSortByPopup();
}

void FileViewController::tableViewDidClickTableColumn(int column)
{
    if (!filelist::isSortColumn(column))
        return;
    sortByColumn(filelist::columnIdentifiers().at(column), true);
}

void FileViewController::cmdSortBy(qint64 tag)
{
    int column = 0;
    bool ascending = true;
    if (filelist::columnOfSortTag(tag, column, ascending))
        sortByColumnAscending(filelist::columnIdentifiers().at(column), ascending);
}

qint64 FileViewController::getSortByType() const
{
    const int column = filelist::columnIndex(colSortBy());
    if (!filelist::isSortColumn(column))
        return -1;
    return filelist::sortTag(column, arColSortType_[size_t(column)]);
}

void FileViewController::updateSortByPopup()
{
    const qint64 tag = getSortByType();
    if (!popupSortBy_ || tag < 0)
        return;
    // Looked up by tag because the separators shift the positions: tag 4 sits at index 6.
    const int item = popupSortBy_->findData(tag);
    if (item >= 0)
        popupSortBy_->setCurrentIndex(item);
}

// Every row has the same height, so the argument is ignored. A cell height of 16 gives 20, one of
// 28 stays 28.
qint64 FileViewController::tableViewHeightOfRow(qint64)
{
    return std::max(appColorFont->cellHeight(), kMinimumRowHeight);
}

// Hands out the list's own item, not a copy, after noting the wanted column on it. A second call
// for the same row with another column changes what the first pointer shows, so read the value
// before asking again. An unknown identifier leaves the column as it was.
FileData* FileViewController::objectValueForTableColumn(const QString& identifier, qint64 row)
{
    if (row < 0 || row >= qint64(listFiles_.size()))
        return nullptr;
    FileData* item = listFiles_[size_t(row)].get();
    const int column = filelist::columnIndex(identifier);
    if (column >= 0)
        item->setColumn(column);
    return item;
}

// --- Widgets ---------------------------------------------------------------------

FileListModel* FileViewController::listModel()
{
    // The model gets the address of listFiles_ itself, so it works on the same rows that sorting
    // rearranges.
    if (!listModel_)
        listModel_ = new FileListModel(&listFiles_, this);
    return listModel_;
}

QItemSelectionModel* FileViewController::listSelection()
{
    if (!listSelection_) {
        listSelection_ = new QItemSelectionModel(listModel(), this);
        // The cursor is part of what the menus' rules read.
        connect(listSelection_, &QItemSelectionModel::selectionChanged, this,
                [this] { selectionChanged(); });
        connect(listSelection_, &QItemSelectionModel::modelChanged, this, [this] { selectionChanged(); });
    }
    return listSelection_;
}

FileListView* FileViewController::fileView()
{
    if (!fileView_) {
        fileView_ = new FileListView(listModel(), listSelection(), this);
        fileView_->mouse().setHandler(this);
        // applySort skips the indicator while there is no list view, so a sort made earlier is
        // shown on the header here.
        const int column = filelist::columnIndex(colSortBy());
        if (filelist::isSortColumn(column))
            fileView_->showSortIndicator(column, arColSortType_[size_t(column)]);
    }
    return fileView_;
}

QComboBox* FileViewController::popupSortBy()
{
    if (popupSortBy_)
        return popupSortBy_;
    auto* popup = new QComboBox;
    popup->setAccessibleName(QCoreApplication::translate("FileView", "Sort By"));
    // The index is the sort tag: two per column, so the order must agree with what columnOfSortTag
    // and sortTag use.
    static const char* const titles[] = {
        "Name ↑", "Name ↓", "Ext ↑", "Ext ↓", "Size ↑", "Size ↓", "Date ↑", "Date ↓", "Kind ↑", "Kind ↓",
    };
    for (qint64 tag = 0; tag < 10; ++tag) {
        if (tag > 0 && tag % 2 == 0)
            popup->insertSeparator(popup->count());
        popup->addItem(QCoreApplication::translate("FileView", titles[tag]), tag);
    }
    // activated comes only from a choice by the user. When updateSortByPopup sets the current
    // entry, no new sort starts.
    connect(popup, &QComboBox::activated, this,
            [this, popup](int item) { cmdSortBy(popup->itemData(item).toLongLong()); });
    popup->setVisible(false);
    // Stored before the update, which returns at once while this member is null.
    popupSortBy_ = popup;
    updateSortByPopup();
    return popup;
}

// --- The list's calls ------------------------------------------------------------------

void FileViewController::listResignedFirstResponder()
{
    Q_EMIT resignedFirstResponder();
}

void FileViewController::listSelectAll()
{
    // The signal goes out before the host's command runs, so its directly connected receivers
    // still see the old marks.
    Q_EMIT selectAllRequested();
    // The application's Select All marks the rows.
    fileViewHost()->performCommand(QStringLiteral("selectAll:"), this);
}
