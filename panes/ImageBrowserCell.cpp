/*
 * Computes a cell's geometry from a zoom and a theme, and paints the cell from a ready-made
 * description of its content. layoutFor measures once; the frame functions then derive the
 * rectangles from that layout, so painting and hit testing agree when they use the same layout.
 * paintCell draws the picture, then the texts, then the layers that layerForType grants. The
 * delegate's own methods pass straight to the grid, which gathers the content and calls back into
 * paintCell.
 */
#include "panes/ImageBrowserCell.h"

#include "model/ColorFont.h"
#include "model/FileData.h"
#include "panes/ImageBrowserView.h"
#include "platform/NativeName.h"
#include "util/Geometry.h"
#include "util/ImageTools.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kEdgePerZoom = 600;
// Lower bound of the picture's edge: a zoom of 0.1 gives 60 and is raised to 90.
constexpr int kMinEdge = 90;
// Upper bound of the edge, reached at a zoom of 0.6.
constexpr int kMaxEdge = 360;
// Between the grid's square and the cell frame, on every side: the
// selection frame reaches 5 beyond the cell.
constexpr int kGap = 8;
// Around the picture inside the cell.
constexpr int kPictureInset = 4;
// The title's bottom above the cell's bottom, and the subtitle band's height
// beyond the font's size.
constexpr int kTitleLift = 17;
constexpr int kSubtitleExtra = 12;
constexpr int kSelectionOutset = 5;
constexpr int kLayerBorder = 3;
constexpr int kLayerRadius = 6;
// Opacity of the tint over a marked cell, low enough for the picture to show through.
constexpr double kMarkedTint = 0.33;
// The rows of a picture drawn at a time (see paintCell).
constexpr int kPictureBand = 16;

QFont subtitleFont(const ColorFont& theme)
{
    QFont font; // the system font
    font.setPixelSize(std::max(1, theme.fontDefault().pixelSize() - 1));
    return font;
}

int fontPixels(const ColorFont& theme)
{
    const QFont& font = theme.fontDefault();
    // QFont reports a pixel size of -1 when its size was set in points; the line height stands in
    // then.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
}

void drawLayer(QPainter& painter, const ImageBrowserCell::Layer& layer)
{
    QPainterPath shape;
    // A pen is centred on its path, so the path moves in by half the border. A border of 3 then
    // covers the outermost 3 pixels of the frame and does not spill over its edge.
    const qreal half = layer.borderWidth / 2.0;
    shape.addRoundedRect(QRectF(layer.frame).adjusted(half, half, -half, -half), layer.cornerRadius,
                         layer.cornerRadius);
    if (layer.fill)
        painter.fillPath(shape, *layer.fill);
    if (layer.borderWidth > 0)
        painter.strokePath(shape, QPen(layer.border, layer.borderWidth));
    if (!layer.badge.isNull())
        painter.drawImage(layer.badgeAt, layer.badge);
}

} // namespace

int ImageBrowserCell::pictureEdge(double zoom)
{
    return std::clamp(int(std::lround(kEdgePerZoom * zoom)), kMinEdge, kMaxEdge);
}

ImageBrowserCell::Layout ImageBrowserCell::layoutFor(double zoom, const ColorFont& theme)
{
    Layout layout;
    layout.edge = pictureEdge(zoom);
    layout.titleHeight = QFontMetrics(theme.fontDefault()).height();
    layout.fontPixels = fontPixels(theme);
    return layout;
}

QSize ImageBrowserCell::cellSize(const Layout& layout)
{
    // With an edge of 200 and a title height of 16 the cell is 208 wide and 4 + 200 + 16 + 17 + 2
    // = 239 high. The last 2 are the space between picture and title.
    return QSize(layout.edge + 2 * kPictureInset, kPictureInset + layout.edge + layout.titleHeight + kTitleLift + 2);
}

QSize ImageBrowserCell::gridSize(const Layout& layout)
{
    // The 208 x 239 cell of the default layout needs a square of 224 x 255.
    return cellSize(layout) + QSize(2 * kGap, 2 * kGap);
}

QRect ImageBrowserCell::cellFrame(const Layout& layout, const QRect& gridRect)
{
    // A square wider than the cell (the grid spreads its columns over the
    // whole width) has the cell in its middle.
    const QSize cell = cellSize(layout);
    // A cell 208 wide in a square of 250 starts 21 pixels in. Vertically the offset is fixed,
    // because the squares widen but do not grow taller.
    return QRect(gridRect.x() + (gridRect.width() - cell.width()) / 2, gridRect.y() + kGap, cell.width(),
                 cell.height());
}

QRect ImageBrowserCell::imageFrame(const Layout& layout, const QRect& cell)
{
    return QRect(cell.x() + (cell.width() - layout.edge) / 2, cell.y() + kPictureInset, layout.edge, layout.edge);
}

QRect ImageBrowserCell::titleFrame(const Layout& layout, const QRect& cell)
{
    // Measured from the cell's bottom: in a cell 239 high the title ends at 222 and, at 16 high,
    // starts at 206, just under the picture that ends at 204.
    const int bottom = cell.y() + cell.height() - kTitleLift;
    return QRect(cell.x() + 4, bottom - layout.titleHeight, cell.width() - 8, layout.titleHeight);
}

QRect ImageBrowserCell::subtitleFrame(const Layout& layout, const QRect& cell)
{
    // The band hangs from the bottom of the selection frame, not of the cell. For a cell 239 high
    // and a font of 12 it is 24 high and runs from 220 to 244, which is 5 below the cell.
    const QRect selection = selectionFrame(cell);
    const int height = layout.fontPixels + kSubtitleExtra;
    return QRect(selection.x(), selection.y() + selection.height() - height, selection.width(), height);
}

QRect ImageBrowserCell::selectionFrame(const QRect& cell)
{
    // The outset must stay below the gap around the cell: 5 of 8 pixels leaves 3 on each side, so
    // the frames of neighbouring cells do not touch.
    return cell.adjusted(-kSelectionOutset, -kSelectionOutset, kSelectionOutset, kSelectionOutset);
}

QColor ImageBrowserCell::textColorFor(const FileData& item, const ColorFont& theme)
{
    // Later assignments win: marked beats the extension's colour, which beats the folder colour,
    // which beats the plain text colour.
    QColor color = theme.textColor();
    if (item.isDirectory())
        color = theme.directoryColor();
    if (theme.bExtColor() && !item.Ext().isEmpty()) {
        // The lookup is in lower case, so a colour is found only if the map's key is in lower case
        // too.
        const auto found = theme.colorMap().constFind(item.Ext().toLower());
        if (found != theme.colorMap().constEnd())
            color = *found;
    }
    if (item.Marked())
        color = theme.textColorMarked();
    return color;
}

const QImage& ImageBrowserCell::markedBadge()
{
    static const QImage badge = createImageFromResource(QStringLiteral("marked.png"));
    return badge;
}

std::optional<ImageBrowserCell::Layer> ImageBrowserCell::layerForType(LayerType type, const Content& content,
                                                                      const QRect& cell, const ColorFont& theme,
                                                                      const QColor& unfocusedSelection)
{
    // A cell without an item has no layers, and the cases below may use the item freely.
    if (!content.item)
        return std::nullopt;
    switch (type) {
    case LayerType::Foreground: {
        // The tint waits for the final picture, so a marked cell that is still loading shows its
        // mark only in the text colour.
        if (!content.item->Marked() || !content.ready)
            return std::nullopt;
        Layer layer;
        layer.frame = cell;
        QColor tint = theme.textColorMarked();
        tint.setAlphaF(float(kMarkedTint));
        layer.fill = tint;
        layer.border = theme.textColorMarked();
        layer.borderWidth = kLayerBorder;
        layer.cornerRadius = kLayerRadius;
        layer.badge = markedBadge();
        // The badge's right edge meets the cell's: in a cell 208 wide a badge of 20 starts at 188.
        layer.badgeAt = QPoint(cell.x() + cell.width() - layer.badge.width(), cell.y());
        return layer;
    }
    case LayerType::Selection: {
        if (!content.selected)
            return std::nullopt;
        Layer layer;
        layer.frame = selectionFrame(cell);
        // This layer has no fill, so the picture under the frame stays as it is.
        layer.border = content.focused ? theme.cursorColor() : unfocusedSelection;
        layer.borderWidth = kLayerBorder;
        layer.cornerRadius = kLayerRadius;
        return layer;
    }
    case LayerType::Background:
    case LayerType::Placeholder:
        return std::nullopt;
    }
    return std::nullopt;
}

void ImageBrowserCell::paintCell(QPainter& painter, const Content& content, const Layout& layout,
                                 const QRect& gridRect, const ColorFont& theme, const QColor& unfocusedSelection)
{
    if (!content.item)
        return;
    const FileData& item = *content.item;
    const QRect cell = cellFrame(layout, gridRect);
    // The hints, pen and font set below must not carry over to the next cell, which is drawn with
    // the same painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    if (!content.picture.isNull()) {
        // A picture that fits is drawn as it is, centred, pixel for pixel:
        // the grid hands over its pictures made to the cell's size, and a
        // scaled drawing would cost every repaint.
        const QRect frame = imageFrame(layout, cell);
        const QSize size = content.picture.deviceIndependentSize().toSize();
        if (size.width() <= frame.width() && size.height() <= frame.height()) {
            // A picture of 200 x 150 in a frame of 200 starts 25 pixels down. Its rows go out in
            // ten bands, the last one 6 rows high.
            const QPoint at(frame.x() + (frame.width() - size.width()) / 2,
                            frame.y() + (frame.height() - size.height()) / 2);
            // In bands, each drawn on the spot: the raster engine would spread
            // a whole picture over a pool of threads and wait for them, which
            // on a busy machine stalls the window.
            for (int top = 0; top < size.height(); top += kPictureBand)
                painter.drawImage(at + QPoint(0, top), content.picture,
                                  QRect(0, top, size.width(), std::min(kPictureBand, size.height() - top)));
        } else {
            // Reached when either side exceeds the frame; the picture is then shrunk with its
            // proportions kept.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(aspectFitRect(QRectF(QPointF(0, 0), size), frame), content.picture);
        }
    }

    const QColor color = textColorFor(item, theme);
    // The pen serves the title and the subtitle, since changing the font leaves it alone.
    painter.setPen(color);
    const QRect title = titleFrame(layout, cell);
    painter.setFont(theme.fontDefault());
    const QString name = platform::displayName(item.imageTitle());
    painter.drawText(title, Qt::AlignHCenter | Qt::AlignVCenter,
                     QFontMetrics(theme.fontDefault()).elidedText(name, Qt::ElideMiddle, title.width()));
    const QString subtitle = item.imageSubtitle();
    if (!subtitle.isEmpty()) {
        const QFont font = subtitleFont(theme);
        painter.setFont(font);
        const QRect band = subtitleFrame(layout, cell);
        painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(platform::displayName(subtitle), Qt::ElideMiddle, band.width()));
    }

    // The layers come after the texts, so the tint also lies over the title, and the selection
    // frame is drawn last, on top of a marked cell's border.
    for (const LayerType type : {LayerType::Foreground, LayerType::Selection})
        if (const std::optional<Layer> layer = layerForType(type, content, cell, theme, unfocusedSelection))
            drawLayer(painter, *layer);
    painter.restore();
}

// The grid is also the QObject parent and deletes this delegate, so the plain pointer does not
// outlive it.
ImageBrowserCell::ImageBrowserCell(ImageBrowserView* grid) : QStyledItemDelegate(grid), grid_(grid) {}

void ImageBrowserCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The selected and focused flags of the option are not used; the grid works them out from the
    // row.
    grid_->paintItem(*painter, option.rect, index.row());
}

QSize ImageBrowserCell::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return grid_->gridSize();
}
