/*
 * Shows the model's rows as a wrapping grid of thumbnails, and fetches pictures as a side effect
 * of painting. Painting a cell builds its content; an image file whose picture is not in the
 * shared cache starts a request, noted in pending_, and is drawn without a picture. The pool's
 * result is posted to the main thread, stored and announced, and the grid waiting for that key
 * repaints the cell. Scrolling, resizing and zooming give up requests that no longer matter. Keys,
 * text and mouse events go to the handler and the mouse helper first.
 */
#include "panes/ImageBrowserView.h"

#include "model/ColorFont.h"
#include "model/FileData.h"
#include "panes/FileListModel.h"
#include "panes/FileListView.h"
#include "panes/GridPictures.h"
#include "util/FileIcons.h"
#include "util/FilePreview.h"
#include "util/ImageTools.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace {

// The rows of a background fill at a time (see paintEvent).
constexpr int kBackgroundBand = 16;

// A tool tip names files: shown as plain text, whatever characters the
// names hold.
QString plainToolTip(const QString& text)
{
    // The tag makes Qt read the text as markup, so the names are escaped to appear literally; the
    // pre style keeps their spaces and line breaks.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

ImageBrowserView::ImageBrowserView(FileListModel* model, QItemSelectionModel* selection, FileListHandler* handler,
                                   QWidget* parent)
    : QListView(parent)
    , model_(model)
    , handler_(handler)
    , mouse_(this, ViewMouse::Kind::Thumbnails)
{
    setObjectName(QStringLiteral("imageView"));
    setModel(model);
    // setModel gives the view a selection model of its own, and setSelectionModel does not delete
    // the one it replaces, so the unused one is released here.
    QItemSelectionModel* own = selectionModel();
    setSelectionModel(selection);
    if (own != selection)
        own->deleteLater();
    setModelColumn(filelist::NameColumn);
    setItemDelegate(new ImageBrowserCell(this));

    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::SinglePass);
    setMovement(QListView::Static);
    // A static list takes no drops of its own accord; the file view's do.
    viewport()->setAcceptDrops(true);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that came and went would change the columns' width, and
    // with it the rows, and with them the scroll bar.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabKeyNavigation(false);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAccessibleName(QCoreApplication::translate("ImageBrowserView", "Thumbnails"));
    // Qt no longer clears the viewport before a paint, so paintEvent has to fill the whole region
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

    connect(&GridPictures::shared(), &GridPictures::pictureArrived, this, &ImageBrowserView::pictureArrived);
    // New rows: the rows asked for are other items now.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { dropStaleRequests(true); });
    // Comes last because it computes the first layout and grid size, which need the model and the
    // view settings above.
    applyTheme();
}

// The pool's callback captures the key and the edge but not the grid, so a picture that still
// arrives later goes to the cache without touching this object.
ImageBrowserView::~ImageBrowserView() { dropStaleRequests(true); }

// --- Zoom and theme -----------------------------------------------------------------------

void ImageBrowserView::setZoomValue(double zoom)
{
    const ImageBrowserCell::Layout old = layout_;
    zoom_ = zoom;
    layout_ = ImageBrowserCell::layoutFor(zoom, *appColorFont);
    // The edge is part of the cache key. After a change the old requests would fill keys this grid
    // no longer looks up, while a theme change at the same edge keeps them.
    if (layout_.edge != old.edge)
        dropStaleRequests(true);
    updateGridSize();
    viewport()->update();
}

void ImageBrowserView::updateGridSize()
{
    // The columns that fit share the whole width, as a grid of pictures
    // spreads its cells.
    QSize grid = ImageBrowserCell::gridSize(layout_);
    // The layout wraps a row a pixel or two before the edge.
    const int width = viewport()->width() - 2;
    // A viewport 1002 wide leaves 1000: with a least width of 224 that makes 4 columns of 250. The
    // inner max avoids a division by zero and the outer one keeps a single column in a very narrow
    // view.
    const int columns = std::max(1, width / std::max(1, grid.width()));
    grid.setWidth(std::max(grid.width(), width / columns));
    // Setting the grid size schedules a new layout of the items, so an unchanged size is left
    // alone.
    if (QListView::gridSize() != grid)
        setGridSize(grid);
    // A step of the wheel or the arrows moves a fifth of a row.
    verticalScrollBar()->setSingleStep(std::max(1, grid.height() / 5));
}

QSize ImageBrowserView::gridSize() const { return QListView::gridSize(); }

void ImageBrowserView::applyTheme()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, appColorFont->backgroundColor());
    colors.setColor(QPalette::Window, appColorFont->backgroundColor());
    setPalette(colors);
    // A new font changes the title's height, so the layout is computed again even though the zoom
    // is the same.
    setZoomValue(zoom_);
}

void ImageBrowserView::reloadData()
{
    setZoomValue(zoom_);
}

// --- Geometry ---------------------------------------------------------------------------

QRect ImageBrowserView::itemFrameAtIndex(qint64 index) const
{
    if (index < 0 || index >= model_->rowCount())
        return QRect();
    // The rectangle is in viewport coordinates and therefore moves with scrolling.
    return ImageBrowserCell::cellFrame(layout_, visualRect(model_->index(int(index), modelColumn())));
}

qint64 ImageBrowserView::indexOfItemAtPoint(const QPointF& point) const
{
    // indexAt answers for the whole grid square. The second test leaves out the margin around the
    // cell, so a point there gives -1, as does a point past the last item.
    const QModelIndex hit = indexAt(point.toPoint());
    if (!hit.isValid() || !itemFrameAtIndex(hit.row()).contains(point.toPoint()))
        return -1;
    return hit.row();
}

qint64 ImageBrowserView::numberOfColumns() const
{
    const int count = model_->rowCount();
    if (count == 0)
        return 0;
    // Counts the leading items that share the first one's top, so it reflects the real layout.
    // Three items in a grid with room for five give 3.
    const int top = visualRect(model_->index(0, modelColumn())).top();
    qint64 columns = 1;
    while (columns < count && visualRect(model_->index(int(columns), modelColumn())).top() == top)
        ++columns;
    return columns;
}

qint64 ImageBrowserView::numberOfRows() const
{
    const qint64 columns = numberOfColumns();
    // Rounds up: 10 items in 4 columns make (10 + 3) / 4 = 3 rows.
    return columns == 0 ? 0 : (model_->rowCount() + columns - 1) / columns;
}

std::pair<qint64, qint64> ImageBrowserView::visibleItemIndexes() const
{
    const qint64 count = model_->rowCount();
    const qint64 columns = numberOfColumns();
    const int rowHeight = gridSize().height();
    if (count == 0 || columns == 0 || rowHeight <= 0)
        return {-1, -1};
    // Rows are laid out from the first cell down, one grid height apart.
    const int origin = visualRect(model_->index(0, modelColumn())).top();
    // Scrolled down 300, with rows 255 high, 4 columns and a viewport 600 high, top is 300 and
    // bottom 899. These fall in rows 1 and 3, so the items are 4 to 15; with 14 items the last is
    // 13. Partly visible rows count.
    const int top = std::max(0, -origin);
    const int bottom = std::max(top, viewport()->height() - 1 - origin);
    const qint64 first = std::min<qint64>(qint64(top / rowHeight) * columns, count - 1);
    const qint64 last = std::min<qint64>((qint64(bottom / rowHeight) + 1) * columns - 1, count - 1);
    return {first, last};
}

void ImageBrowserView::scrollIndexToVisible(qint64 index)
{
    if (index >= 0 && index < model_->rowCount())
        scrollTo(model_->index(int(index), modelColumn()), QAbstractItemView::EnsureVisible);
}

bool ImageBrowserView::isFirstResponder() const
{
    // Asks which widget holds the focus within its window, so the answer can stay yes while
    // another window is active.
    const QWidget* top = window();
    return top && top->focusWidget() == this;
}

// --- Pictures -----------------------------------------------------------------------------

int ImageBrowserView::pixelEdge() const
{
    // Device pixels: an edge of 200 at a ratio of 1.5 gives 300.
    return int(std::lround(layout_.edge * devicePixelRatioF()));
}

QImage ImageBrowserView::iconOf(const FileData& item) const
{
    // The package test comes first, so an item that is also a directory gets the package icon.
    const fileicons::IconName name = item.isPackage()     ? fileicons::package()
                                     : item.isDirectory() ? fileicons::folder()
                                                          : fileicons::forFileName(item.getFileName());
    return fileicons::image(name, QSize(layout_.edge, layout_.edge));
}

QImage ImageBrowserView::scaledImage(const FileData& item, const QImage& image, bool enlarge)
{
    // Made to the cell's size once per zoom: the loader's pictures are
    // larger, the up-folder picture smaller.
    const int edge = pixelEdge();
    const bool fits = image.width() <= edge && image.height() <= edge;
    // At an edge of 200 an image of 100 x 50 is returned untouched, or made 200 x 100 when
    // enlarging. An image whose longer side already equals the edge needs no work either way.
    if (fits && (!enlarge || std::max(image.width(), image.height()) == edge))
        return image;
    // The prefix sets these keys apart from those of keyFor, which start with the path. A new
    // image version gives a new key, so an outdated scaling is not found again.
    const QString key = QStringLiteral("image\n") + item.getFullPath() + QLatin1Char('\n')
                        + QString::number(item.imageVersion()) + QLatin1Char('\n') + QString::number(pixelEdge());
    if (std::optional<QImage> kept = GridPictures::shared().find(key))
        return *kept;
    const QImage scaled = (fits ? image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                : filepreview::fittedInto(image, QSize(edge, edge)))
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    GridPictures::shared().store(key, scaled);
    return scaled;
}

QImage ImageBrowserView::pictureOfImageFile(const FileData& item, qint64 row, bool& ready)
{
    const int edge = pixelEdge();
    const QString path = item.getFullPath();
    const QString key = GridPictures::keyFor(path, item.dateSeconds(), edge);
    if (std::optional<QImage> picture = GridPictures::shared().find(key)) {
        // A kept null image is a known failure: the cell is final and shows the file's icon.
        ready = true;
        return picture->isNull() ? iconOf(item) : *picture;
    }
    ready = false;
    // Each repaint comes through here, so a key already waiting must not be requested again.
    if (!pending_.contains(key)) {
        Pending pending;
        pending.row = row;
        pending.request = filepreview::requestThumbnail(path, QSize(edge, edge), [key, edge](const QImage& thumbnail) {
            // Scaled here, on the pool, so the main thread only draws.
            const QImage fitted =
                filepreview::fittedInto(thumbnail, QSize(edge, edge)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // The callback runs on the pool, but the cache belongs to the main thread, so storing
            // and announcing are queued there.
            QMetaObject::invokeMethod(
                &GridPictures::shared(),
                [key, fitted] {
                    // Kept as a copy made here: the kept pictures come and go
                    // in the main thread's own memory, never in the pool
                    // threads', which would hold on to what they once gave.
                    GridPictures::shared().store(key, fitted.copy());
                    // Must follow the store: the repaint this signal triggers looks the picture up
                    // in the cache.
                    Q_EMIT GridPictures::shared().pictureArrived(key);
                },
                Qt::QueuedConnection);
        });
        // The arrival is queued to the thread running this method, so it cannot be handled before
        // the key is in pending_.
        pending_.insert(key, pending);
    }
    // Null with ready false: the cell shows its texts alone until the picture arrives.
    return QImage();
}

void ImageBrowserView::pictureArrived(const QString& key)
{
    // The signal reaches every grid connected to the cache; one that did not ask for this key, or
    // has given it up, ignores it.
    const auto found = pending_.find(key);
    if (found == pending_.end())
        return;
    // Copied before the erase, which makes the iterator invalid.
    const qint64 row = found->row;
    pending_.erase(found);
    if (row < model_->rowCount())
        viewport()->update(visualRect(model_->index(int(row), modelColumn())));
}

void ImageBrowserView::dropStaleRequests(bool everything)
{
    // Without visible items the range is -1 to -1, and since rows start at 0 the test below then
    // gives up every request.
    const auto [first, last] = visibleItemIndexes();
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (everything || it->row < first || it->row > last) {
            it->request->giveUp();
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

ImageBrowserCell::Content ImageBrowserView::contentOf(qint64 row)
{
    ImageBrowserCell::Content content;
    FileData* item = model_->objectValue(int(row), -1);
    if (!item)
        return content;
    content.item = item;
    // The selection is the cursor row; marked items are a separate state kept in the item.
    content.selected = selectionModel() && selectionModel()->isRowSelected(int(row), QModelIndex());
    content.focused = isFirstResponder();
    // Holds for the cases below except image files, where pictureOfImageFile sets the flag itself.
    content.ready = true;
    // The order decides: the up-folder picture is the one that may be enlarged, then comes an
    // image the item already carries, then the pool for image files that are not folders, and the
    // icon for what is left.
    if (item->isUpDirectory()) {
        content.picture = scaledImage(*item, FileData::upFolderImage(), true);
    } else if (const QImage image = item->Image(); !image.isNull()) {
        content.picture = scaledImage(*item, image);
    } else if (!item->isDirectory() && isImageExtension(item->Ext())) {
        content.picture = pictureOfImageFile(*item, row, content.ready);
    } else {
        content.picture = iconOf(*item);
    }
    return content;
}

void ImageBrowserView::paintItem(QPainter& painter, const QRect& gridRect, qint64 row)
{
    const ImageBrowserCell::Content content = contentOf(row);
    ImageBrowserCell::paintCell(painter, content, layout_, gridRect, *appColorFont,
                                palette().color(QPalette::Mid));
}

bool ImageBrowserView::visibleCellsReady()
{
    const auto [first, last] = visibleItemIndexes();
    if (first < 0)
        return true;
    // contentOf also requests a missing picture. The loop stops at the first cell that is not
    // ready, so later ones may not have been asked for yet.
    for (qint64 row = first; row <= last; ++row)
        if (!contentOf(row).ready)
            return false;
    return true;
}

// --- Events -------------------------------------------------------------------------------

bool ImageBrowserView::event(QEvent* event)
{
    // Tab goes to the file view (the other pane), never along the focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // The base class would turn these keys into focus changes before keyPressEvent saw
            // them.
            keyPressEvent(key);
            return true;
        }
    }
    return QListView::event(event);
}

bool ImageBrowserView::viewportEvent(QEvent* event)
{
    // Tool tips are worked out at the pointer, for the cell under it.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const qint64 index = indexOfItemAtPoint(help->pos());
        if (FileData* item = index < 0 ? nullptr : model_->objectValue(int(index), -1))
            QToolTip::showText(help->globalPos(), plainToolTip(FileListModel::toolTip(*item)), viewport(),
                               itemFrameAtIndex(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

void ImageBrowserView::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text is passed on; text still being composed is not.
    if (!event->commitString().isEmpty())
        handler_->textInputHandler(event->commitString());
    event->accept();
}

void ImageBrowserView::keyPressEvent(QKeyEvent* event)
{
    // False from the handler means it has dealt with the key; true lets the list's own key
    // handling run. keyReleaseEvent follows the same rule.
    if (!handler_->keyDownHandler(event)) {
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ImageBrowserView::keyReleaseEvent(QKeyEvent* event)
{
    if (!handler_->keyUpHandler(event)) {
        event->accept();
        return;
    }
    QListView::keyReleaseEvent(event);
}

// The view is in single selection mode, so selecting all is left to the handler.
void ImageBrowserView::selectAll() { handler_->listSelectAll(); }

void ImageBrowserView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    viewport()->update();
}

void ImageBrowserView::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    // The selection frame loses the cursor colour.
    viewport()->update();
}

void ImageBrowserView::mousePressEvent(QMouseEvent* event)
{
    if (!mouse_.handler())
        QListView::mousePressEvent(event);
    else
        mouse_.press(event);
}

void ImageBrowserView::mouseMoveEvent(QMouseEvent* event)
{
    if (!mouse_.handler())
        QListView::mouseMoveEvent(event);
    else
        mouse_.move(event);
}

void ImageBrowserView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mouse_.handler())
        QListView::mouseReleaseEvent(event);
    else
        mouse_.release(event);
}

void ImageBrowserView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // False from the mouse helper ends the double click here. Otherwise the signal carries the
    // item's index, or -1 beside the cells.
    if (mouse_.handler() && !mouse_.doubleClick(event))
        return;
    Q_EMIT cellDoubleClicked(indexOfItemAtPoint(event->position()));
}

void ImageBrowserView::contextMenuEvent(QContextMenuEvent* event) { mouse_.contextMenu(event); }

void ImageBrowserView::dragEnterEvent(QDragEnterEvent* event) { mouse_.dragEnter(event); }

void ImageBrowserView::dragMoveEvent(QDragMoveEvent* event) { mouse_.dragMove(event); }

void ImageBrowserView::dragLeaveEvent(QDragLeaveEvent*) { mouse_.dragLeave(); }

void ImageBrowserView::dropEvent(QDropEvent* event) { mouse_.drop(event); }

void ImageBrowserView::paintEvent(QPaintEvent* event)
{
    {
        // In bands: the raster engine hands a large fill to a pool of
        // threads and waits for them, which on a busy machine stalls the
        // window; a band is filled on the spot.
        QPainter painter(viewport());
        const QColor background = appColorFont->backgroundColor();
        for (const QRect& rect : event->region())
            for (int top = rect.top(); top <= rect.bottom(); top += kBackgroundBand)
                painter.fillRect(QRect(rect.left(), top, rect.width(), std::min(kBackgroundBand, rect.bottom() + 1 - top)),
                                 background);
    }
    // The block above has ended its painter by now, as a widget takes one active painter at a
    // time. The base class then draws the items over the fill through the delegate.
    QListView::paintEvent(event);
}

void ImageBrowserView::scrollContentsBy(int dx, int dy)
{
    // The base class moves the contents first, so the visible range used to drop requests is the
    // one after the scroll.
    QListView::scrollContentsBy(dx, dy);
    dropStaleRequests(false);
    handler_->onScroll();
}

void ImageBrowserView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The columns depend on the viewport's width, so the grid is fitted again before requests are
    // checked against the visible range.
    updateGridSize();
    dropStaleRequests(false);
}
