/*
 * Checks what imageSize reports for files written into a temporary folder: pictures, turned
 * photos, non-pictures, links, folders and missing paths. Whatever cannot be read as a picture
 * must give 0 x 0.
 */
#include "util/ImageSize.h"

#include "support/ImageFixtures.h"
#include "support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(ImageSize, ReadsHeadersAndHonoursQuarterTurns)
{
    TempTree tree;
    // Orientations 6 and 8 are quarter turns, so a stored 40 x 30 reports 30 x 40; 3 is a half
    // turn and keeps 40 x 30. The misnamed row shows that content, not the extension, decides.
    const struct { const char* name; QByteArray bytes; QSizeF size; } cases[] = {
        {"plain.png", encodedImage(40, 30, "PNG"), {40, 30}},
        {"plain.jpg", encodedImage(40, 30, "JPEG"), {40, 30}},
        {"turned6.jpg", jpegWithOrientation(40, 30, 6), {30, 40}},
        {"turned8.jpg", jpegWithOrientation(40, 30, 8), {30, 40}},
        {"upsideDown.jpg", jpegWithOrientation(40, 30, 3), {40, 30}},
        {"misnamed.txt", encodedImage(12, 7, "PNG"), {12, 7}},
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
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(imageSize(fifo), QSizeF(0, 0));
}

} // namespace
