/*
 * Lays out and paints a picture with two lines of text beside it. The text's left edge is derived
 * from the picture's rectangle, so both follow the frame together. The vertical text positions are
 * fixed distances from the frame's top, whatever the picture's size.
 */
#include "dialogs/MyButtonCell.h"

#include "util/Geometry.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

namespace {

constexpr qreal titleTop = 12;
constexpr qreal subtitleTop = 36;

// The text with a shadow below and to the right of it; the shadow's blur is
// too small to show.
void drawShadowedText(QPainter& painter, const QPointF& topLeft, const QString& text, const QFont& font,
                      const QColor& color, const QColor& shadow, qreal offset)
{
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // drawText takes a baseline, so the ascent is added to the wanted top.
    const QPointF baseline(topLeft.x(), topLeft.y() + metrics.ascent());
    // The shadow goes first so that the text covers it.
    painter.setPen(shadow);
    painter.drawText(baseline + QPointF(offset, offset), text);
    painter.setPen(color);
    painter.drawText(baseline, text);
}

} // namespace

QRectF MyButtonCell::pictureRect(const QRectF& frame) const
{
    if (image.isNull())
        return QRectF();
    // A square picture in a 280 by 64 frame at the origin is fitted to 64 by 64, moved to (14, 10)
    // and cut to 44 by 44.
    QRectF rect = aspectFitRect(QRectF(QPointF(0, 0), QSizeF(image.size())), frame);
    rect.moveLeft(frame.left() + 14);
    rect.translate(0, 10);
    rect.setSize(rect.size() - QSizeF(20, 20));
    return rect;
}

qreal MyButtonCell::textColumnX(const QRectF& frame) const
{
    const QRectF picture = pictureRect(frame);
    // With that square picture the right edge is 14 + 44 = 58, so the text starts at 70.
    return picture.isNull() ? frame.left() + 12 : picture.right() + 12;
}

void MyButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, const QPalette& palette) const
{
    // The caller goes on using this painter for its focus frame, so the hints, font and pen set
    // here are undone at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF picture = pictureRect(frame);
    if (!picture.isNull())
        painter.drawImage(picture, image);

    const qreal x = textColumnX(frame);
    const QColor shadow = palette.color(QPalette::Dark);
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    titleFont.setPixelSize(16);
    drawShadowedText(painter, QPointF(x, frame.top() + titleTop), title, titleFont,
                     QColor::fromRgbF(0.0f, 0.49f, 0.98f, 1.0f), shadow, 1.25);
    QFont subtitleFont = QApplication::font();
    subtitleFont.setPixelSize(12);
    drawShadowedText(painter, QPointF(x, frame.top() + subtitleTop), alternateTitle, subtitleFont,
                     palette.color(QPalette::ButtonText), shadow, 1.0);
    painter.restore();
}
