// The single routines: same-item test, one file in chunks, moving aside,
// removal, and the permission failures that need an unprivileged user.
#include "CopyTestSupport.h"

#include "jobs/CopyRoutines.h"
#include "model/Settings.h"
#include "platform/PrivilegedRunner.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

TEST(CopyRoutines, SameItemIsDecidedByInodeNotBySpelling)
{
    TempTree t;
    t.file("a/file.txt", "x");
    t.file("b/other.txt", "x");
    t.folder("b");
    ::link(native(t.path("a/file.txt")), native(t.path("b/hard.txt")));
    t.symlink("b/to-file", t.path("a/file.txt"));
    t.symlink("a/link-to-other", t.path("b/other.txt"));
    t.symlink("a/l1", t.path("b/other.txt"));
    t.symlink("b/l2", t.path("b/other.txt"));
    t.symlink("spelling", t.path("a"));

    struct Case {
        const char* source;
        const char* target;
        bool same;
    };
    const Case cases[] = {
        {"a/file.txt", "spelling/file.txt", true}, // the same entry, another spelling
        {"a/file.txt", "b/hard.txt", true},        // a hard link
        {"a/file.txt", "b/to-file", true},         // a link at the target to the source
        {"a/link-to-other", "b/other.txt", true},  // a source link to the target
        {"a/l1", "b/l2", false},                   // two links to one third file
        {"a/file.txt", "b/other.txt", false},
        {"a/file.txt", "b/missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
        EXPECT_EQ(isSameItem(native(t.path(c.source)), native(t.path(c.target))), c.same);
    }
}

TEST(CopyRoutines, FileIsCopiedInChunksWithGrowingProgress)
{
    const quint64 savedBuffer = copyBufferBytes();
    setCopyBufferBytes(100 * 1024);
    QByteArray data(1000 * 1024 + 17, 0);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 31 + i / 4096);
    for (const bool kernelCopy : {true, false}) {
        SCOPED_TRACE(kernelCopy ? "kernel copy" : "read and write");
        TempTree t;
        t.file("big", data, 0604);
        t.file("empty", "", 0600);
        TempTree::setTime(t.path("big"), QDateTime::fromSecsSinceEpoch(1234567890));
        ScriptedFileOps ops;
        ops.kernelCopy = kernelCopy;

        Action action;
        FakeCopyHost host(nullptr);
        CopyContext context(host, action);
        EXPECT_EQ(copyFileWithProgress(context, native(t.path("big")), native(t.path("big.copy"))), CopyResultDone);
        EXPECT_EQ(contentsOf(t.path("big.copy")), data);
        EXPECT_EQ(lstatOf(t.path("big.copy")).st_mode & 07777, 0604u);
        EXPECT_EQ(lstatOf(t.path("big.copy")).st_mtime, 1234567890);
        // 0 first, then one value per chunk, rising to 500.
        ASSERT_EQ(host.fileValues.size(), 12);
        EXPECT_EQ(host.fileValues.first(), 0);
        EXPECT_EQ(host.fileValues.last(), 500);
        EXPECT_TRUE(std::is_sorted(host.fileValues.begin(), host.fileValues.end()));
        EXPECT_EQ(host.counts.totalSize2.load(), quint64(data.size()));

        host.fileValues.clear();
        EXPECT_EQ(copyFileWithProgress(context, native(t.path("empty")), native(t.path("empty.copy"))),
                  CopyResultDone);
        EXPECT_TRUE(lexists(t.path("empty.copy")));
        EXPECT_EQ(lstatOf(t.path("empty.copy")).st_mode & 07777, 0600u);
        EXPECT_TRUE(host.fileValues.isEmpty());
    }
    setCopyBufferBytes(savedBuffer);
}

TEST(CopyRoutines, FileOntoAFolderFollowsTheClashRule)
{
    struct Case {
        qint64 option;
        int result;
        QByteArray atTarget; // "dir" when the folder stayed
    };
    const Case cases[] = {{ConflictOptionSkipAll, CopyResultSkipped, "dir"},
                          {ConflictOptionOverwriteAll, CopyResultDone, "file"},
                          {ConflictOptionKeepBothAll, CopyResultFailed, "dir"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        TempTree t;
        t.file("src", "file");
        t.file("target/inside.txt", "inside");
        Action action;
        action.optionConflict = c.option;
        FakeCopyHost host(nullptr);
        CopyContext context(host, action);
        EXPECT_EQ(copyFileWithProgress(context, native(t.path("src")), native(t.path("target"))), c.result);
        const auto snap = TempTree::snapshot(t.path());
        EXPECT_EQ(snap.value("target"), c.atTarget);
    }
}

TEST(CopyRoutines, MoveAsideNumbersFilesAndPackagesButLeavesFolders)
{
    TempTree t;
    t.file("report.txt", "r");
    t.file("report-1.txt", "taken");
    t.file("Tool.app/x", "x");
    t.file("plain/x", "x");
    EXPECT_TRUE(moveExistingItemAside(native(t.path("report.txt"))));
    EXPECT_TRUE(moveExistingItemAside(native(t.path("Tool.app"))));
    EXPECT_TRUE(moveExistingItemAside(native(t.path("plain"))));
    const QMap<QString, QByteArray> expected{{"report-1.txt", "taken"}, {"report-2.txt", "r"},
                                             {"Tool-1.app", "dir"},     {"Tool-1.app/x", "x"},
                                             {"plain", "dir"},          {"plain/x", "x"}};
    EXPECT_EQ(TempTree::snapshot(t.path()), expected);
}

TEST(CopyRoutines, RemovingATreeRemovesLinksNotWhatTheyPointTo)
{
    TempTree t;
    t.file("keep/precious.txt", "precious");
    t.file("doomed/a/b.txt", "b");
    t.symlink("doomed/link", t.path("keep"));
    t.symlink("doomed/a/dangling", "nowhere");
    EXPECT_TRUE(removePathRecursively(t.path("doomed")));
    const QMap<QString, QByteArray> expected{{"keep", "dir"}, {"keep/precious.txt", "precious"}};
    EXPECT_EQ(TempTree::snapshot(t.path()), expected);
    EXPECT_TRUE(removePathRecursively(t.path("nothing-here")));
}

// As root every permission check passes; the suite's CI user is unprivileged.
class PermissionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() == 0)
            GTEST_SKIP() << "root passes every permission check";
        src = t.folder("src");
        dst = t.folder("dst");
    }
    void TearDown() override
    {
        platform::setPrivilegedRunner({});
        // Let the fixture remove what the test locked.
        ::system(QStringLiteral("chmod -R u+rwX '%1'").arg(t.path()).toUtf8().constData());
    }

    TempTree t;
    QString src, dst;
};

TEST_F(PermissionTest, UnreadableEntryIsListedAndAMoveKeepsItWithItsFolder)
{
    t.file("src/dir/ok.txt", "ok");
    t.file("src/dir/secret.txt", "secret", 0000);
    ScriptedFileOps ops;
    ops.otherVolume = native(dst);
    FakeCopyHost host(makeJob(src, dst, {"dir"}, ConflictOptionAskConfirm, {}, ActionTypeMove));
    runJob(host, true);

    EXPECT_EQ(host.failures, (QStringList{src + "/dir/secret.txt", src + "/dir"}));
    const QMap<QString, QByteArray> copied{{"dir", "dir"}, {"dir/ok.txt", "ok"}};
    EXPECT_EQ(TempTree::snapshot(dst), copied);
    EXPECT_TRUE(lexists(src + "/dir/secret.txt"));
    EXPECT_FALSE(lexists(src + "/dir/ok.txt"));
}

TEST_F(PermissionTest, ReadOnlyTargetUsesPrivilegesAndARefusalFailsTheItem)
{
    t.file("src/a.txt", "a");
    ::chmod(native(dst).constData(), 0555);
    QList<QStringList> calls;
    platform::setPrivilegedRunner([&](const QString& program, const QStringList& args) {
        calls << (QStringList{program} + args);
        return 126; // the password request was dismissed
    });
    FakeCopyHost host(makeJob(src, dst, {"a.txt"}, ConflictOptionAskConfirm, {}, ActionTypeMove));
    runJob(host, true);

    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], (QStringList{"/bin/mv", "-f", "--", src + "/a.txt", dst + "/a.txt"}));
    EXPECT_EQ(host.failures, QStringList{src + "/a.txt"});
    EXPECT_EQ(contentsOf(src + "/a.txt"), "a");
}

TEST_F(PermissionTest, SourceIsDeletedOnlyAfterItsPrivilegedCopySucceeded)
{
    t.file("src/dir/x.txt", "x");
    ::chmod(native(src).constData(), 0555);
    for (const int copyStatus : {1, 0}) {
        SCOPED_TRACE(copyStatus);
        QList<QStringList> calls;
        platform::setPrivilegedRunner([&](const QString& program, const QStringList& args) {
            calls << (QStringList{program} + args);
            return program == "/bin/cp" ? copyStatus : 0;
        });
        ScriptedFileOps ops;
        ops.otherVolume = native(dst);
        FakeCopyHost host(makeJob(src, dst, {"dir"}, ConflictOptionAskConfirm, {}, ActionTypeMove));
        runJob(host, true);

        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls[0], (QStringList{"/bin/cp", "-af", "--", src + "/dir", dst}));
        if (copyStatus != 0) {
            EXPECT_EQ(calls.size(), 1);
            EXPECT_EQ(host.failures, QStringList{src + "/dir"});
        } else {
            ASSERT_EQ(calls.size(), 2);
            EXPECT_EQ(calls[1], (QStringList{"/bin/rm", "-rf", "--", src + "/dir"}));
            EXPECT_TRUE(host.failures.isEmpty());
        }
        EXPECT_EQ(contentsOf(src + "/dir/x.txt"), "x");
    }
}

TEST_F(PermissionTest, MoveWithMasksIsWalkedAndNeverDeletedWhole)
{
    t.file("src/dir/a.txt", "a");
    t.file("src/dir/b.doc", "b");
    ::chmod(native(src).constData(), 0555);
    QList<QStringList> calls;
    platform::setPrivilegedRunner([&](const QString& program, const QStringList& args) {
        calls << (QStringList{program} + args);
        return 0;
    });
    ScriptedFileOps ops;
    ops.otherVolume = native(dst);
    FakeCopyHost host(makeJob(src, dst, {"dir"}, ConflictOptionAskConfirm, {"*.txt"}, ActionTypeMove));
    runJob(host, true);

    EXPECT_TRUE(calls.isEmpty());
    const QMap<QString, QByteArray> left{{"dir", "dir"}, {"dir/b.doc", "b"}};
    EXPECT_EQ(TempTree::snapshot(src), left);
    const QMap<QString, QByteArray> moved{{"dir", "dir"}, {"dir/a.txt", "a"}};
    EXPECT_EQ(TempTree::snapshot(dst), moved);
}

TEST_F(PermissionTest, WalkIntoAReadOnlyFolderListsEveryFailedEntry)
{
    t.file("src/dir/a.txt", "a");
    t.folder("dst/dir");
    ::chmod(native(dst + "/dir").constData(), 0555);
    FakeCopyHost host(makeJob(src, dst, {"dir"}));
    runJob(host, false);
    EXPECT_EQ(host.failures, (QStringList{src + "/dir/a.txt", src + "/dir"}));
    EXPECT_EQ(host.showFailedCalls, 1);
}

} // namespace
