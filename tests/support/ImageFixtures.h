#pragma once
// Picture files made in memory for the image tests.
#include <QByteArray>
#include <QColor>

// A picture of one colour in a format Qt writes ("PNG", "JPEG", ...).
QByteArray encodedImage(int width, int height, const char* format, QColor color = Qt::red);

// A JPEG with an EXIF block that holds only the orientation tag.
QByteArray jpegWithOrientation(int width, int height, quint16 orientation, QColor color = Qt::red);
