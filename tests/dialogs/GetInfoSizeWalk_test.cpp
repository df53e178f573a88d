// The information window's count on real trees: what counts as a file and
// a folder, what it passes over, and when it reports.
#include "dialogs/GetInfoSizeWalk.h"

#include "platform/NativeName.h"
#include "support/FindSizes.h"
#include "support/TempTree.h"
#include "util/TextHelpers.h"

#include <gtest/gtest.h>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The Part's example: a folder of three files and a subfolder of two.
QString makeFolderOfFive(TempTree& tree)
{
    tree.file(QStringLiteral("box/a.txt"), QByteArray(100, 'a'));
    tree.file(QStringLiteral("box/b.txt"), QByteArray(200, 'b'));
    tree.file(QStringLiteral("box/.hidden"), QByteArray(30, 'h'));
    tree.file(QStringLiteral("box/sub/c.txt"), QByteArray(4000, 'c'));
    tree.file(QStringLiteral("box/sub/d.txt"), QByteArray(1, 'd'));
    return tree.path(QStringLiteral("box"));
}

struct Counted {
    DirectoryTotals totals;
    bool completed = false;
    QList<DirectoryTotals> perPath;
};

Counted count(const QStringList& paths, std::function<bool()> cancelled = {})
{
    Counted result;
    FolderSizeWalkHooks hooks;
    hooks.cancelled = std::move(cancelled);
    hooks.pathCounted = [&](const DirectoryTotals& totals) { result.perPath << totals; };
    result.completed = folderSizeWalk(paths, result.totals, hooks);
    return result;
}

TEST(FolderSizeWalk, AFolderCountsItselfAndEverythingBelowHiddenIncluded)
{
    TempTree tree;
    const QString box = makeFolderOfFive(tree);
    const Counted counted = count({box});
    ASSERT_TRUE(counted.completed);
    EXPECT_EQ(counted.totals.files, 5u);
    EXPECT_EQ(counted.totals.folders, 2u);
    EXPECT_EQ(counted.totals.bytes, sizeByFind(box));
    EXPECT_EQ(counted.perPath.size(), 1);
}

TEST(FolderSizeWalk, ItemsOfSeveralKindsAndLinksAmongThem)
{
    TempTree tree;
    const QString box = makeFolderOfFive(tree);
    const QString file = tree.file(QStringLiteral("loose.bin"), QByteArray(1536, 'x'));
    const QString toFolder = tree.symlink(QStringLiteral("toBox"), box);
    const QString dangling = tree.symlink(QStringLiteral("dangling"), QStringLiteral("gone/for/good"));
    const QString missing = tree.path(QStringLiteral("missing"));

    // A link to a folder among other items is walked like the folder; a
    // dangling one counts with its own size; a missing path is passed over.
    const Counted counted = count({file, toFolder, dangling, missing});
    ASSERT_TRUE(counted.completed);
    struct stat link;
    ASSERT_EQ(::lstat(platform::toNative(dangling).constData(), &link), 0);
    EXPECT_EQ(counted.totals.files, 1u + 5u + 1u);
    EXPECT_EQ(counted.totals.folders, 2u);
    EXPECT_EQ(counted.totals.bytes, 1536u + sizeByFind(box) + quint64(link.st_size));
    // The running totals after each path, in order.
    ASSERT_EQ(counted.perPath.size(), 4);
    EXPECT_EQ(counted.perPath.at(0).bytes, 1536u);
    EXPECT_EQ(counted.perPath.at(1).files, 6u);
    EXPECT_EQ(counted.perPath.at(3).files, counted.totals.files);
}

TEST(FolderSizeWalk, EntriesBelowPathsOfMoreThan1024BytesCount)
{
    TempTree tree;
    QString relative = QStringLiteral("deep");
    // 12 levels of 100-byte names: every entry at the bottom lies at a path
    // far over 1,024 bytes.
    const QString level(100, QLatin1Char('n'));
    for (int i = 0; i < 12; ++i)
        relative += QLatin1Char('/') + level;
    tree.file(relative + QStringLiteral("/bottom.bin"), QByteArray(777, 'b'));
    ASSERT_GT(tree.path(relative).size(), 1024);
    const Counted counted = count({tree.path(QStringLiteral("deep"))});
    ASSERT_TRUE(counted.completed);
    EXPECT_EQ(counted.totals.files, 1u);
    EXPECT_EQ(counted.totals.folders, 13u);
    EXPECT_EQ(counted.totals.bytes, 777u);
}

TEST(FolderSizeWalk, NamesThatAreNotUtf8CountByTheirBytes)
{
    TempTree tree;
    // "caf\xe9": a Latin-1 name, and a file inside of another such name.
    const QByteArray folder = platform::toNative(tree.path()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    for (const QByteArray& name : {QByteArray("/\xff\xfe.bin"), QByteArray("/plain.txt")}) {
        const int fd = ::open((folder + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "12345", 5), 5);
        ::close(fd);
    }
    const Counted counted = count({platform::fromNative(folder)});
    ASSERT_TRUE(counted.completed);
    EXPECT_EQ(counted.totals.files, 2u);
    EXPECT_EQ(counted.totals.folders, 1u);
    EXPECT_EQ(counted.totals.bytes, 10u);
}

TEST(FolderSizeWalk, AnUnreadableFolderIsSaidAndPassedOver)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    TempTree tree;
    const QString box = makeFolderOfFive(tree);
    tree.file(QStringLiteral("box/locked/secret"), QByteArray(9999, 's'));
    const QString locked = tree.path(QStringLiteral("box/locked"));
    ASSERT_EQ(::chmod(platform::toNative(locked).constData(), 0), 0);
    testing::internal::CaptureStderr();
    const Counted counted = count({box});
    const std::string said = testing::internal::GetCapturedStderr();
    ::chmod(platform::toNative(locked).constData(), 0755);
    ASSERT_TRUE(counted.completed);
    EXPECT_EQ(said, "cannot open directory: " + locked.toStdString() + "\n");
    // The folder counts, nothing inside it does.
    EXPECT_EQ(counted.totals.files, 5u);
    EXPECT_EQ(counted.totals.folders, 3u);
    EXPECT_EQ(counted.totals.bytes, 100u + 200u + 30u + 4000u + 1u);
}

TEST(FolderSizeWalk, ACancelStopsBeforeTheNextEntryOrPath)
{
    TempTree tree;
    const QString box = makeFolderOfFive(tree);
    const QString file = tree.file(QStringLiteral("loose"), QByteArray(10, 'l'));
    int asked = 0;
    const Counted counted = count({box, file}, [&] { return ++asked > 2; });
    EXPECT_FALSE(counted.completed);
    EXPECT_TRUE(counted.perPath.isEmpty());
    EXPECT_LT(counted.totals.files, 5u);

    const Counted nothing = count({}, [] { return false; });
    EXPECT_TRUE(nothing.completed);
    EXPECT_TRUE(nothing.perPath.isEmpty());
}

TEST(FolderSizeWalk, ProgressComesOnTheWindowsOwnClock)
{
    TempTree tree;
    const QString box = makeFolderOfFive(tree);
    // A clock last set long ago: the first folder read to its end reports.
    folderSizeProgressClock() = 0;
    int reports = 0;
    FolderSizeWalkHooks hooks;
    hooks.progress = [&](const DirectoryTotals&) { ++reports; };
    DirectoryTotals totals;
    ASSERT_TRUE(folderSizeWalk({box}, totals, hooks));
    EXPECT_EQ(reports, 1);
    // A clock whose last report is not a second old reports nothing.
    folderSizeProgressClock() = std::numeric_limits<qint64>::max() / 2;
    DirectoryTotals again;
    ASSERT_TRUE(folderSizeWalk({box}, again, hooks));
    EXPECT_EQ(reports, 1);
    folderSizeProgressClock() = 0;
}

TEST(FolderSizeWalk, TheTotalsText)
{
    DirectoryTotals totals;
    totals.bytes = 1536;
    totals.files = 5;
    totals.folders = 2;
    EXPECT_EQ(folderTotalsText(totals), QStringLiteral("%1 (%2 bytes)\n5 files, 2 folders")
                                            .arg(stringFromFileSize(1536), stringFromInteger(1536)));
}

} // namespace
