// Measuring folders on real trees, against find's own sum.
#include "panes/DirectorySize.h"

#include "support/FindSizes.h"
#include "support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Five regular files, one of them hidden and one empty, two links and four folders. A link's size
// is the length of its text, so "nowhere/at/all" adds 14 bytes although it leads nowhere.
void makeTree(TempTree& tree)
{
    tree.file(QStringLiteral("top.txt"), QByteArray(1234, 'a'));
    tree.file(QStringLiteral(".hidden"), QByteArray(77, 'h'));
    tree.file(QStringLiteral("empty"));
    tree.file(QStringLiteral("one/two/three/deep.bin"), QByteArray(5000, 'd'));
    tree.file(QStringLiteral("one/two/side.bin"), QByteArray(300, 's'));
    tree.folder(QStringLiteral("one/emptyFolder"));
    // Links count with their own size, whatever they point at.
    tree.symlink(QStringLiteral("one/toFolder"), tree.path(QStringLiteral("one/two")));
    tree.symlink(QStringLiteral("dangling"), QStringLiteral("nowhere/at/all"));
}

TEST(DirectorySize, AddsWhatFindAddsAndCounts)
{
    TempTree tree;
    makeTree(tree);
    DirectoryTotals totals;
    quint64 progressSeen = 0;
    DirectoryWalkControl control;
    // Keeps the highest value reported. The last report may come before the walk ends, so the test
    // asks that it does not exceed the total, not that it equals it.
    control.progress = [&](quint64 bytes) { progressSeen = std::max(progressSeen, bytes); };
    ASSERT_TRUE(calcDirectorySize(QFile::encodeName(tree.path()), totals, control));
    EXPECT_EQ(totals.bytes, sizeByFind(tree.path()));
    EXPECT_EQ(totals.files, 7u);   // 4 files, an empty one, 2 links
    EXPECT_EQ(totals.folders, 4u); // one, two, three, emptyFolder
    EXPECT_LE(progressSeen, totals.bytes);

    // A link to a folder, given as the folder to measure, is followed.
    DirectoryTotals throughLink;
    ASSERT_TRUE(calcDirectorySize(QFile::encodeName(tree.path(QStringLiteral("one/toFolder"))), throughLink, {}));
    // The folder behind the link holds deep.bin and side.bin, 5000 and 300 bytes.
    EXPECT_EQ(throughLink.bytes, sizeByFind(tree.path(QStringLiteral("one/two/"))));
}

TEST(DirectorySize, OneUnreadableFolderAnywhereFailsTheWhole)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    TempTree tree;
    makeTree(tree);
    // Two levels down, so the failure has to be carried up through folders that can be read.
    const QString locked = tree.folder(QStringLiteral("one/two/locked"), 0);
    testing::internal::CaptureStderr();
    DirectoryTotals totals;
    EXPECT_FALSE(calcDirectorySize(QFile::encodeName(tree.path()), totals, {}));
    const std::string said = testing::internal::GetCapturedStderr();
    // One line naming the folder that failed, not the one the walk started from.
    EXPECT_EQ(said, "cannot open directory: " + locked.toStdString() + "\n");
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

TEST(DirectorySize, AMissingFolderAndACancelFail)
{
    TempTree tree;
    makeTree(tree);
    testing::internal::CaptureStderr();
    DirectoryTotals none;
    // A missing folder fails at the first open, with the same message as an unreadable one.
    EXPECT_FALSE(calcDirectorySize(QFile::encodeName(tree.path(QStringLiteral("missing"))), none, {}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cannot open directory: " + tree.path(QStringLiteral("missing")).toStdString() + "\n");

    int asked = 0;
    DirectoryWalkControl control;
    // Says no three times and yes on the fourth call.
    control.cancelled = [&] { return ++asked > 3; };
    DirectoryTotals totals;
    EXPECT_FALSE(calcDirectorySize(QFile::encodeName(tree.path()), totals, control));
    // Exactly four questions: the walk stops at the first yes and does not ask again on its way
    // out.
    EXPECT_EQ(asked, 4);
}

} // namespace
