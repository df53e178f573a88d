/*
 * Encodes one-colour pictures in memory and, for JPEG, splices in a hand-built EXIF block.
 */
#include "ImageFixtures.h"

#include <QBuffer>
#include <QImage>

QByteArray encodedImage(int width, int height, const char* format, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray jpegWithOrientation(int width, int height, quint16 orientation, QColor color)
{
    QByteArray jpeg = encodedImage(width, height, "JPEG", color);
    // The length is explicit because the text holds zero bytes. The block's size, 0x22 or 34,
    // counts itself: 2 + 6 + 8 + 2 + 12 + 4. "MM" means high byte first, so orientation 6 is
    // appended as 00 06.
    QByteArray exif("\xFF\xE1\x00\x22" "Exif\0\0" "MM\x00\x2A\x00\x00\x00\x08"
                    "\x00\x01" "\x01\x12\x00\x03\x00\x00\x00\x01", 4 + 6 + 8 + 2 + 8);
    exif.append(char(orientation >> 8)).append(char(orientation & 0xff));
    exif.append(QByteArray(6, '\0')); // value padding and "no next IFD"
    jpeg.insert(2, exif);             // right after the start-of-image marker
    return jpeg;
}
