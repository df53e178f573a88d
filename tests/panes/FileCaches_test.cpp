// The shared caches: their keys, their bounds and what a reset empties.
#include "panes/FileCaches.h"

#include "panes/FileViewController.h"

#include <gtest/gtest.h>

namespace {

using namespace filecaches;

// A square filled with an opaque colour made from the seed, so pictures with different seeds can
// be told apart by one pixel: seed 1 gives 0xFF000001. Each pixel takes four bytes, on which the
// size tests rely.
QImage picture(int side, int seed)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgb(QRgb(0xFF000000u | quint32(seed))));
    return image;
}

// The caches belong to the process, so they are emptied before each test and again after it, for
// the tests of other fixtures.
class Caches : public ::testing::Test {
protected:
    void SetUp() override
    {
        fileIconCache().clear();
        packageSizeCache().clear();
        folderPreviewCache().clear();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(Caches, KeysAreThePathAndTheWholeSeconds)
{
    // The two kinds of key differ in their separator: ";" for files and "-" for previews.
    EXPECT_EQ(fileKey(QStringLiteral("/a/b.txt"), 1700000000), QStringLiteral("/a/b.txt;1700000000"));
    EXPECT_EQ(previewKey(QStringLiteral("/a/Photos"), 1700000001), QStringLiteral("/a/Photos-1700000001"));
}

TEST_F(Caches, ANewPreviewWith513HeldDropsTheOldest)
{
    FolderPreviewCache& cache = folderPreviewCache();
    const QImage small = picture(4, 1);
    // Fills the cache exactly to its limit with p0 as the oldest; the next new key must push out
    // that one.
    for (int i = 0; i < 513; ++i)
        cache.store(QStringLiteral("/p%1-1").arg(i), small);
    ASSERT_EQ(cache.count(), 513);
    cache.store(QStringLiteral("/new-1"), small);
    EXPECT_EQ(cache.count(), 513);
    EXPECT_FALSE(cache.find(QStringLiteral("/p0-1")));
    EXPECT_TRUE(cache.find(QStringLiteral("/p1-1")));
    EXPECT_TRUE(cache.find(QStringLiteral("/new-1")));

    // Stored again, a key moves to the newest place and is held once: the
    // next eviction takes the one after it, and the live preview stays.
    cache.store(QStringLiteral("/p1-1"), picture(4, 2));
    EXPECT_EQ(cache.count(), 513);
    EXPECT_EQ(cache.keys().back(), QStringLiteral("/p1-1"));
    EXPECT_EQ(cache.keys().count(QStringLiteral("/p1-1")), 1);
    cache.store(QStringLiteral("/newer-1"), small);
    EXPECT_TRUE(cache.find(QStringLiteral("/p1-1")));
    // The second picture has replaced the first under the same key.
    EXPECT_EQ(cache.find(QStringLiteral("/p1-1"))->pixel(0, 0), picture(4, 2).pixel(0, 0));
    // With p1 moved to the end, p2 was the oldest and went in its place.
    EXPECT_FALSE(cache.find(QStringLiteral("/p2-1")));
}

TEST_F(Caches, PreviewsStayWithin256MiB)
{
    FolderPreviewCache& cache = folderPreviewCache();
    for (int i = 0; i < 1000; ++i) {
        cache.store(QStringLiteral("/big%1-1").arg(i), picture(512, i));
        // Checked after every store, so the limit holds all the way through and not just at the
        // end.
        ASSERT_LE(cache.bytes(), FolderPreviewCache::kMaxBytes);
    }
    // 512 x 512 x 4 bytes = 1 MiB each: the newest 256 fit.
    EXPECT_EQ(cache.count(), 256);
    // Of the numbers 0 to 999 the last 256 are 744 to 999, which makes 743 the newest one dropped.
    EXPECT_TRUE(cache.find(QStringLiteral("/big999-1")));
    EXPECT_FALSE(cache.find(QStringLiteral("/big743-1")));
    // Over 256 MiB alone; its pixels are never touched.
    cache.store(QStringLiteral("/huge-1"), QImage(8193, 8193, QImage::Format_ARGB32_Premultiplied));
    // 8193 x 8193 x 4 is 268,500,996 bytes, just over the limit of 268,435,456. Such a picture is
    // not kept, and it pushes out none of the others.
    EXPECT_FALSE(cache.find(QStringLiteral("/huge-1")));
    EXPECT_EQ(cache.count(), 256);
}

TEST_F(Caches, ATrimKeepsTheNewest500)
{
    for (int i = 0; i < 600; ++i) {
        fileIconCache().store(fileKey(QStringLiteral("/f%1").arg(i), 1), picture(22, i));
        packageSizeCache().store(fileKey(QStringLiteral("/p%1.app").arg(i), 1), quint64(i));
    }
    // 600 entries cut to 500 lose the oldest hundred, 0 to 99, so f100 is the first one left.
    fileIconCache().trim(kKeysKeptAfterRun);
    packageSizeCache().trim(kKeysKeptAfterRun);
    EXPECT_EQ(fileIconCache().count(), 500);
    EXPECT_EQ(packageSizeCache().count(), 500);
    EXPECT_FALSE(fileIconCache().find(fileKey(QStringLiteral("/f99"), 1)));
    EXPECT_TRUE(fileIconCache().find(fileKey(QStringLiteral("/f100"), 1)));
    EXPECT_EQ(packageSizeCache().find(fileKey(QStringLiteral("/p599.app"), 1)), quint64(599));
    // 500 icons of 22 x 22: 1,936 bytes each, under 2 MB.
    EXPECT_EQ(fileIconCache().find(fileKey(QStringLiteral("/f100"), 1))->sizeInBytes(), 1936);
}

TEST_F(Caches, AResetEmptiesIconsAndPreviewsButKeepsSizes)
{
    fileIconCache().store(QStringLiteral("/a;1"), picture(22, 1));
    folderPreviewCache().store(QStringLiteral("/b-1"), picture(8, 1));
    packageSizeCache().store(QStringLiteral("/c.app;1"), 42);
    FileViewController::resetThumbnailCache();
    EXPECT_EQ(fileIconCache().count(), 0);
    EXPECT_EQ(folderPreviewCache().count(), 0);
    // The byte count must fall with the entries, or later previews would be dropped for space that
    // is no longer used.
    EXPECT_EQ(folderPreviewCache().bytes(), 0);
    // Sizes do not depend on thumbnails, so a reset leaves them.
    EXPECT_EQ(packageSizeCache().find(QStringLiteral("/c.app;1")), quint64(42));
}

} // namespace
