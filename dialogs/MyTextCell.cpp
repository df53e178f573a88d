/*
 * Paints the label's text itself, so that it can add a shadow and centre wrapped text by its
 * measured height. Measuring and drawing share textFlags, so both break lines alike.
 */
#include "dialogs/MyTextCell.h"

#include <QFontMetricsF>
#include <QPainter>

MyTextCell::MyTextCell(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void MyTextCell::setTextColor(const QColor& color)
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

int MyTextCell::textFlags() const { return int(alignment() & Qt::AlignHorizontal_Mask) | Qt::TextWordWrap; }

QRectF MyTextCell::titleRectForBounds(const QRectF& bounds) const
{
    const QFontMetricsF metrics(font());
    const qreal textHeight = metrics.boundingRect(bounds, textFlags(), text()).height();
    // Text 20 high in bounds 40 high gives 20 / 2 - 1 = 9, and the rectangle is 31 high. Text
    // taller than the bounds gives a negative inset and starts above them.
    const qreal inset = (bounds.height() - textHeight) / 2 - 1;
    return QRectF(bounds.left(), bounds.top() + inset, bounds.width(), bounds.height() - inset);
}

void MyTextCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const QRectF area = titleRectForBounds(QRectF(contentsRect()));
    const int flags = textFlags() | Qt::AlignTop;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawText(area.translated(1.25, 1.25), flags, text());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, flags, text());
}
