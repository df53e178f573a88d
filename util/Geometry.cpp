#include "util/Geometry.h"

#include <cmath>

QRectF aspectFitRect(const QRectF& source, const QRectF& frame)
{
    if (source.width() == 0 || source.height() == 0 || frame.height() <= 0)
        return QRectF();
    // The ratios in single precision, so sizes land on the same whole
    // numbers wherever a picture is fitted.
    const float rs = float(source.width() / source.height());
    const float rf = float(frame.width() / frame.height());
    float x, y, width, height;
    if (rf > rs) {
        height = float(frame.height());
        width = rs * float(frame.height());
        y = float(frame.y());
        x = float(frame.x()) + (float(frame.width()) - width) / 2.0f;
    } else {
        width = float(frame.width());
        height = float(frame.width()) / rs;
        x = float(frame.x());
        y = float(frame.y()) + (float(frame.height()) - height) / 2.0f;
    }
    return QRectF(std::floor(x), std::floor(y), std::ceil(width), std::ceil(height));
}
