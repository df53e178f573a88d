#pragma once
#include <QSizeF>
#include <QString>

// The pixel size of an image file read from its header, without decoding the
// picture; width and height exchanged for EXIF orientations 6 and 8. Zero for
// anything that is not a regular file after following links (so a FIFO named
// x.jpg never blocks), a missing path, or a file without an image header.
QSizeF imageSize(const QString& path);
