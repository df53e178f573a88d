// The mouse in both views: clicks that move the cursor and mark, the rubber
// band, the drag of the selection out of the view, drops into the view's
// folder, and the context menu.
#include "panes/FileViewController.h"

#include "model/ColorFont.h"
#include "panes/DragImage.h"
#include "panes/FileListModel.h"
#include "panes/FileListView.h"
#include "panes/FileViewControllerPaths.h"
#include "panes/FileViewHost.h"
#include "panes/ImageBrowserView.h"
#include "platform/ClipboardFileList.h"
#include "platform/NativeName.h"
#include "util/ImageTools.h"

#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QTimer>

// --- Clicks ------------------------------------------------------------------------------------

qint64 FileViewController::itemAtPoint(const QPointF& position)
{
    // In thumbnail mode the grid does the hit test; otherwise the list's row under the y
    // coordinate counts, whatever the x. Every miss comes back as -1, also when the view reports a
    // row that listFiles_ no longer has.
    if (ImageBrowserView* grid = activeGrid())
        return grid->indexOfItemAtPoint(position);
    if (!fileView_)
        return -1;
    const int row = fileView_->rowAt(int(position.y()));
    return row < qint64(listFiles_.size()) ? row : -1;
}

// Returns false only for a left press on empty space. Other buttons return true before anything is
// recorded, so they leave the stored press point alone.
bool FileViewController::mouseDown(const ViewMouseEvent& event)
{
    if (event.button != Qt::LeftButton)
        return true;
    // Stored before the hit test, because mouseUp needs the press point for clicks on empty space
    // too.
    _ptMouseDown = event.windowPosition;
    const qint64 row = itemAtPoint(event.position);
    if (row < 0)
        return false;
    _flagMovingMark = 0;
    const KeyModifiers modifiers = KeyModifiers::fromQt(event.modifiers);
    // A command click flips the mark of the one row and redraws only that row. The ".." row can't
    // be marked, but the cursor still moves to it.
    if (modifiers.command) {
        FileData& item = *listFiles_[size_t(row)];
        if (!item.isUpDirectory()) {
            item.setMarked(!item.Marked());
            reloadDataForIndexes({row}, {0, 1, 2, 3, 4, 5});
            updateInfo();
        }
        selectIndexes(std::vector<qint64>{row}, false);
        return true;
    }
    if (modifiers.shift) {
        // Exactly the rows from the cursor to the clicked one, both included.
        for (const std::shared_ptr<FileData>& item : listFiles_)
            item->setMarked(false);
        markTallyChanged();
        // Read before selectIndexes moves the cursor to the clicked row; afterwards the start of
        // the range would be lost.
        const qint64 cursor = selectedIndex();
        // The end passed is one step beyond the clicked row, in the direction of travel: cursor 2
        // and a click on 5 give (2, 6), cursor 5 and a click on 2 give (5, 1). A click on the
        // cursor's own row gives that row twice.
        setMarkToggleItems(cursor, cursor < row ? row + 1 : cursor > row ? row - 1 : row);
        setNeedsDisplay();
        selectIndexes(std::vector<qint64>{row}, false);
        return true;
    }
    selectIndexes(std::vector<qint64>{row}, false);
    return true;
}

bool FileViewController::mouseUp(const ViewMouseEvent& event)
{
    const KeyModifiers modifiers = KeyModifiers::fromQt(event.modifiers);
    if (event.button != Qt::LeftButton || modifiers.command || modifiers.shift)
        return true;
    // The exact comparison matters: the release that ends a rubber band also arrives here, and
    // without it a band ending on empty space would lose the marks it has just set.
    if (event.windowPosition != _ptMouseDown || itemAtPoint(event.position) >= 0)
        return true;
    // A click on empty space, without moving, unmarks everything.
    bool cleared = false;
    for (const std::shared_ptr<FileData>& item : listFiles_) {
        if (item->Marked()) {
            item->setMarked(false);
            cleared = true;
        }
    }
    if (cleared) {
        setNeedsDisplay();
        updateInfo();
    }
    return false;
}

// --- The band ---------------------------------------------------------------------------------

void FileViewController::selectItemsInRect(const QRectF& rect)
{
    // The marks are rebuilt from nothing on each call, so items the band has left lose theirs, and
    // so do items marked before the band began.
    for (const std::shared_ptr<FileData>& item : listFiles_)
        item->setMarked(false);
    // Rounds outwards to whole pixels: a band from 10.4 to 20.2 covers 10 up to 21, so a partly
    // covered pixel counts.
    const QRect band = rect.toAlignedRect();
    if (ImageBrowserView* grid = activeGrid()) {
        // Only items on screen are tested, unlike in the list below. Both ends are inclusive, and
        // the loop's bounds guard against a negative first index and a last one beyond the list.
        const auto [first, last] = grid->visibleItemIndexes();
        for (qint64 i = std::max<qint64>(first, 0); i <= last && i < qint64(listFiles_.size()); ++i)
            if (!listFiles_[size_t(i)]->isUpDirectory() && grid->itemFrameAtIndex(i).intersects(band))
                listFiles_[size_t(i)]->setMarked(true);
        markTallyChanged();
        grid->viewport()->update();
    } else if (fileView_ && !listFiles_.empty()) {
        // The rows the band reaches, also beyond the visible part of the list.
        const qint64 count = qint64(listFiles_.size());
        const int lastBottom = fileView_->rowViewportPosition(int(count - 1)) + fileView_->rowHeight(int(count - 1));
        const int firstTop = fileView_->rowViewportPosition(0);
        // rowAt answers -1 outside the rows, so a band ending below the last row would mark
        // nothing if it weren't cut to the rows' extent first. With five rows of 20 pixels
        // starting at 0, a band from 50 to 130 is cut to 50 to 99 and marks rows 2 to 4.
        if (band.bottom() >= firstTop && band.top() < lastBottom) {
            const int top = std::max(band.top(), firstTop);
            const int bottom = std::min(band.bottom(), lastBottom - 1);
            const qint64 from = fileView_->rowAt(top);
            const qint64 to = fileView_->rowAt(bottom);
            for (qint64 row = std::max<qint64>(from, 0); row <= to && row < count; ++row)
                if (!listFiles_[size_t(row)]->isUpDirectory())
                    listFiles_[size_t(row)]->setMarked(true);
        }
        reloadData();
    }
    updateInfo();
}

QColor FileViewController::bandColor() { return appColorFont->cursorColor(); }

// --- Dragging out -----------------------------------------------------------------------------

QImage FileViewController::getDragImage()
{
    const std::vector<std::shared_ptr<FileData>> items = selectedItems();
    if (items.empty())
        return QImage();
    const QFont font = appColorFont->fontDefault();
    // pixelSize() is -1 for a font set in points, and then the point size stands in. A 13 pixel
    // font gives 17, a 12 point font 16.
    const int side = (font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF())) + 4;
    QList<dragimage::Entry> listed;
    for (size_t i = 0; i < items.size() && i < size_t(dragimage::kListedItems); ++i) {
        FileData& item = *items[i];
        // The cheapest source comes first: a picture the item already holds, then its icon if that
        // is loaded, and only then a preview made from the file.
        QImage picture = item.Image();
        if (picture.isNull() && item.loadedIcon())
            picture = item.Icon();
        if (picture.isNull())
            picture = imageWithPreviewOfFileAtPath(item.getFullPath(), QSize(side, side), true);
        listed.append({platform::displayName(item.getFileName()), picture});
    }
    // The extra line is given the count of the whole selection, not of the items left out of the
    // picture.
    const QString more =
        items.size() > size_t(dragimage::kListedItems) ? dragimage::moreItemsLine(qsizetype(items.size())) : QString();
    return dragimage::render(listed, more, font, appColorFont->cursorColor());
}

void FileViewController::startDragOfSelection(QWidget* source, const QPointF&)
{
    const QString folder = currentPath();
    QStringList paths;
    for (const std::shared_ptr<FileData>& item : selectedItems())
        paths.append(fileview::joinedPath(folder, item->getFileName()));
    if (paths.isEmpty())
        return;
    const QImage picture = getDragImage();
    // The pointer half across the picture and a third of it up from its
    // bottom edge.
    const QPoint hotSpot(picture.width() / 2, picture.height() - picture.height() / 3);
    // What the Copy command writes, never a cut.
    dragItems(source, platform::fileListMimeData(paths, false), picture, hotSpot);
}

// QDrag takes ownership of the data, so a caller must pass a heap object and not delete it
// afterwards. The drag object itself is disposed of by Qt.
void FileViewController::dragItems(QWidget* source, QMimeData* data, const QImage& picture, const QPoint& hotSpot)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    if (!picture.isNull()) {
        drag->setPixmap(QPixmap::fromImage(picture));
        drag->setHotSpot(hotSpot);
    }
    // The desktop has no Delete result and a Move is never asked for: what
    // the target does with the items is its own affair.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

// --- Drops -------------------------------------------------------------------------------------

void FileViewController::performDragOperation(const QMimeData* data, bool fromThisProcess, bool link)
{
    const std::optional<platform::PastedFileList> list = platform::fileListFromDrop(data, fromThisProcess);
    if (!list)
        return;
    // Read now rather than in the timer, so the items land in the folder they were dropped on even
    // if the view moves elsewhere first.
    const QString folder = currentPath();
    // Once the desktop's drag has ended: the job's questions and refusals are
    // modal, and a drag source waits for the drop's answer.
    QTimer::singleShot(0, this, [list = *list, folder, link] {
        // The drop's own data belongs to the drag and may be gone by now, so a fresh object is
        // built from the copied list and freed after the paste call. With the controller as the
        // timer's context, nothing runs if it is destroyed first.
        const std::unique_ptr<QMimeData> names(platform::fileListMimeData(list.paths, list.cut));
        if (link)
            fileViewHost()->pasteLinkFrom(names.get(), folder);
        else
            fileViewHost()->pasteFrom(names.get(), folder);
    });
}

// --- The context menu --------------------------------------------------------------------------

void FileViewController::menuForEvent(QWidget* view, const QPointF& position, const QPoint& globalPosition)
{
    view->setFocus(Qt::PopupFocusReason);
    // The cursor moves to the clicked item before the menu is fetched. On empty space the list
    // drops its cursor, while thumbnail mode keeps the one it had.
    const qint64 row = itemAtPoint(position);
    if (row >= 0)
        selectIndexes(std::vector<qint64>{row}, false);
    else if (!isThumbnialView_)
        selectIndexes(std::nullopt, false);
    if (QMenu* menu = fileViewHost()->menuPopup())
        menu->popup(globalPosition);
}

void FileViewController::popupMenu()
{
    const qint64 row = selectedIndex();
    QMenu* menu = fileViewHost()->menuPopup();
    if (row < 0 || !menu)
        return;
    // The frame from rectOfRow is in the coordinates of the area that shows the items, so the
    // viewport, not the view around it, must do the mapping to the screen.
    QWidget* area = isThumbnialView_ ? (activeGrid() ? activeGrid()->viewport() : nullptr)
                                     : (fileView_ ? fileView_->viewport() : nullptr);
    if (!area)
        return;
    // A third into the cursor item, one row height below its top.
    const QRect frame = rectOfRow(row);
    // A row at x 0, y 40, 300 wide and with a row height of 20 opens the menu at (100, 60).
    const QPoint at(frame.x() + frame.width() / 3, frame.y() + int(tableViewHeightOfRow(row)));
    menu->popup(area->mapToGlobal(at));
}
