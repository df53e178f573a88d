// The single routines: same-item test, one file in chunks, moving aside,
// removal, and the permission failures that need an unprivileged user.
#include "CopyTestSupport.h"

#include "jobs/CopyRoutines.h"
#include "model/Settings.h"
#include "support/PrivilegedSessions.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path)
{
    return platform::toNative(path);
}

TEST(CopyRoutines, SameItemIsDecidedByInodeNotBySpelling)
{
    // The links are made with absolute targets, so each resolves alike from either folder. The
    // "spelling" link stands for folder a: a path through it reaches the same directory entry, so
    // comparing path strings would not be enough.
    TempTree t;
    t.file("a/file.txt", "x");
    t.file("b/other.txt", "x");
    t.folder("b");
    ::link(native(t.path("a/file.txt")), native(t.path("b/hard.txt")));
    t.symlink("b/to-file", t.path("a/file.txt"));
    t.symlink("a/link-to-other", t.path("b/other.txt"));
    // l1 and l2 both lead to b/other.txt, so a test that followed both sides would call them the
    // same. They must count as different, since each link is an item of its own and replacing one
    // leaves the other and the file alone.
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
    // Ten full chunks of 102400 bytes and a last one of 17, so 11 chunks. With the leading 0 that
    // gives the 12 progress values expected below.
    QByteArray data(1000 * 1024 + 17, 0);
    // The i / 4096 term makes the chunks differ. 31 * i alone repeats every 256 bytes, so each
    // full chunk would look the same; with it, byte 0 is 0 and byte 102400 is 25, and a chunk
    // written at the wrong offset shows up.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 31 + i / 4096);
    // Both ways of moving the bytes must give the same content, mode, time and progress steps.
    for (const bool kernelCopy : {true, false}) {
        SCOPED_TRACE(kernelCopy ? "kernel copy" : "read and write");
        TempTree t;
        // Mode 0604 is one a new file would not get under the common umask 022, which turns 0666
        // into 0644, so a match shows that the mode was carried over.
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
        // Checked before the empty file is copied through the same host, while the count covers
        // only the 1024017 bytes of the big one.
        EXPECT_EQ(host.counts.totalSize2.load(), quint64(data.size()));

        // The host is used again, so the values of the big file have to go before the empty one
        // can be shown to report nothing, not even the leading 0.
        host.fileValues.clear();
        EXPECT_EQ(copyFileWithProgress(context, native(t.path("empty")), native(t.path("empty.copy"))),
                  CopyResultDone);
        EXPECT_TRUE(lexists(t.path("empty.copy")));
        EXPECT_EQ(lstatOf(t.path("empty.copy")).st_mode & 07777, 0600u);
        EXPECT_TRUE(host.fileValues.isEmpty());
    }
    setCopyBufferBytes(savedBuffer);
}

TEST(CopyRoutines, FileOntoAFolderIsAskedWhateverTheOption)
{
    // A file and a folder never merge: whatever the job's option says for
    // all, the user is asked, and the answer replaces one by the other.
    struct Case {
        const char* name;
        qint64 option;
        qint64 answer;
        int result;
        // The whole temporary folder afterwards, source included, so a lost source or a leftover
        // temporary fails the case as well.
        QMap<QString, QByteArray> tree;
    };
    const QMap<QString, QByteArray> folderStays{{"src", "file"}, {"target", "dir"}, {"target/inside.txt", "inside"}};
    // In the second case option and answer disagree, and the answer wins. In the last one the old
    // folder moves to target-1 with its content, and the file takes the name target.
    const Case cases[] = {
        {"skip all, answered skip", ConflictOptionSkipAll, ConflictOptionSkipAll, CopyResultSkipped, folderStays},
        {"overwrite all, answered skip", ConflictOptionOverwriteAll, ConflictOptionSkipAll, CopyResultSkipped,
         folderStays},
        {"answered overwrite", ConflictOptionOverwriteAll, ConflictOptionOverwriteAll, CopyResultDone,
         {{"src", "file"}, {"target", "file"}}},
        {"answered keep both", ConflictOptionKeepBothAll, ConflictOptionKeepBothAll, CopyResultDone,
         {{"src", "file"}, {"target", "file"}, {"target-1", "dir"}, {"target-1/inside.txt", "inside"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.file("src", "file");
        t.file("target/inside.txt", "inside");
        Action action;
        action.optionConflict = c.option;
        FakeCopyHost host(nullptr);
        host.answers = {{c.answer, false}};
        CopyContext context(host, action);
        EXPECT_EQ(copyFileWithProgress(context, native(t.path("src")), native(t.path("target"))), c.result);
        EXPECT_EQ(TempTree::snapshot(t.path()), c.tree);
        // A list of exactly one kind also proves that the question came once per item.
        EXPECT_EQ(host.askedKinds, QList<ConflictKind>{ConflictKind::ExistingIsFolder});
    }
}

TEST(CopyRoutines, MoveAsideNumbersFilesAndPackagesButLeavesFolders)
{
    TempTree t;
    t.file("report.txt", "r");
    // Takes the first free number, so report.txt has to go on to report-2.txt and must not
    // overwrite this file.
    t.file("report-1.txt", "taken");
    t.file("Tool.app/x", "x");
    t.file("plain/x", "x");
    EXPECT_TRUE(moveExistingItemAside(native(t.path("report.txt"))));
    EXPECT_TRUE(moveExistingItemAside(native(t.path("Tool.app"))));
    // A plain folder stays where it is and the call still returns true, so true does not tell a
    // caller that the name is now free.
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
    // If removal followed this link, keep/precious.txt would be lost. The dangling link below
    // covers the other trap: a check that follows links would take it for missing and leave its
    // folder non-empty.
    t.symlink("doomed/link", t.path("keep"));
    t.symlink("doomed/a/dangling", "nowhere");
    EXPECT_TRUE(removePathRecursively(t.path("doomed")));
    const QMap<QString, QByteArray> expected{{"keep", "dir"}, {"keep/precious.txt", "precious"}};
    EXPECT_EQ(TempTree::snapshot(t.path()), expected);
    // A path that does not exist counts as removed, not as a failure.
    EXPECT_TRUE(removePathRecursively(t.path("nothing-here")));
}

// As root every permission check passes; the suite's CI user is unprivileged.
class PermissionTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, and src and dst then stay empty strings.
    void SetUp() override
    {
        if (::geteuid() == 0)
            GTEST_SKIP() << "root passes every permission check";
        src = t.folder("src");
        dst = t.folder("dst");
    }
    // Runs before the members are destroyed, so t can still delete its folders. The capital X
    // gives folders their search right back without making plain files executable.
    void TearDown() override
    {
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
    // Makes dst count as another volume, so the move has to copy and then delete. A rename would
    // take the folder whole and never need to read secret.txt.
    ops.otherVolume = native(dst);
    FakeCopyHost host(makeJob(src, dst, {"dir"}, ConflictOptionAskConfirm, {}, ActionTypeMove));
    runJob(host, true);

    // The file comes first, then its folder, which cannot go while the unread file is in it.
    // ok.txt was copied and its source removed all the same.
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
    FakePrivilegedSessions sessions;
    sessions.refused = true; // the password request was dismissed
    FakeCopyHost host(makeJob(src, dst, {"a.txt"}, ConflictOptionAskConfirm, {}, ActionTypeMove));
    runJob(host, true);

    ASSERT_EQ(sessions.requests.size(), 1);
    // A move request names the full target path, unlike the copy request in the next test, which
    // names the folder to copy into.
    EXPECT_EQ(sessions.requests[0], (QList<QByteArray>{"move", native(src + "/a.txt"), native(dst + "/a.txt")}));
    EXPECT_EQ(host.failures, QStringList{src + "/a.txt"});
    EXPECT_EQ(contentsOf(src + "/a.txt"), "a");
}

TEST_F(PermissionTest, SourceIsDeletedOnlyAfterItsPrivilegedCopySucceeded)
{
    t.file("src/dir/x.txt", "x");
    ::chmod(native(src).constData(), 0555);
    // The fake carries nothing out, so the first round leaves the tree as it was for the second.
    for (const int copyStatus : {1, 0}) {
        SCOPED_TRACE(copyStatus);
        FakePrivilegedSessions sessions;
        // Sets the answer for each request by its first field: only the copy can fail, a delete
        // gets status 0.
        sessions.beforeRequest = [&](const QList<QByteArray>& fields) {
            sessions.status = fields[0] == "copy" ? copyStatus : 0;
        };
        ScriptedFileOps ops;
        ops.otherVolume = native(dst);
        FakeCopyHost host(makeJob(src, dst, {"dir"}, ConflictOptionAskConfirm, {}, ActionTypeMove));
        runJob(host, true);

        ASSERT_FALSE(sessions.requests.isEmpty());
        EXPECT_EQ(sessions.requests[0], (QList<QByteArray>{"copy", native(src + "/dir"), native(dst)}));
        if (copyStatus != 0) {
            // After a failed copy no delete may follow, or the only copy of the data would be
            // gone.
            EXPECT_EQ(sessions.requests.size(), 1);
            EXPECT_EQ(host.failures, QStringList{src + "/dir"});
        } else {
            ASSERT_EQ(sessions.requests.size(), 2);
            EXPECT_EQ(sessions.requests[1], (QList<QByteArray>{"delete", native(src + "/dir")}));
            EXPECT_TRUE(host.failures.isEmpty());
        }
        EXPECT_EQ(sessions.sessionsStarted, 1);
        // The source is still there even after the granted delete, because the fake only records
        // requests.
        EXPECT_EQ(contentsOf(src + "/dir/x.txt"), "x");
    }
}

TEST_F(PermissionTest, OnePasswordPromptServesTheWholeJob)
{
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        names << QStringLiteral("f%1.txt").arg(i);
        t.file("src/" + names.last(), "x");
    }
    ::chmod(native(dst).constData(), 0555);
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "granted");
        FakePrivilegedSessions sessions;
        sessions.refused = refused;
        FakeCopyHost host(makeJob(src, dst, names));
        runJob(host, false);
        // One start of the helper (one prompt), one request per item; a
        // refused prompt is not asked again for the next items.
        EXPECT_EQ(sessions.sessionsStarted, 1);
        // Refused or not, the five items f0.txt to f4.txt each make a request; with a refusal each
        // also ends up among the failures.
        EXPECT_EQ(sessions.requests.size(), 5);
        EXPECT_EQ(host.failures.size(), refused ? 5 : 0);
    }
}

TEST_F(PermissionTest, MoveWithMasksIsWalkedAndNeverDeletedWhole)
{
    t.file("src/dir/a.txt", "a");
    t.file("src/dir/b.doc", "b");
    ::chmod(native(src).constData(), 0555);
    FakePrivilegedSessions sessions;
    ScriptedFileOps ops;
    ops.otherVolume = native(dst);
    FakeCopyHost host(makeJob(src, dst, {"dir"}, ConflictOptionAskConfirm, {"*.txt"}, ActionTypeMove));
    runJob(host, true);

    // src is read-only, so dir itself could not be removed from it, but the mask leaves b.doc
    // behind and dir has to stay anyway. Since dir is writable, a.txt can be deleted with the
    // user's own rights.
    EXPECT_TRUE(sessions.requests.isEmpty());
    const QMap<QString, QByteArray> left{{"dir", "dir"}, {"dir/b.doc", "b"}};
    EXPECT_EQ(TempTree::snapshot(src), left);
    const QMap<QString, QByteArray> moved{{"dir", "dir"}, {"dir/a.txt", "a"}};
    EXPECT_EQ(TempTree::snapshot(dst), moved);
}

TEST_F(PermissionTest, WalkIntoAReadOnlyFolderListsEveryFailedEntry)
{
    t.file("src/dir/a.txt", "a");
    // The target folder exists already, so the walk enters it and the failure comes only when
    // a.txt is to be written there.
    t.folder("dst/dir");
    ::chmod(native(dst + "/dir").constData(), 0555);
    FakeCopyHost host(makeJob(src, dst, {"dir"}));
    runJob(host, false);
    EXPECT_EQ(host.failures, (QStringList{src + "/dir/a.txt", src + "/dir"}));
    // Two entries failed, but the list is shown once for the whole job.
    EXPECT_EQ(host.showFailedCalls, 1);
}

} // namespace
