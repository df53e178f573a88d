/*
 * Draws the label's text itself: paintEvent measures the font, gets the text rectangle from
 * titleRectForBounds and lets the style draw there.
 */
#include "util/VerticallyCenteredTextFieldCell.h"

#include <QPainter>
#include <QStyle>

VerticallyCenteredTextFieldCell::VerticallyCenteredTextFieldCell(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QRectF VerticallyCenteredTextFieldCell::titleRectForBounds(const QRectF& bounds, qreal textHeight)
{
    QRectF rect = bounds;
    const qreal y = bounds.y() + (bounds.height() - textHeight) / 2 - 1;
    // The bottom edge stays in place: bounds at y 0 with height 20 and text height 14 give y 2 and
    // height 18.
    rect.setHeight(bounds.height() - (y - bounds.y()));
    rect.moveTop(y);
    return rect;
}

void VerticallyCenteredTextFieldCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = contentsRect();
    const qreal textHeight = fontMetrics().height();
    const QRect rect = titleRectForBounds(bounds, textHeight).toAlignedRect();
    // Vertical alignment bits are dropped because the rectangle already places the text.
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    style()->drawItemText(&painter, rect, int(horizontal | Qt::AlignTop | Qt::TextSingleLine), palette(),
                          isEnabled(), text(), foregroundRole());
}
