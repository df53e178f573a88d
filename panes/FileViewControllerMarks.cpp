// The cursor, the marks and the status line of a file view.
//
// The cursor is the list's selection, kept in the view's own selection model
// so it exists before and without a widget. The status line counts from
// running totals (MarkTally): the marking operations here keep them up to
// date row by row, and redraws and reloads, after which anything may have
// changed, have them counted again once.
#include "panes/FileViewController.h"

#include "model/Volumes.h"
#include "panes/FileListModel.h"
#include "panes/FileListView.h"
#include "platform/NativeName.h"
#include "util/LevelIndicator.h"
#include "panes/ImageBrowserView.h"
#include "util/TextHelpers.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTimer>

#include <sys/statvfs.h>

namespace {

// The rows kept above and below the cursor when it is scrolled into view.
constexpr qint64 kCursorMargin = 4;

// Free and total bytes of the file system that holds the path; both 0 when
// it cannot be asked.
void volumeSpace(const QString& path, quint64& free, quint64& total)
{
    free = total = 0;
    struct statvfs status;
    if (::statvfs(platform::toNative(path).constData(), &status) != 0)
        return;
    total = quint64(status.f_blocks) * status.f_frsize;
    free = std::min(quint64(status.f_bavail) * status.f_frsize, total);
}

} // namespace

// --- Cursor ------------------------------------------------------------------------

qint64 FileViewController::selectedIndex()
{
    const QItemSelection selection = listSelection()->selection();
    qint64 first = -1;
    for (const QItemSelectionRange& range : selection)
        if (first < 0 || range.top() < first)
            first = range.top();
    return first;
}

void FileViewController::selectRows(const std::vector<qint64>& rows, bool extending)
{
    QItemSelectionModel* selection = listSelection();
    FileListModel* model = listModel();
    QItemSelection wanted;
    qint64 first = -1;
    for (const qint64 row : rows) {
        if (row < 0 || row >= model->rowCount())
            continue;
        wanted.select(model->index(int(row), 0), model->index(int(row), filelist::ColumnCount - 1));
        if (first < 0)
            first = row;
    }
    const auto mode = QItemSelectionModel::Rows
                      | (extending ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    selection->select(wanted, mode);
    // The keys move on from the cursor row.
    if (first >= 0)
        selection->setCurrentIndex(model->index(int(first), filelist::NameColumn), QItemSelectionModel::NoUpdate);
}

void FileViewController::selectIndexes(const std::optional<std::vector<qint64>>& indexes, bool byExtendingSelection)
{
    if (!indexes) {
        listSelection()->clear();
        return;
    }
    selectRows(*indexes, byExtendingSelection);
}

void FileViewController::scrollToVisible(qint64 index)
{
    if (index < 0)
        return;
    // A grid keeps one row of cells beyond the cursor in view.
    if (ImageBrowserView* grid = activeGrid()) {
        const qint64 columns = grid->numberOfColumns();
        const auto [first, last] = grid->visibleItemIndexes();
        if (first > index - columns || last < index + columns)
            grid->scrollIndexToVisible(index);
        return;
    }
    if (!fileView_)
        return;
    const auto [first, end] = fileView_->visibleRows();
    if (first <= index - kCursorMargin && index + kCursorMargin < end)
        return;
    // The rows beyond the margins first, then the cursor row itself, which
    // wins where the list is too short for both margins.
    const qint64 last = qint64(listFiles_.size()) - 1;
    fileView_->scrollRowToVisible(std::min(index + kCursorMargin, last));
    fileView_->scrollRowToVisible(std::max<qint64>(index - kCursorMargin, 0));
    fileView_->scrollRowToVisible(index);
}

bool FileViewController::selectItem(const QString& fileName)
{
    // Two names that differ only in case are two files here: the exact one
    // wins, and case is ignored only when there is no exact one.
    qint64 found = -1;
    for (size_t i = 0; i < listFiles_.size() && found < 0; ++i)
        if (listFiles_[i]->getFileName() == fileName)
            found = qint64(i);
    for (size_t i = 0; i < listFiles_.size() && found < 0; ++i)
        if (listFiles_[i]->getFileName().compare(fileName, Qt::CaseInsensitive) == 0)
            found = qint64(i);
    if (found < 0)
        return false;
    selectIndexes(std::vector<qint64>{found}, false);
    scrollToVisible(found);
    return true;
}

qint64 FileViewController::numberOfShowItem()
{
    if (ImageBrowserView* grid = activeGrid()) {
        const auto [first, last] = grid->visibleItemIndexes();
        return first < 0 ? 0 : last - first + 1;
    }
    if (!fileView_)
        return 0;
    const qint64 height = fileView_->height();
    const qint64 header = fileView_->horizontalHeader()->isVisible() ? fileView_->horizontalHeader()->height() : 0;
    const qint64 row = tableViewHeightOfRow(0);
    if (row <= 0)
        return 0;
    return std::max<qint64>(height - header, 0) / row;
}

// --- Redraws and reloads --------------------------------------------------------------

void FileViewController::setNeedsDisplay()
{
    if (fileView_)
        fileView_->viewport()->update();
    if (ImageBrowserView* grid = activeGrid())
        grid->viewport()->update();
    markTallyChanged();
}

void FileViewController::reloadData()
{
    FileListModel* model = listModel();
    const bool newCount = model->rowCount() != qint64(listFiles_.size());
    std::vector<qint64> cursor;
    if (newCount) {
        // A new row count resets the model, which drops the selection; the
        // rows that still exist keep it.
        for (const QItemSelectionRange& range : listSelection()->selection())
            for (int row = range.top(); row <= range.bottom(); ++row)
                if (row < qint64(listFiles_.size()))
                    cursor.push_back(row);
    }
    model->reloadAll();
    if (newCount && !cursor.empty())
        selectRows(cursor, false);
    markTallyChanged();
    updateTooltips();
}

void FileViewController::reloadDataForIndexes(const std::vector<qint64>& rows, const std::vector<int>&)
{
    listModel()->reloadRows(rows);
    markTallyChanged();
    updateTooltips();
}

// --- Marks -----------------------------------------------------------------------------

const filelist::MarkTally& FileViewController::markTally()
{
    if (!markTallyValid_) {
        markTally_ = filelist::MarkTally::of(listFiles_);
        markTallyValid_ = true;
    }
    return markTally_;
}

void FileViewController::markTallyChanged()
{
    markTallyValid_ = false;
    selectionSummaryValid_ = false;
    // Whoever changed marks and redraws is about to update the status line;
    // should they have updated it first, it is counted again as soon as the
    // event loop runs, so it never stays wrong.
    if (infoRecountQueued_)
        return;
    infoRecountQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        infoRecountQueued_ = false;
        if (!markTallyValid_)
            refreshStatusLine();
    });
}

void FileViewController::selectItems(const std::optional<QStringList>& masks)
{
    markTally_ = filelist::markByMasks(listFiles_, masks);
    markTallyValid_ = true;
    selectionSummaryValid_ = false;
    if (fileView_)
        fileView_->viewport()->update();
    if (ImageBrowserView* grid = activeGrid())
        grid->viewport()->update();
    updateInfo();
}

void FileViewController::setMarkToggleItems(qint64 from, qint64 to)
{
    if (listFiles_.empty())
        return;
    markTally();
    selectionSummaryValid_ = false;
    const filelist::MarkMove move = filelist::setMarkToggleItems(listFiles_, from, to, _flagMovingMark, &markTally_);
    listModel()->reloadRows(move.toggled);
    selectIndexes(std::vector<qint64>{move.cursor}, false);
    scrollToVisible(move.cursor);
    _flagMovingMark = move.flagMovingMark;
    updateInfo();
}

std::shared_ptr<FileData> FileViewController::selectedItem()
{
    const qint64 cursor = selectedIndex();
    if (cursor < 0 || cursor >= qint64(listFiles_.size()))
        return nullptr;
    return listFiles_[size_t(cursor)];
}

std::vector<qint64> FileViewController::selectedItemIndexes()
{
    return filelist::selectedItemIndexes(listFiles_, selectedIndex());
}

std::vector<std::shared_ptr<FileData>> FileViewController::selectedItems()
{
    std::vector<std::shared_ptr<FileData>> items;
    for (const qint64 row : selectedItemIndexes())
        items.push_back(listFiles_[size_t(row)]);
    return items;
}

const FileViewController::SelectionSummary& FileViewController::selectionSummary()
{
    if (selectionSummaryValid_ && markTallyValid_)
        return selectionSummary_;
    const filelist::MarkTally& tally = markTally();
    SelectionSummary summary;
    if (tally.markedCount() > 0) {
        summary.count = qsizetype(tally.markedCount());
        summary.anyFolder = tally.markedHasFolder();
        const auto first = std::find_if(listFiles_.begin(), listFiles_.end(),
                                        [](const std::shared_ptr<FileData>& row) { return row->Marked(); });
        if (first != listFiles_.end())
            summary.first = *first;
    } else if (const std::shared_ptr<FileData> cursor = selectedItem(); cursor && !cursor->isUpDirectory()) {
        summary.count = 1;
        summary.first = cursor;
        summary.anyFolder = cursor->isDirectory();
    }
    selectionSummary_ = std::move(summary);
    selectionSummaryValid_ = true;
    return selectionSummary_;
}

int FileViewController::numberOfSelectedItems(bool* hasFolder)
{
    // Walks the rows: commands decide on this count what to act on, so it
    // must not rest on totals that another part might have left behind.
    int marked = 0;
    bool folder = false;
    for (const std::shared_ptr<FileData>& row : listFiles_) {
        if (!row->Marked())
            continue;
        ++marked;
        folder = folder || row->isDirectory();
    }
    if (marked == 0) {
        const std::shared_ptr<FileData> cursor = selectedItem();
        if (cursor && !cursor->isUpDirectory()) {
            marked = 1;
            folder = cursor->isDirectory();
        }
    }
    if (hasFolder)
        *hasFolder = folder;
    return marked;
}

// --- Status line ---------------------------------------------------------------------

void FileViewController::updateInfo()
{
    refreshStatusLine();
}

void FileViewController::refreshStatusLine()
{
    const filelist::MarkTally& tally = markTally();
    quint64 free = 0;
    quint64 total = 0;
    QString title;
    if (const std::optional<PaneVolume> volume = selectedPaneVolume())
        title = volume->title;
    // The figures of the file system that really holds the folder: one
    // mounted outside the volumes folder has no volume item of its own.
    volumeSpace(currentPath_, free, total);
    volumeLevel_ = total == 0 ? 0 : int((unsigned __int128)(total - free) * 100 / total);
    infoText_ = QCoreApplication::translate("FileView", "%1 marked, File: %2/%3, DIRs: %4/%5  (%6: %7 Free/%8)")
                    .arg(stringFromFileSize(double(tally.markedSize)), QString::number(tally.markedFiles),
                         QString::number(tally.files), QString::number(tally.markedDirs),
                         QString::number(tally.dirs), title, stringFromFileSize(double(free)),
                         stringFromFileSize(double(total)));
    if (txtInfo_)
        txtInfo_->setText(infoText_);
    if (lvlVolume_)
        lvlVolume_->setValue(volumeLevel_);
}

QLabel* FileViewController::txtInfo()
{
    if (!txtInfo_) {
        auto* label = new QLabel(infoText_);
        label->setTextFormat(Qt::PlainText);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        txtInfo_ = label;
    }
    return txtInfo_;
}

LevelIndicator* FileViewController::lvlVolume()
{
    if (!lvlVolume_) {
        auto* gauge = new LevelIndicator;
        gauge->setStrPrefix(QStringLiteral("HDD "));
        gauge->setValue(volumeLevel_);
        gauge->setFixedWidth(84);
        gauge->setAccessibleName(QCoreApplication::translate("FileView", "Volume Usage"));
        lvlVolume_ = gauge;
    }
    return lvlVolume_;
}

QWidget* FileViewController::infoBar()
{
    if (!infoBar_) {
        auto* bar = new QWidget;
        auto* layout = new QHBoxLayout(bar);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->addWidget(txtInfo(), 1);
        layout->addWidget(lvlVolume());
        infoBar_ = bar;
    }
    return infoBar_;
}

QString FileViewController::toolTipForItem(FileData& item)
{
    return FileListModel::toolTip(item);
}
