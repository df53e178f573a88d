#pragma once
// The encoders behind saving images: Qt's writers where they write the whole
// format, our own for GIF (Qt writes none) and for icon files (Qt's writes a
// single entry). Each gives the whole file's bytes, or nothing on failure.
#include <QByteArray>
#include <QImage>

// Through a Qt image writer ("jpeg", "png", "tiff", "bmp").
QByteArray encodeWithWriter(const QImage& image, const char* format);

// A GIF89a of the image in at most 256 colours; pixels more than half
// transparent take a transparent index of their own.
QByteArray encodeGif(const QImage& image);

// An icns file of ten PNG entries, the icon set's sizes from 16 to 1024
// pixels, each made from the next larger one by stretching, so a picture
// that is not square is stretched to squares.
QByteArray encodeIcns(const QImage& image);
