#pragma once
#include <QRectF>

// The largest rectangle of the source's aspect ratio that fits the frame,
// centred in it, with origin floored and size ceiled to whole numbers; the
// null rectangle for an empty source or a frame without height.
QRectF aspectFitRect(const QRectF& source, const QRectF& frame);
