/*
 * Lays out and paints the drag picture. render first measures the widest line, sizes the image
 * from that and the line count, then paints the plate and, downwards in equal steps, the icons and
 * texts. lineTexts and moreItemsLine supply the wording.
 */
#include "panes/DragImage.h"

#include "util/SystemHelpers.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace dragimage {

namespace {

constexpr int kMargin = 4;
constexpr int kIconGap = 8;
constexpr int kLineGap = 4;
constexpr int kCornerRadius = 4;

// QFont reports a pixel size of -1 when it was set in points; the point size is then taken as a
// number of pixels, unscaled.
int fontSize(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF());
}

} // namespace

QString moreItemsLine(qsizetype total)
{
    return QCoreApplication::translate("FileView", "More Items... (Total %1 items)").arg(total);
}

QStringList lineTexts(const QStringList& names)
{
    // Seven names give five lines and a last one with the total 7, which counts the listed items
    // too.
    QStringList lines = names.mid(0, kListedItems);
    if (names.size() > kListedItems)
        lines.append(moreItemsLine(names.size()));
    return lines;
}

QImage render(const QList<Entry>& listed, const QString& moreLine, const QFont& font, const QColor& background)
{
    if (listed.isEmpty())
        return QImage();
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const Entry& entry : listed)
        widest = std::max(widest, metrics.horizontalAdvance(entry.name));
    if (!moreLine.isEmpty())
        widest = std::max(widest, metrics.horizontalAdvance(moreLine));
    const int textHeight = metrics.height();
    const int icon = fontSize(font) + 4;
    // The icon is drawn from kMargin, so 4 of the 8 pixels of kIconGap stay visible: a 13 pixel
    // font gives an icon of 17, ending at 21, and text at 25.
    const int textX = icon + kIconGap;
    const int line = textHeight + kLineGap;
    const int lines = int(listed.size()) + (moreLine.isEmpty() ? 0 : 1);
    const QSize size(widest + textX + kMargin, lines * line + kMargin);

    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the corners outside the plate are not painted
    // later.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(QPointF(0, 0), size), kCornerRadius, kCornerRadius);
    painter.fillPath(plate, background);
    painter.setFont(font);
    painter.setPen(contrastTextColor(background));
    int top = kMargin;
    for (const Entry& entry : listed) {
        if (!entry.picture.isNull())
            painter.drawImage(QRect(kMargin, top + (textHeight - icon) / 2, icon, icon), entry.picture);
        painter.drawText(QRect(textX, top, widest, textHeight), Qt::AlignLeft | Qt::AlignVCenter, entry.name);
        top += line;
    }
    if (!moreLine.isEmpty())
        painter.drawText(QRect(textX, top, widest, textHeight), Qt::AlignLeft | Qt::AlignVCenter, moreLine);
    return picture;
}

} // namespace dragimage
