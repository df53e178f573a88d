// The volume of a path, over a volume table the test fills in.
#include "model/Volumes.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

TEST(Volumes, TagOfThePathsVolume)
{
    setVolumePathsByTag({{0, "/"},
                         {1, "/media/ann/Data"},
                         {2, "/media/ann/Data/inner"},
                         {3, "/media/ann/Photos/"},
                         {4, "/media/ann/Data"}});
    const struct {
        const char* path;
        qint64 tag;
    } rows[] = {
        {"/media/ann/Data/x", 1},
        {"/media/ann/Data", 1},
        {"/media/ann/Data/", 1},
        {"/media/ann/DataSet", 0},              // a prefix must end at a "/"
        {"/media/ann/data/x", 0},               // compared exactly
        {"/media/ann/Data/inner/deep/file", 2}, // the longest mount point wins
        {"/media/ann/Data/innerX", 1},
        {"/media/ann/Photos/a.jpg", 3},         // a trailing "/" in the table
        {"/media/ann/Photos", 3},
        {"/home/ann", 0},
        {"/", 0},
        {"relative/path", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(volumeTagForPath(row.path), row.tag);
    }
}

TEST(Volumes, RootAndEmptyTables)
{
    setVolumePathsByTag({});
    EXPECT_EQ(volumeTagForPath("/media/x"), 0);
    setVolumePathsByTag({{5, "/media/x"}});
    EXPECT_EQ(volumeTagForPath("/media/x/y"), 5);
    EXPECT_EQ(volumeTagForPath("/home"), 0);
    setVolumePathsByTag({{0, "/"}, {1, "/media/x"}});
    EXPECT_EQ(volumePathsByTag().value(1), "/media/x");
}

// Workers look paths up while the panes replace the table.
TEST(Volumes, LookUpsWhileTheTableIsReplaced)
{
    const VolumeTable first{{0, "/"}, {1, "/media/a"}};
    const VolumeTable second{{0, "/"}, {1, "/media/b"}, {2, "/media/a"}};
    setVolumePathsByTag(first);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    QThread* reader = QThread::create([&] {
        while (!stop) {
            const qint64 tag = volumeTagForPath("/media/a/file");
            if (tag != 1 && tag != 2)
                ++wrong;
        }
    });
    reader->start();
    for (int i = 0; i < 2000; ++i)
        setVolumePathsByTag(i % 2 ? first : second);
    stop = true;
    reader->wait();
    delete reader;
    EXPECT_EQ(wrong, 0);
}
