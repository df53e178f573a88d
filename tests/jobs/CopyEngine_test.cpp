// The copy/move engine on real temporary folders, driven by a fake panel.
// After each job the resulting trees are compared byte for byte.
#include "CopyTestSupport.h"

#include "jobs/CopyRoutines.h"
#include "model/Settings.h"
#include "support/TempTree.h"

#include <QDateTime>
#include <QDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs copy and move jobs on throwaway folder trees, then checks what is on disk and what the fake
// panel recorded. An engine test fills a source tree, builds a host from makeJob and calls runJob,
// whose flag is true for a move; the host then holds failures, errors, questions, refreshed
// folders and progress counters. Faults and foreign volumes come from a ScriptedFileOps object
// that is handed to nobody: it works by existing, so it must be set up before runJob. The copy
// buffer size is shared between tests, so those that shrink it restore it at the end.
const QDateTime kOld = QDateTime::fromSecsSinceEpoch(1500000000);
// The two times lie 100,000,000 seconds apart and are whole seconds, so no rounding can decide
// which file is newer. Files stamped with the same constant count as equally old.
const QDateTime kNew = QDateTime::fromSecsSinceEpoch(1600000000);

// Gives a test a fresh tree with empty src and dst folders. Tests that loop over cases make a
// further TempTree inside the loop, so one case leaves nothing behind for the next.
class CopyEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        src = tree.folder("src");
        dst = tree.folder("dst");
    }

    TempTree tree;
    QString src, dst;
};

TEST_F(CopyEngineTest, CopiesTreeByteForByteWithModesAndTimes)
{
    tree.file("src/a.txt", "hello");
    tree.file("src/empty.bin", "");
    tree.file("src/run.sh", "#!/bin/sh\n", 0750);
    tree.file("src/dir/sub/deep.txt", QByteArray(300000, 'x'), 0640);
    tree.symlink("src/dir/link", "sub/deep.txt");
    tree.symlink("src/dir/dangling", "nowhere");
    TempTree::setTime(tree.path("src/a.txt"), kOld);
    TempTree::setTime(tree.path("src/dir/sub/deep.txt"), kOld);
    // The folder is stamped after its file has been written, because creating an entry sets the
    // folder's own modification time to now. The engine faces the same order: the check on dir/sub
    // below fails if the time is set before deep.txt arrives.
    TempTree::setTime(tree.path("src/dir/sub"), kOld);
    const auto before = TempTree::snapshot(src);

    FakeCopyHost host(makeJob(src, dst, {"a.txt", "empty.bin", "run.sh", "dir"}));
    runJob(host, false);

    EXPECT_EQ(TempTree::snapshot(dst), before);
    EXPECT_EQ(TempTree::snapshot(src), before);
    EXPECT_TRUE(host.failures.isEmpty());
    // The mask 07777 drops the file type from st_mode and keeps the permission bits together with
    // setuid, setgid and sticky.
    EXPECT_EQ(lstatOf(dst + "/run.sh").st_mode & 07777, 0750u);
    EXPECT_EQ(lstatOf(dst + "/dir/sub/deep.txt").st_mode & 07777, 0640u);
    EXPECT_EQ(lstatOf(dst + "/a.txt").st_mtime, kOld.toSecsSinceEpoch());
    EXPECT_EQ(lstatOf(dst + "/dir/sub/deep.txt").st_mtime, kOld.toSecsSinceEpoch());
    EXPECT_EQ(lstatOf(dst + "/dir/sub").st_mtime, kOld.toSecsSinceEpoch());
    // Four items plus the four entries below dir.
    EXPECT_EQ(host.counts.totalCount.load(), 8u);
    EXPECT_EQ(host.counts.totalCount2.load(), 8u);
    EXPECT_EQ(host.prepareCalls, 1);
    // A copy changes nothing at the source, so just the target folder is refreshed; a move reports
    // both, source first.
    EXPECT_EQ(host.refreshed, QStringList{dst});
    EXPECT_EQ(host.showFailedCalls, 0);
    // The big file's bar ends full; the empty file sends nothing.
    ASSERT_FALSE(host.fileValues.isEmpty());
    EXPECT_EQ(host.fileValues.last(), 500);
}

TEST_F(CopyEngineTest, SameVolumeMoveOfFolderIsOneRename)
{
    for (int i = 0; i < 50; ++i)
        tree.file(QStringLiteral("src/big/f%1.txt").arg(i), QByteArray::number(i));
    const auto before = TempTree::snapshot(src + "/big");
    // A rename keeps the inode number while a copy gets a new one, so the number is noted before
    // the move and compared afterwards.
    const ino_t inode = lstatOf(src + "/big").st_ino;

    ScriptedFileOps ops;
    FakeCopyHost host(makeJob(src, dst, {"big"}, ConflictOptionAskConfirm, {}, ActionTypeMove));
    runJob(host, true);

    // One rename for a folder of 50 files shows that the tree went over as a whole; walking it
    // would have given a rename or a created file per entry.
    EXPECT_EQ(ops.renames, 1);
    EXPECT_EQ(ops.createdFiles, 0);
    EXPECT_FALSE(lexists(src + "/big"));
    EXPECT_EQ(lstatOf(dst + "/big").st_ino, inode);
    EXPECT_EQ(TempTree::snapshot(dst + "/big"), before);
    EXPECT_EQ(host.refreshed, (QStringList{src, dst}));
}

TEST_F(CopyEngineTest, MoveBetweenFileSystemsCopiesThenRemovesSource)
{
    // The rows reach the copying path in different ways: the volumes are known to differ
    // beforehand, or a rename is tried and refused. With merge set, the refusal comes for the
    // entries inside tree and not for tree itself.
    struct Case {
        const char* name;
        bool otherDevice;     // st_dev differs: the job is not a same-volume move
        bool renameFailsXDev; // same st_dev, but the kernel refuses the rename
        bool merge;           // the folder exists at the target: its entries are renamed
    };
    const Case cases[] = {{"other device", true, false, false},
                          {"rename refused across devices", false, true, false},
                          {"merge, entry renames refused", false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        const QString from = t.folder("from"), to = t.folder("to");
        t.file("from/one.txt", "1");
        t.file("from/tree/two.txt", QByteArray(100000, '2'));
        t.file("from/tree/sub/three.txt", "3");
        t.symlink("from/tree/ln", "two.txt");
        // Taken from the source alone. In the merge row to/tree starts out empty, so the merged
        // target must still equal this snapshot.
        const auto before = TempTree::snapshot(from);
        if (c.merge)
            t.folder("to/tree");

        ScriptedFileOps ops;
        if (c.otherDevice)
            ops.otherVolume = platform::toNative(to);
        ops.renameAcrossDevices = c.renameFailsXDev;
        FakeCopyHost host(makeJob(from, to, {"one.txt", "tree"}, ConflictOptionAskConfirm, {}, ActionTypeMove));
        runJob(host, true);

        EXPECT_TRUE(host.failures.isEmpty()) << host.failures.join(", ").toStdString();
        EXPECT_EQ(TempTree::snapshot(to), before);
        // A move that fell back to copying has to clear the source too, including the folders and
        // the link, not just the files it read.
        EXPECT_TRUE(TempTree::snapshot(from).isEmpty());
    }
}

TEST_F(CopyEngineTest, MoveIntoItsOwnFolderIsRefusedHoweverSpelled)
{
    tree.file("src/a.txt", "A");
    // The alias differs from src as text but leads to the same folder, so comparing path strings
    // would miss it. The job overwrites without asking, so no question would stop it either.
    tree.symlink("alias", src);
    const auto before = TempTree::snapshot(tree.path());

    FakeCopyHost host(makeJob(src, tree.path("alias"), {"a.txt"}, ConflictOptionOverwriteAll, {}, ActionTypeMove));
    runJob(host, true);

    EXPECT_EQ(host.errors, QStringList{"Cannot Copy/Move to Same Directory"});
    EXPECT_TRUE(host.cancelled);
    // The refusal comes before any preparation, and the job ends as cancelled with one error and
    // no per-item failures to show.
    EXPECT_EQ(host.prepareCalls, 0);
    EXPECT_EQ(TempTree::snapshot(tree.path()), before);
}

TEST_F(CopyEngineTest, TargetThatIsTheSourceItselfFailsAndIsNeverTouched)
{
    // Each row makes dst/a.txt lead to the very file being copied. Replacing it, or moving it
    // aside and going on, could damage or rearrange the single copy of the data, so the item has
    // to fail before either step.
    struct Case {
        const char* name;
        qint64 option;
        std::function<void(TempTree&)> makeTarget; // dst/a.txt as another spelling of src/a.txt
        bool move;
    };
    const Case cases[] = {
        {"hard link, overwrite", ConflictOptionOverwriteAll,
         [](TempTree& t) { ::link(platform::toNative(t.path("src/a.txt")), platform::toNative(t.path("dst/a.txt"))); },
         false},
        {"hard link, keep both", ConflictOptionKeepBothAll,
         [](TempTree& t) { ::link(platform::toNative(t.path("src/a.txt")), platform::toNative(t.path("dst/a.txt"))); },
         true},
        {"link to the source, overwrite", ConflictOptionOverwriteAll,
         [](TempTree& t) { t.symlink("dst/a.txt", t.path("src/a.txt")); }, true},
        {"link to the source, keep both", ConflictOptionKeepBothAll,
         [](TempTree& t) { t.symlink("dst/a.txt", t.path("src/a.txt")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        const QString from = t.folder("src"), to = t.folder("dst");
        t.file("src/a.txt", "only copy");
        c.makeTarget(t);
        // The snapshot is taken after makeTarget and covers both folders, so a lost link, a
        // changed source or a leftover such as a-1.txt would show up.
        const auto before = TempTree::snapshot(t.path());

        FakeCopyHost host(makeJob(from, to, {"a.txt"}, c.option, {}, c.move ? ActionTypeMove : ActionTypeCopy));
        runJob(host, c.move);

        EXPECT_EQ(TempTree::snapshot(t.path()), before);
        EXPECT_EQ(host.failures, QStringList{from + "/a.txt"});
        EXPECT_EQ(host.showFailedCalls, 1);
    }
}

TEST_F(CopyEngineTest, CopyIntoTheSameFolderFailsEveryItemAndKeepsThem)
{
    tree.file("src/a.txt", "A");
    tree.file("src/dir/b.txt", "B");
    const auto before = TempTree::snapshot(src);

    FakeCopyHost host(makeJob(src, src, {"a.txt", "dir"}, ConflictOptionOverwriteAll));
    runJob(host, false);

    EXPECT_EQ(TempTree::snapshot(src), before);
    // Unlike a move into its own folder, which is refused as a whole, a copy runs and fails item
    // by item. The folder is listed once, under its own path, without its contents.
    EXPECT_EQ(host.failures, (QStringList{src + "/a.txt", src + "/dir"}));
}

// Source: f.txt and dir/x.txt newer; target: older f.txt, dir/x.txt with the
// same second as the source's, and dir/keep.txt.
class ConflictTest : public CopyEngineTest {
protected:
    void SetUp() override
    {
        // The base class must run first because it sets src and dst, which the tests derived from
        // this one use.
        CopyEngineTest::SetUp();
        tree.file("src/f.txt", "new f");
        tree.file("src/dir/x.txt", "new x");
        tree.file("dst/f.txt", "old f");
        tree.file("dst/dir/x.txt", "old x");
        tree.file("dst/dir/keep.txt", "keep");
        TempTree::setTime(tree.path("src/f.txt"), kNew);
        TempTree::setTime(tree.path("dst/f.txt"), kOld);
        TempTree::setTime(tree.path("src/dir/x.txt"), kNew);
        // Equal times at source and target make x.txt the boundary case: it is not older than its
        // source, so overwriting old files must leave it alone.
        TempTree::setTime(tree.path("dst/dir/x.txt"), kNew);
    }
};

TEST_F(ConflictTest, EveryOptionAndAnswerGivesItsTree)
{
    using Tree = QMap<QString, QByteArray>;
    // In an answer the number picks the action (1 skips, 2 overwrites, 4 keeps both) and the flag
    // extends it to later conflicts. With {2, false} and {1, false} there are two questions, for
    // f.txt and dir/x.txt; with {2, true} the first answer settles both. The folder dir exists on
    // both sides too but raises no question, since folders are merged.
    struct Case {
        const char* name;
        qint64 option;
        QList<SheetAnswer> answers;
        int asks;
        Tree expected;
    };
    // With keep both, the incoming file takes the plain name and the existing one is moved aside:
    // f.txt holds "new f" and f-1.txt holds "old f". Folders get no second name; the numbering
    // happens inside them, as with dir/x-1.txt.
    const Case cases[] = {
        {"skip all", ConflictOptionSkipAll, {}, 0,
         {{"f.txt", "old f"}, {"dir", "dir"}, {"dir/x.txt", "old x"}, {"dir/keep.txt", "keep"}}},
        {"overwrite all", ConflictOptionOverwriteAll, {}, 0,
         {{"f.txt", "new f"}, {"dir", "dir"}, {"dir/x.txt", "new x"}, {"dir/keep.txt", "keep"}}},
        {"overwrite old all: same second stays", ConflictOptionOverwriteOldAll, {}, 0,
         {{"f.txt", "new f"}, {"dir", "dir"}, {"dir/x.txt", "old x"}, {"dir/keep.txt", "keep"}}},
        {"keep both all", ConflictOptionKeepBothAll, {}, 0,
         {{"f.txt", "new f"}, {"f-1.txt", "old f"}, {"dir", "dir"}, {"dir/x.txt", "new x"},
          {"dir/x-1.txt", "old x"}, {"dir/keep.txt", "keep"}}},
        {"ask: overwrite, then skip", ConflictOptionAskConfirm, {{2, false}, {1, false}}, 2,
         {{"f.txt", "new f"}, {"dir", "dir"}, {"dir/x.txt", "old x"}, {"dir/keep.txt", "keep"}}},
        {"ask: overwrite all answers once", ConflictOptionAskConfirm, {{2, true}}, 1,
         {{"f.txt", "new f"}, {"dir", "dir"}, {"dir/x.txt", "new x"}, {"dir/keep.txt", "keep"}}},
        {"ask: keep both answers once", ConflictOptionAskConfirm, {{4, true}}, 1,
         {{"f.txt", "new f"}, {"f-1.txt", "old f"}, {"dir", "dir"}, {"dir/x.txt", "new x"},
          {"dir/x-1.txt", "old x"}, {"dir/keep.txt", "keep"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        // Each row starts from the fixture's trees.
        QDir().rmdir(t.path());
        // The "/." copies the contents of the fixture's tree and not the folder itself. The -a
        // option matters because it keeps modification times; without it the row that overwrites
        // old files would compare the times of this copy.
        ASSERT_EQ(::system(QStringLiteral("cp -a '%1/.' '%2'").arg(tree.path(), t.path()).toUtf8().constData()), 0);
        FakeCopyHost host(makeJob(t.path("src"), t.path("dst"), {"f.txt", "dir"}, c.option));
        host.answers = c.answers;
        runJob(host, false);

        EXPECT_EQ(TempTree::snapshot(t.path("dst")), c.expected);
        EXPECT_EQ(host.asked.size(), c.asks);
        EXPECT_TRUE(host.failures.isEmpty());
    }
}

TEST_F(ConflictTest, MoveKeepsSkippedEntriesAndTheirFolders)
{
    // The older dst/f.txt is replaced, so f.txt leaves the source. No ScriptedFileOps is in play,
    // so this is a plain move on one volume, yet dir cannot go over in a single rename because the
    // target already has one.
    FakeCopyHost host(makeJob(src, dst, {"f.txt", "dir"}, ConflictOptionOverwriteOldAll, {}, ActionTypeMove));
    runJob(host, true);

    // x.txt was skipped (same second): it and its folder stay at the source.
    const QMap<QString, QByteArray> left{{"dir", "dir"}, {"dir/x.txt", "new x"}};
    EXPECT_EQ(TempTree::snapshot(src), left);
    EXPECT_EQ(contentsOf(dst + "/f.txt"), "new f");
    EXPECT_EQ(contentsOf(dst + "/dir/x.txt"), "old x");
}

TEST_F(ConflictTest, CancelWhileAskingEndsTheJob)
{
    tree.file("src/later.txt", "later");
    FakeCopyHost host(makeJob(src, dst, {"f.txt", "later.txt"}));
    // The job is cancelled from inside the question, while the engine waits for its answer. The
    // conflicting file must stay as it was and the next item must not start.
    host.onAsk = [&] { host.cancelJob(); };
    runJob(host, false);

    EXPECT_EQ(contentsOf(dst + "/f.txt"), "old f");
    EXPECT_FALSE(lexists(dst + "/later.txt"));
    // A cancelled item is not a failed one, so the list stays empty, and the target is still
    // refreshed after the cancel.
    EXPECT_TRUE(host.failures.isEmpty());
    EXPECT_EQ(host.refreshed, QStringList{dst});
}

TEST_F(ConflictTest, KeepBothFailsWhenTheExistingItemCannotMoveAside)
{
    ScriptedFileOps ops;
    // Keep both first renames the existing file to a free name without replacing anything. When
    // that rename is refused, the new file must not take the name, or the old contents would be
    // lost.
    ops.renameNoReplaceError = EACCES;
    FakeCopyHost host(makeJob(src, dst, {"f.txt"}, ConflictOptionKeepBothAll));
    runJob(host, false);

    EXPECT_EQ(contentsOf(dst + "/f.txt"), "old f");
    EXPECT_EQ(host.failures, QStringList{src + "/f.txt"});
}

TEST_F(CopyEngineTest, MasksFilterFilesButWalkEveryFolder)
{
    tree.file("src/report.doc", "doc");
    tree.file("src/notes.txt", "notes");
    tree.file("src/dir/a.txt", "a");
    tree.file("src/dir/b.doc", "b");
    tree.file("src/dir/sub/c.TXT", "c");
    tree.file("src/dir/other/z.doc", "z");

    // Both kinds of job select the same files. The move must also give up its shortcut of renaming
    // dir as a whole, since that would carry b.doc and z.doc along.
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "same-volume move" : "copy");
        TempTree t;
        QDir().rmdir(t.path());
        ASSERT_EQ(::system(QStringLiteral("cp -a '%1/.' '%2'").arg(tree.path(), t.path()).toUtf8().constData()), 0);
        const QString from = t.path("src"), to = t.path("dst");
        const ino_t dirInode = lstatOf(from + "/dir").st_ino;
        FakeCopyHost host(makeJob(from, to, {"report.doc", "notes.txt", "dir"}, ConflictOptionAskConfirm,
                                  {"*.txt"}, move ? ActionTypeMove : ActionTypeCopy));
        runJob(host, move);

        // The mask "*.txt" also takes c.TXT, so case does not count. dir/other holds no match but
        // is still created, empty, because masks are applied to files and not to folders.
        const QMap<QString, QByteArray> copied{{"notes.txt", "notes"}, {"dir", "dir"},      {"dir/a.txt", "a"},
                                               {"dir/sub", "dir"},     {"dir/sub/c.TXT", "c"}, {"dir/other", "dir"}};
        EXPECT_EQ(TempTree::snapshot(to), copied);
        EXPECT_TRUE(host.failures.isEmpty());
        if (move) {
            // A different inode shows that dir was made anew at the target and not renamed.
            EXPECT_NE(lstatOf(to + "/dir").st_ino, dirInode);
            // Filtered files stay and keep their folders alive. dir/sub is missing here because
            // its one file matched and moved, which left the folder empty and free to be removed.
            const QMap<QString, QByteArray> left{{"report.doc", "doc"},   {"dir", "dir"},
                                                 {"dir/b.doc", "b"},      {"dir/other", "dir"},
                                                 {"dir/other/z.doc", "z"}};
            EXPECT_EQ(TempTree::snapshot(from), left);
        }
    }
}

TEST_F(CopyEngineTest, LinksAreRecreatedWithTheirTextAndNeverFollowed)
{
    // The text is 2007 bytes long, so a link read into a short buffer would come out cut. Its
    // first part is far longer than the 255 bytes Linux file systems usually allow for a name, so
    // the link cannot be followed, just recreated.
    const QString longText = QString(2000, QLatin1Char('d')) + "/target";
    tree.file("src/folder/inside.txt", "inside");
    tree.symlink("src/to-folder", "folder");
    tree.symlink("src/long", longText);
    tree.symlink("src/clash", "folder/inside.txt");
    tree.file("dst/clash", "existing");

    FakeCopyHost host(makeJob(src, dst, {"to-folder", "long", "clash"}, ConflictOptionOverwriteAll, {},
                              ActionTypeMove));
    runJob(host, true);

    // Overwrite replaces the file in the way by the link.
    const QMap<QString, QByteArray> expected{{"to-folder", "link:folder"},
                                             {"long", "link:" + longText.toUtf8()},
                                             {"clash", "link:folder/inside.txt"}};
    EXPECT_EQ(TempTree::snapshot(dst), expected);
    // The moved links are gone and the folder they pointed to is whole.
    const QMap<QString, QByteArray> left{{"folder", "dir"}, {"folder/inside.txt", "inside"}};
    EXPECT_EQ(TempTree::snapshot(src), left);
    EXPECT_TRUE(host.failures.isEmpty());
}

TEST_F(CopyEngineTest, CancelMidFileRemovesTheNewFileAndKeepsAnOldOne)
{
    const quint64 savedBuffer = copyBufferBytes();
    // At 64 KiB a round the 1 MiB file takes 16 rounds, which leaves plenty of the file uncopied
    // when the first progress above zero arrives.
    setCopyBufferBytes(64 * 1024);
    const QByteArray big(1024 * 1024, 'b');
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "new file");
        TempTree t;
        const QString from = t.folder("src"), to = t.folder("dst");
        t.file("src/big.bin", big);
        t.file("src/after.txt", "after");
        if (overwrite)
            t.file("dst/big.bin", "previous");
        const auto before = TempTree::snapshot(t.path());

        FakeCopyHost host(makeJob(from, to, {"big.bin", "after.txt"}, ConflictOptionOverwriteAll, {},
                                  ActionTypeMove));
        // An update of 0 can come before data has been copied, so the hook waits for a positive
        // value to be sure it cancels in the middle of the file.
        host.onUpdateFile = [&](int value) {
            if (value > 0)
                host.cancelJob();
        };
        ScriptedFileOps ops;
        // The target is declared another volume so that the move has to copy bytes. A rename would
        // finish at once and leave no middle to cancel in.
        ops.otherVolume = platform::toNative(to);
        runJob(host, true);

        // One comparison covers several promises: no partial or temporary file remains, an
        // existing big.bin still reads "previous", the source is still there, and after.txt was
        // not started.
        EXPECT_EQ(TempTree::snapshot(t.path()), before);
        EXPECT_TRUE(host.failures.isEmpty());
        EXPECT_LT(host.counts.totalSize2.load(), quint64(big.size()));
    }
    setCopyBufferBytes(savedBuffer);
}

TEST_F(CopyEngineTest, PauseMidFileHoldsTheCopyUntilResumed)
{
    const quint64 savedBuffer = copyBufferBytes();
    setCopyBufferBytes(64 * 1024);
    QByteArray big(1024 * 1024, 0);
    // The bytes run through all 256 values, for instance 37 * 7 = 259 becomes 3, so a block left
    // as zeros would differ from the source in the final comparison.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed file" : "file system without unnamed files");
        TempTree t;
        const QString from = t.folder("src"), to = t.folder("dst");
        t.file("src/big.bin", big);
        ScriptedFileOps ops;
        ops.unnamedFiles = unnamed;
        FakeCopyHost host(makeJob(from, to, {"big.bin"}));
        // Pausing once is enough. Without this flag the next update after resuming would pause the
        // job again and the wait for the worker would time out.
        bool pausedOnce = false;
        host.onUpdateFile = [&](int value) {
            if (value > 0 && !pausedOnce) {
                pausedOnce = true;
                host.setPaused(true);
            }
        };
        // runJob does not return while the job is paused, so it runs on its own thread and leaves
        // this one free to look at the half-done copy and resume it.
        QThread* worker = QThread::create([&] { runJob(host, false); });
        worker->start();

        // Waiting until the host reports that it is held in the pause makes the numbers below
        // stable; setting the pause flag alone would not show that the copy has stopped.
        ASSERT_TRUE(waitFor([&] { return host.waitingInPause.load(); }));
        const quint64 doneWhilePaused = host.counts.totalSize2.load();
        // The first positive update comes after one full buffer, so exactly 65536 bytes are done.
        EXPECT_EQ(doneWhilePaused, 64u * 1024);
        // The half-copied file has no name yet, or a hidden temporary one;
        // its own name appears only once it is complete.
        const QStringList inTarget = QDir(to).entryList(QDir::Files | QDir::Hidden);
        if (unnamed) {
            EXPECT_TRUE(inTarget.isEmpty()) << inTarget.join(' ').toStdString();
        } else {
            ASSERT_EQ(inTarget.size(), 1);
            EXPECT_TRUE(inTarget[0].startsWith(".fh-copy-"));
            // The hidden file already holds exactly the bytes counted as done, so the counter
            // follows what has been written and does not run ahead of it.
            EXPECT_EQ(quint64(QFileInfo(to + "/" + inTarget[0]).size()), doneWhilePaused);
        }
        host.setPaused(false);
        ASSERT_TRUE(worker->wait(10000));
        // The thread made by QThread::create belongs to the caller and may be deleted only after
        // it has finished, which is why a timed-out wait ends the test first.
        delete worker;

        EXPECT_EQ(TempTree::snapshot(to), (QMap<QString, QByteArray>{{"big.bin", big}}));
        EXPECT_EQ(host.counts.totalSize2.load(), quint64(big.size()));
    }
    setCopyBufferBytes(savedBuffer);
}

TEST_F(CopyEngineTest, FullDiskFailsTheItemAndLosesNothing)
{
    // The rows vary how the bytes are written as well as the kind of job, since a full disk can
    // show up in the kernel's copy or in plain writes, and with or without a temporary name to
    // clean up.
    struct Case {
        const char* name;
        bool overwrite;
        bool move;
        bool kernelCopy;
        bool unnamedFiles = true;
    };
    const Case cases[] = {{"new file", false, false, true},
                          {"new file, no unnamed files", false, false, true, false},
                          {"overwrite", true, false, true},
                          {"move", true, true, true},
                          {"overwrite, read and write", true, false, false},
                          {"move, read and write", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        const QString from = t.folder("src"), to = t.folder("dst");
        t.file("src/big.bin", QByteArray(300000, 'n'));
        t.file("src/small.txt", "fits");
        if (c.overwrite)
            t.file("dst/big.bin", "the old contents");
        // The expected tree is the starting tree with just small.txt's effect applied. big.bin
        // therefore has to be at the source in all rows, and an old target keeps its contents.
        auto expected = TempTree::snapshot(t.path());
        expected.insert("dst/small.txt", "fits");
        if (c.move)
            expected.remove("src/small.txt");

        // big.bin does not fit; small.txt does.
        ScriptedFileOps ops;
        // 300000 bytes against a budget of 100000 makes the write fail partway, after data has
        // already gone out, and not at the very start.
        ops.writeBudget = 100000;
        ops.kernelCopy = c.kernelCopy;
        ops.unnamedFiles = c.unnamedFiles;
        ops.otherVolume = platform::toNative(to);
        FakeCopyHost host(makeJob(from, to, {"big.bin", "small.txt"}, ConflictOptionOverwriteAll, {},
                                  c.move ? ActionTypeMove : ActionTypeCopy));
        runJob(host, c.move);

        EXPECT_EQ(TempTree::snapshot(t.path()), expected);
        EXPECT_EQ(host.failures, QStringList{from + "/big.bin"});
    }
}

TEST_F(CopyEngineTest, FreeSpaceIsCheckedOnlyWhenTheFileSystemReportsASize)
{
    using Space = std::optional<platform::FileSystemSpace>;
    struct Case {
        const char* name;
        Space space;
        bool emptyJob;
        bool refused;
    };
    // The first number is the free space and the second the size of the file system. For 5000
    // bytes, 10 free is refused. A size of 0 says nothing about the room left, so the copy goes
    // ahead. A file system that cannot be read is refused, unless the job has no bytes to place.
    const Case cases[] = {
        {"too little room", platform::FileSystemSpace{10, 1000000}, false, true},
        {"enough room", platform::FileSystemSpace{1000000, 1000000}, false, false},
        {"size 0 reported (FUSE)", platform::FileSystemSpace{0, 0}, false, false},
        {"unreadable file system", Space{}, false, true},
        {"unreadable, nothing to copy", Space{}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        const QString from = t.folder("src"), to = t.folder("dst");
        t.file("src/a.bin", c.emptyJob ? QByteArray() : QByteArray(5000, 'a'));
        ScriptedFileOps ops;
        ops.space = c.space;
        FakeCopyHost host(makeJob(from, to, {"a.bin"}));
        runJob(host, false);

        EXPECT_EQ(host.errors, c.refused ? QStringList{"Not Enough Space in Target Disk."} : QStringList{});
        EXPECT_EQ(lexists(to + "/a.bin"), !c.refused);
        // The target is refreshed after a refusal too, not just after a copy.
        EXPECT_EQ(host.refreshed, QStringList{to});
    }
}

TEST_F(CopyEngineTest, SameVolumeMoveMakesNoSpaceCheck)
{
    tree.file("src/a.bin", QByteArray(5000, 'a'));
    ScriptedFileOps ops;
    // No free space and a size other than 0 would get a copy of this file refused. Renaming within
    // a volume needs no room for the data, so the move must pass.
    ops.space = std::optional<platform::FileSystemSpace>{platform::FileSystemSpace{0, 1000}};
    FakeCopyHost host(makeJob(src, dst, {"a.bin"}, ConflictOptionAskConfirm, {}, ActionTypeMove));
    runJob(host, true);
    EXPECT_TRUE(host.errors.isEmpty());
    EXPECT_TRUE(lexists(dst + "/a.bin"));
}

TEST_F(CopyEngineTest, SpecialFilesInATreeAreListedAndNeverRead)
{
    tree.file("src/dir/a.txt", "a");
    // Opening a pipe for reading waits for a writer, and there is none here, so an engine that
    // read it like a file would hang the test. Its name sorts between a.txt and z.txt, with
    // ordinary files on both sides.
    ASSERT_EQ(::mkfifo(platform::toNative(tree.path("src/dir/pipe")).constData(), 0644), 0);
    tree.file("src/dir/z.txt", "z");

    FakeCopyHost host(makeJob(src, dst, {"dir"}, ConflictOptionAskConfirm, {}, ActionTypeMove));
    ScriptedFileOps ops;
    // Without another volume dir would be renamed whole, pipe included, and its entries would not
    // be looked at.
    ops.otherVolume = platform::toNative(dst);
    runJob(host, true);

    const QMap<QString, QByteArray> copied{{"dir", "dir"}, {"dir/a.txt", "a"}, {"dir/z.txt", "z"}};
    EXPECT_EQ(TempTree::snapshot(dst), copied);
    // The pipe fails first, and then dir, which cannot be removed from the source while the pipe
    // is still in it.
    EXPECT_EQ(host.failures, (QStringList{src + "/dir/pipe", src + "/dir"}));
    EXPECT_TRUE(lexists(src + "/dir/pipe"));
}

TEST_F(CopyEngineTest, WholeJobUpdatesFollowTheHundredthRule)
{
    for (const int count : {150, 250}) {
        SCOPED_TRACE(count);
        TempTree t;
        const QString from = t.folder("src"), to = t.folder("dst");
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("f%1").arg(i);
            t.file("src/" + names.last());
        }
        FakeCopyHost host(makeJob(from, to, names));
        runJob(host, false);
        // The job sends an update for each step of count / 100 items, in whole numbers. For 150
        // files the step is 1 and gives 150 updates; for 250 it is 2 and gives 125.
        EXPECT_EQ(host.totalUpdates, count == 150 ? 150 : 125);
        EXPECT_EQ(host.counts.totalCount2.load(), quint64(count));
    }
}

TEST_F(CopyEngineTest, AppleDoubleStoreAlreadyAtTargetIsPassedOver)
{
    tree.file("src/._.DS_Store", "new");
    tree.file("src/dir/._.DS_Store", "new");
    tree.file("dst/._.DS_Store", "old");
    tree.file("dst/dir/._.DS_Store", "old");
    FakeCopyHost host(makeJob(src, dst, {"._.DS_Store", "dir"}, ConflictOptionOverwriteAll));
    // The job overwrites everything, so "old" surviving shows that these names are passed over
    // before the conflict option is looked at.
    runJob(host, false);

    EXPECT_EQ(contentsOf(dst + "/._.DS_Store"), "old");
    EXPECT_EQ(contentsOf(dst + "/dir/._.DS_Store"), "old");
    EXPECT_EQ(host.counts.totalCount2.load(), 1u); // only dir itself
    EXPECT_TRUE(host.asked.isEmpty());
}

TEST_F(CopyEngineTest, PackagesAreReplacedWholeAndFoldersMerged)
{
    tree.file("src/Tool.app/new.txt", "new");
    tree.file("dst/Tool.app/old.txt", "old");
    tree.file("src/Plain/new.txt", "new");
    tree.file("dst/Plain/old.txt", "old");
    FakeCopyHost host(makeJob(src, dst, {"Tool.app", "Plain"}, ConflictOptionOverwriteAll));
    runJob(host, false);

    // old.txt is gone from Tool.app but still present in Plain: the package is swapped as one
    // unit, while the ordinary folder gains the new file beside its own.
    const QMap<QString, QByteArray> expected{{"Tool.app", "dir"}, {"Tool.app/new.txt", "new"},
                                             {"Plain", "dir"},    {"Plain/new.txt", "new"},
                                             {"Plain/old.txt", "old"}};
    EXPECT_EQ(TempTree::snapshot(dst), expected);
}

TEST_F(CopyEngineTest, FolderCopiedIntoItsOwnSubfolderFails)
{
    tree.file("src/a/b/x.txt", "x");
    const auto before = TempTree::snapshot(src);
    // The target lies inside the item being copied, so a walk could keep finding the folders it
    // has just made. The item must fail before anything is created there.
    FakeCopyHost host(makeJob(src, src + "/a/b", {"a"}));
    runJob(host, false);
    EXPECT_EQ(TempTree::snapshot(src), before);
    EXPECT_EQ(host.failures, QStringList{src + "/a"});
}

TEST_F(CopyEngineTest, NamesThatAreNotUtf8AreCopiedExactly)
{
    tree.folder("src/dir");
    // The bytes E9 and FF cannot stand like this in UTF-8, so the name is built as raw bytes and
    // the file opened with fopen. The job names just dir, so the engine has to find this entry by
    // listing the folder.
    const QByteArray odd = platform::toNative(tree.path("src/dir/")) + "caf\xe9-\xff.txt";
    FILE* f = std::fopen(odd.constData(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("latin-1 name", f);
    std::fclose(f);

    FakeCopyHost host(makeJob(src, dst, {"dir"}));
    runJob(host, false);

    QList<QByteArray> names;
    ASSERT_EQ(platform::fileOps().listDirectory(platform::toNative(dst + "/dir"), names), 0);
    EXPECT_EQ(names, QList<QByteArray>{"caf\xe9-\xff.txt"});
    EXPECT_TRUE(host.failures.isEmpty());
    // QTemporaryDir cannot remove a name it cannot decode.
    removePathRecursively(platform::toNative(tree.path()));
}

TEST(PercentOfJob, NothingToCopyIsZeroUntilDone)
{
    // With a total of 0 there is nothing to divide by, so the flag for a finished job decides
    // between 0 and 100. Otherwise it is the plain share: 50 of 200 gives 25.
    EXPECT_EQ(percentOfJob(0, 0, false), 0.0);
    EXPECT_EQ(percentOfJob(0, 0, true), 100.0);
    EXPECT_EQ(percentOfJob(50, 200, false), 25.0);
}

} // namespace
