/*
 * Renders an SVG resource through QPainter into a premultiplied ARGB image that is first cleared,
 * since a new QImage starts with uninitialised pixels.
 */
#include "util/SvgImage.h"

#include <QPainter>
#include <QSvgRenderer>

QImage renderSvgImage(const QString& resource, int side)
{
    QSvgRenderer renderer(resource);
    if (!renderer.isValid() || side <= 0)
        return QImage();
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}
