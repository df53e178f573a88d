/*
 * Paints a tree row in layers: first the background or the style's selection panel, then the icon,
 * then the elided name. The painting takes both rectangles from the same two static functions,
 * which treat an empty image size as no icon. The size hint adds up the same gaps, so a change to
 * one needs the other.
 */
#include "panes/ImageAndTextCell.h"

#include "model/ColorFont.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int kGap = 3;

} // namespace

ImageAndTextCell::ImageAndTextCell(QObject* parent) : QStyledItemDelegate(parent) {}

QImage ImageAndTextCell::imageOf(const QModelIndex& index)
{
    return index.data(Qt::DecorationRole).value<QImage>();
}

QRect ImageAndTextCell::imageFrame(const QRect& cell, const QSize& image)
{
    if (image.isEmpty())
        return QRect(cell.left(), cell.top(), 0, cell.height());
    // With a cell 20 high and an icon 15 high the difference is 5, and (5 + 1) / 2 puts the icon 3
    // pixels down. A taller icon gives a negative difference and starts above the cell's top.
    const int difference = cell.height() - image.height();
    // Half the difference, rounded up.
    const int top = cell.top() + (difference + (difference > 0 ? 1 : 0)) / 2;
    return QRect(cell.left() + kGap, top, image.width(), image.height());
}

QRect ImageAndTextCell::textFrame(const QRect& cell, const QSize& image)
{
    // An icon 16 wide spans 3 to 19 from the cell's left edge, so the text starts at 16 + 3 + 3 =
    // 22. Without an icon it starts at 3.
    const int imagePart = image.isEmpty() ? 0 : image.width() + kGap;
    return cell.adjusted(imagePart + kGap, 0, 0, 0);
}

void ImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorFont& theme = *appColorFont;
    const bool highlighted = option.state & QStyle::State_Selected;
    painter->save();
    if (highlighted) {
        // The option is const, so the style gets a filled-in copy to draw the panel from.
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, option.widget);
    } else {
        painter->fillRect(option.rect, theme.backgroundColor());
    }
    const QImage image = imageOf(index);
    if (!image.isNull())
        painter->drawImage(imageFrame(option.rect, image.size()), image);
    painter->setFont(theme.fontDefault());
    painter->setPen(highlighted ? QColor(Qt::black) : theme.textColor());
    const QRect text = textFrame(option.rect, image.size());
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->drawText(text, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                      QFontMetrics(theme.fontDefault()).elidedText(name, Qt::ElideRight, text.width()));
    painter->restore();
}

QSize ImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QImage image = imageOf(index);
    const QFontMetrics metrics(appColorFont->fontDefault());
    const int text = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * kGap;
    const int width = text + (image.isNull() ? 0 : image.width() + kGap);
    // A theme height of zero or less still gives a row one pixel high.
    const int height = int(std::max<qint64>(appColorFont->cellHeight(), 1));
    (void)option;
    return QSize(width, height);
}
