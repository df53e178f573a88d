/*
 * Loads, draws, reshapes and saves pictures. Resizing and rounding paint the source onto a new
 * transparent canvas, while flips, quarter turns and inversion use QImage's own operations; the
 * caller's picture is not changed. Saving converts to one pixel format, chooses the encoder by the
 * path's extension, builds the whole file in memory and only then replaces the target, so a failed
 * encoding leaves an existing file as it was.
 */
#include "util/ImageTools.h"

#include "platform/NativeName.h"
#include "platform/WholeFile.h"
#include "util/Geometry.h"
#include "util/ImageEncoders.h"
#include "util/ImageReading.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace {

QImage transparentCanvas(const QSize& size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without the fill, leftovers would show wherever
    // nothing is drawn.
    canvas.fill(Qt::transparent);
    return canvas;
}

// A transparent canvas of the size with the whole image drawn into the
// rectangle.
QImage drawnInto(const QImage& image, const QSize& size, const QRectF& target)
{
    QImage canvas = transparentCanvas(size);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    return canvas;
}

bool isUsable(const QImage& image)
{
    return !image.isNull() && image.width() > 0 && image.height() > 0;
}

QString extensionOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot must come after the first character of the file name: "/a/b.PNG" gives "png", while
    // "/a/.png" and "/a.b/c" give nothing.
    if (dot <= slash + 1)
        return QString();
    return path.mid(dot + 1).toLower();
}

// The writers' formats by type identifier.
QByteArray encodedAs(const QImage& bitmap, const QString& typeIdentifier)
{
    if (typeIdentifier == QLatin1String("public.jpeg"))
        return encodeWithWriter(bitmap, "jpeg");
    if (typeIdentifier == QLatin1String("public.png"))
        return encodeWithWriter(bitmap, "png");
    if (typeIdentifier == QLatin1String("public.tiff"))
        return encodeWithWriter(bitmap, "tiff");
    if (typeIdentifier == QLatin1String("com.microsoft.bmp"))
        return encodeWithWriter(bitmap, "bmp");
    if (typeIdentifier == QLatin1String("com.compuserve.gif"))
        return encodeGif(bitmap);
    // An identifier not listed gives no bytes, which writeBytes reports as failure.
    return QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    // Empty bytes mean that encoding failed; testing them first keeps the target from being
    // replaced by an empty file.
    return !bytes.isEmpty() && platform::replaceFileAtomically(platform::toNative(path), bytes) == 0;
}

} // namespace

QImage imageWithPath(const QString& path)
{
    // No isOpen test is needed: for a file that did not open the stored size stays invalid, and
    // readFullSize returns null.
    ImageFileReader file(path);
    return file.readFullSize();
}

void drawInRectCenter(QPainter& painter, const QImage& image, const QRectF& frame)
{
    if (!isUsable(image))
        return;
    const QRectF target = aspectFitRect(QRectF(image.rect()), frame);
    // A frame without width or height gives an empty target, and nothing is drawn.
    if (!target.isEmpty())
        painter.drawImage(target, image);
}

QImage invertImage(const QImage& image)
{
    if (!isUsable(image))
        return image;
    // Colours are inverted as stored, not premultiplied, so a translucent
    // pixel keeps its alpha and gets the opposite colour.
    QImage inverted = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    inverted.invertPixels(QImage::InvertRgb);
    return inverted;
}

QImage resizeImageWithRatio(const QImage& image, const QSize& size)
{
    if (!isUsable(image) || size.isEmpty())
        return QImage();
    // The same size needs no arithmetic, but the result is still a new premultiplied canvas, as
    // for other sizes.
    if (image.size() == size)
        return drawnInto(image, size, QRectF(QPointF(0, 0), QSizeF(size)));
    // In single precision, so every fitted picture lands on the same
    // fractions.
    const float sw = float(image.width());
    const float sh = float(image.height());
    const float tw = float(size.width());
    const float th = float(size.height());
    const float rw = tw / sw;
    const float rh = th / sh;
    // The smaller ratio makes both sides fit. 200 by 100 into 64 by 64 gives ratios 0.32 and 0.64,
    // so the picture becomes 64 by 32 with y = 16. A ratio above 1 enlarges a small picture.
    const float r = std::min(rw, rh);
    const float width = sw * r;
    const float height = sh * r;
    float x = 0;
    float y = 0;
    if (rh > rw)
        y = (th - height) / 2.0f; // centred in both directions of y
    else if (rw > rh)
        x = (tw - width) / 2.0f;
    return drawnInto(image, size, QRectF(x, y, width, height));
}

// Stretches to the full size without keeping the aspect; encodeIcns relies on this to get its
// squares.
QImage resizeImage(const QImage& image, const QSize& size)
{
    if (!isUsable(image) || size.isEmpty())
        return QImage();
    return drawnInto(image, size, QRectF(QPointF(0, 0), QSizeF(size)));
}

QImage roundedConersImage(const QImage& image, int xRadius, int yRadius)
{
    if (!isUsable(image))
        return QImage();
    QImage canvas = transparentCanvas(image.size());
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(canvas.rect()), xRadius, yRadius);
    // Set before drawing, so the corners outside the path keep the canvas's transparency. The
    // radii are in pixels.
    painter.setClipPath(clip);
    painter.drawImage(0, 0, image);
    return canvas;
}

QImage flipImage(const QImage& image, bool vertical)
{
    if (!isUsable(image))
        return QImage();
    // The first argument of mirrored is horizontal: vertical false swaps left and right, true
    // swaps top and bottom.
    return image.mirrored(!vertical, vertical);
}

// Width and height change places: 40 by 30 becomes 30 by 40. Positive angles turn clockwise
// because y points down.
QImage rotateImage(const QImage& image, bool clockwise)
{
    if (!isUsable(image))
        return QImage();
    // A quarter turn moves whole pixels; Qt takes its exact path for it.
    return image.transformed(QTransform().rotate(clockwise ? 90 : -90));
}

QImage createCGImageFromImage(const QImage& image)
{
    if (!isUsable(image))
        return QImage();
    // Gives whatever is saved the same pixel layout, with alpha kept.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool writeImageToFile(const QImage& bitmap, const QString& path, const QString& typeIdentifier)
{
    if (!isUsable(bitmap))
        return false;
    return writeBytes(path, encodedAs(bitmap, typeIdentifier));
}

bool saveAsImageWithName(const QImage& image, const QString& path)
{
    const QImage bitmap = createCGImageFromImage(image);
    if (bitmap.isNull())
        return false;
    // The extension alone decides the format; with none, or one not listed, the result is false
    // and nothing is written.
    const QString ext = extensionOf(path);
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return writeImageToFile(bitmap, path, QStringLiteral("public.jpeg"));
    if (ext == QLatin1String("png"))
        return writeImageToFile(bitmap, path, QStringLiteral("public.png"));
    if (ext == QLatin1String("gif"))
        return writeImageToFile(bitmap, path, QStringLiteral("com.compuserve.gif"));
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return writeImageToFile(bitmap, path, QStringLiteral("public.tiff"));
    if (ext == QLatin1String("bmp"))
        return writeImageToFile(bitmap, path, QStringLiteral("com.microsoft.bmp"));
    // Icon files have no identifier in encodedAs, so they go straight to their encoder.
    if (ext == QLatin1String("icns"))
        return writeBytes(path, encodeIcns(bitmap));
    return false;
}

QImage createImageFromResource(const QString& name)
{
    // Only a bare name is taken; one with a slash would be a path instead of an entry of the
    // images folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QImage();
    QImageReader reader(QStringLiteral(":/images/") + name);
    // Null when the resource is missing or cannot be decoded.
    return reader.read();
}
