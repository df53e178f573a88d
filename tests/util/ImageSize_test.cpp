#include "util/ImageSize.h"

#include "support/TempTree.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray encoded(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A JPEG with an EXIF block that holds only the orientation tag.
QByteArray jpegWithOrientation(int width, int height, quint16 orientation)
{
    QByteArray jpeg = encoded(width, height, "JPEG");
    QByteArray exif("\xFF\xE1\x00\x22" "Exif\0\0" "MM\x00\x2A\x00\x00\x00\x08"
                    "\x00\x01" "\x01\x12\x00\x03\x00\x00\x00\x01", 4 + 6 + 8 + 2 + 8);
    exif.append(char(orientation >> 8)).append(char(orientation & 0xff));
    exif.append(QByteArray(6, '\0')); // value padding and "no next IFD"
    jpeg.insert(2, exif);             // right after the start-of-image marker
    return jpeg;
}

TEST(ImageSize, ReadsHeadersAndHonoursQuarterTurns)
{
    TempTree tree;
    const struct { const char* name; QByteArray bytes; QSizeF size; } cases[] = {
        {"plain.png", encoded(40, 30, "PNG"), {40, 30}},
        {"plain.jpg", encoded(40, 30, "JPEG"), {40, 30}},
        {"turned6.jpg", jpegWithOrientation(40, 30, 6), {30, 40}},
        {"turned8.jpg", jpegWithOrientation(40, 30, 8), {30, 40}},
        {"upsideDown.jpg", jpegWithOrientation(40, 30, 3), {40, 30}},
        {"misnamed.txt", encoded(12, 7, "PNG"), {12, 7}},
        {"text.png", "not a picture", {0, 0}},
        {"empty.png", "", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imageSize(tree.file(c.name, c.bytes)), c.size);
    }
    tree.symlink("link.png", tree.path("plain.png"));
    EXPECT_EQ(imageSize(tree.path("link.png")), QSizeF(40, 30));
    EXPECT_EQ(imageSize(tree.folder("folder.png")), QSizeF(0, 0));
    EXPECT_EQ(imageSize(tree.path("missing.png")), QSizeF(0, 0));
    EXPECT_EQ(imageSize(QString()), QSizeF(0, 0));
}

TEST(ImageSize, AFifoNamedLikeAPictureDoesNotBlock)
{
    TempTree tree;
    const QString fifo = tree.path("x.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(imageSize(fifo), QSizeF(0, 0));
}

} // namespace
