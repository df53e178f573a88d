#pragma once
// The whole-image operations the program shares: loading a picture file,
// drawing centred, inverting, resizing stretched or fitted, rounded corners,
// flipping, quarter turns, and saving by the file's extension. One point is
// one pixel: every image made here is a canvas of the given size.
//
// Images are QImage, so every operation runs on any thread; nothing is kept
// between calls. A null image in gives a null image out.
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// The picture in the file at its pixel size, orientation applied; null when
// the file cannot be read as a picture (not a regular file, no decoder, over
// the size limit of ImageReading.h).
QImage imageWithPath(const QString& path);

// Draws the whole image into the largest rectangle of its aspect ratio that
// fits the frame, centred.
void drawInRectCenter(QPainter& painter, const QImage& image, const QRectF& frame);

// A new image of the same size with every colour inverted; alpha is kept.
QImage invertImage(const QImage& image);

// A transparent canvas of the size with the whole image fitted into it,
// aspect kept and centred; the image itself drawn over the whole canvas when
// the sizes are equal.
QImage resizeImageWithRatio(const QImage& image, const QSize& size);

// A canvas of the size with the whole image stretched over it.
QImage resizeImage(const QImage& image, const QSize& size);

// The image clipped to a rounded rectangle of those radii over its whole
// area.
QImage roundedConersImage(const QImage& image, int xRadius, int yRadius);

// Turned upside down (vertical YES) or mirrored left to right (NO).
QImage flipImage(const QImage& image, bool vertical);

// Turned by a quarter, clockwise or counter-clockwise; width and height
// exchanged.
QImage rotateImage(const QImage& image, bool clockwise);

// Writes the image in the format its path's extension names, ignoring case:
// "jpg"/"jpeg", "png", "gif", "tif"/"tiff", "bmp", or "icns" (the ten PNG
// sizes of an icon set in one icon file). YES only when the whole file was
// written; any other extension, and an image without width or height,
// write nothing and give NO. An existing file is replaced in one step.
bool saveAsImageWithName(const QImage& image, const QString& path);

// The image as a premultiplied 32-bit bitmap (blue, green, red, alpha in
// memory); null for an image without width or height.
QImage createCGImageFromImage(const QImage& image);

// Writes the bitmap to the path in the format of a type identifier
// ("public.jpeg", "public.png", "com.compuserve.gif", "public.tiff",
// "com.microsoft.bmp"); YES when the whole file was written.
bool writeImageToFile(const QImage& bitmap, const QString& path, const QString& typeIdentifier);

// The first picture of an image file among the program's resources, by file
// name with its extension; null when missing or unreadable.
QImage createImageFromResource(const QString& name);

// The file's thumbnail (FilePreview.h) at the size, else its icon at the
// size after half a second at most; null for an empty path. In icon mode
// the thumbnail is fitted into a canvas of the size, so it stands square in
// a row; otherwise it is at most the size, aspect kept.
QImage imageWithPreviewOfFileAtPath(const QString& path, const QSize& size, bool asIcon);

// imageWithPreviewOfFileAtPath with icon mode NO.
QImage imageWithPath(const QString& path, const QSize& size);
