/*
 * Gives a picture's shown size in floating point, with invalid sizes becoming zero.
 */
#include "util/ImageSize.h"

#include "util/ImageReading.h"

QSizeF imageSize(const QString& path)
{
    ImageFileReader file(path);
    const QSize size = file.shownSize();
    if (!size.isValid())
        return QSizeF(0, 0);
    return QSizeF(size.width(), size.height());
}
