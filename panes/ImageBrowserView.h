#pragma once
// The thumbnail grid of a file view: the view's rows as cells of one size,
// left to right and wrapping, over the same model and cursor as its list (a
// list view of the model's Name column), so the cursor is the same row in
// both modes. Cells are painted by ImageBrowserCell.
//
// What a cell shows: the up-folder picture for "..", the row's Image when the
// thumbnail loader made one (folders and films), the decoded picture of an
// image file (GridPictures.h, asked for only while the cell is on screen),
// else the item's icon. Keys go to the file view first, as in the list; the
// mouse, the band, drags and drops are the file view's too (ViewMouse.h).
//
// Main thread only.
#include "panes/ImageBrowserCell.h"
#include "panes/ViewMouse.h"

#include <QHash>
#include <QListView>
#include <memory>
#include <utility>

class FileListHandler;
class FileListModel;
class QItemSelectionModel;

namespace filepreview {
class ThumbnailRequest;
}

class ImageBrowserView : public QListView {
    Q_OBJECT
public:
    ImageBrowserView(FileListModel* model, QItemSelectionModel* selection, FileListHandler* handler,
                     QWidget* parent = nullptr);
    ~ImageBrowserView() override;

    ViewMouse& mouse() { return mouse_; }
    const ViewMouse& mouse() const { return mouse_; }

    // The zoom: the picture edge is 600 x zoom pixels. A new zoom lays the
    // cells out again.
    double zoomValue() const { return zoom_; }
    void setZoomValue(double zoom);
    const ImageBrowserCell::Layout& cellLayout() const { return layout_; }
    // The square of one item: the cell and room around it, as wide as the
    // columns that fit need to fill the width.
    QSize gridSize() const;

    // Takes the theme's background again and lays the cells out for its
    // font.
    void applyTheme();

    // The grid's geometry, asked of the view: item frames and the item at a
    // point in the coordinates of the area that shows the cells; -1 for a
    // point on no cell.
    QRect itemFrameAtIndex(qint64 index) const;
    qint64 indexOfItemAtPoint(const QPointF& point) const;
    // The first and last index any part of which is on screen; (-1, -1)
    // without items.
    std::pair<qint64, qint64> visibleItemIndexes() const;
    qint64 numberOfColumns() const;
    qint64 numberOfRows() const;
    void scrollIndexToVisible(qint64 index);
    // The grid is its window's focused widget.
    bool isFirstResponder() const;

    // Redraws every cell at the current zoom; never resets the model, so the
    // cursor and the scroll position stay.
    void reloadData();

    // What the cell of a row shows; paints it (ImageBrowserCell's calls).
    ImageBrowserCell::Content contentOf(qint64 row);
    void paintItem(QPainter& painter, const QRect& gridRect, qint64 row);

    // The image-file pictures still asked for, and whether every image file
    // on screen shows its final picture (the benchmark's measure).
    qsizetype pendingPictures() const { return pending_.size(); }
    bool visibleCellsReady();

public Q_SLOTS:
    void selectAll() override;

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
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
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

Q_SIGNALS:
    // A double-click on a cell (-1: on no cell).
    void cellDoubleClicked(qint64 index);

private:
    struct Pending {
        qint64 row = -1;
        std::shared_ptr<filepreview::ThumbnailRequest> request;
    };
    QImage pictureOfImageFile(const FileData& item, qint64 row, bool& ready);
    // The picture made to the cell's size; a smaller one enlarged too.
    QImage scaledImage(const FileData& item, const QImage& image, bool enlarge = false);
    QImage iconOf(const FileData& item) const;
    void pictureArrived(const QString& key);
    // Gives up every request for a cell no longer on screen (all of them with
    // everything).
    void dropStaleRequests(bool everything);
    int pixelEdge() const;
    void updateGridSize();

    FileListModel* model_;
    FileListHandler* handler_;
    ViewMouse mouse_;
    double zoom_ = 0.444;
    ImageBrowserCell::Layout layout_;
    QHash<QString, Pending> pending_;
};
