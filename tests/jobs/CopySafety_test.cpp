// What copies and moves promise when the tree changes under them, the disk
// fills up or the user cancels: nothing outside the tree is touched, no
// source is lost, and an existing item goes only once its replacement is
// complete. Real temporary folders; the file-system seam acts at the moment
// another user or program would.
#include "CopyTestSupport.h"

#include "jobs/CopyRoutines.h"
#include "model/Settings.h"
#include "support/MountNamespace.h"
#include "support/PrivilegedSessions.h"
#include "support/TempTree.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Tree = QMap<QString, QByteArray>;

QByteArray native(const QString& path)
{
    return platform::toNative(path);
}

// Restores the copy buffer a test made small, so files take several chunks.
struct SmallBuffer {
    explicit SmallBuffer(quint64 bytes) : saved(copyBufferBytes()) { setCopyBufferBytes(bytes); }
    ~SmallBuffer() { setCopyBufferBytes(saved); }
    quint64 saved;
};

TEST(CopySafety, FolderSwappedForALinkDuringTheWalkLeadsNowhere)
{
    // Another user who may write in the tree swaps src/dir/sub for a link to
    // a folder of theirs to read, or of a victim's to empty, between the
    // walk's look at it and its entering it.
    struct Case {
        const char* name;
        ActionType type;
    };
    for (const Case& c : {Case{"copy", ActionTypeCopy}, Case{"move to another volume", ActionTypeMove}}) {
        SCOPED_TRACE(c.name);
        TempTree t;
        const QString src = t.folder("src"), dst = t.folder("dst");
        t.file("src/dir/own.txt", "own");
        t.file("src/dir/sub/mine.txt", "mine");
        t.file("outside/victim/secret.txt", "secret");
        const Tree outside = TempTree::snapshot(t.path("outside"));

        ScriptedFileOps ops;
        ops.otherVolume = native(dst);
        bool swapped = false;
        ops.onEntry = [&](const QByteArray& path) {
            if (path != native(src + "/dir/sub") || swapped)
                return;
            swapped = QDir().rename(src + "/dir/sub", t.path("aside"));
            t.symlink("src/dir/sub", t.path("outside/victim"));
        };
        FakeCopyHost host(makeJob(src, dst, {"dir"}, ConflictOptionAskConfirm, {}, c.type));
        runJob(host, c.type == ActionTypeMove);

        ASSERT_TRUE(swapped);
        EXPECT_EQ(TempTree::snapshot(t.path("outside")), outside);
        EXPECT_EQ(TempTree::snapshot(dst), (Tree{{"dir", "dir"}, {"dir/own.txt", "own"}}));
        EXPECT_EQ(host.failures, (QStringList{src + "/dir/sub", src + "/dir"}));
    }
}

TEST(CopySafety, AFileThatGrowsWhileMovedKeepsItsSource)
{
    SmallBuffer buffer(64 * 1024);
    const QByteArray data(1024 * 1024, 'd');
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "move to another volume" : "copy");
        TempTree t;
        const QString src = t.folder("src"), dst = t.folder("dst");
        t.file("src/log.bin", data);
        ScriptedFileOps ops;
        ops.otherVolume = native(dst);
        bool grown = false;
        ops.onChunk = [&] {
            if (grown)
                return;
            grown = true;
            QFile log(src + "/log.bin");
            log.open(QIODevice::Append);
            log.write("tail");
        };
        FakeCopyHost host(makeJob(src, dst, {"log.bin"}, ConflictOptionAskConfirm, {},
                                  move ? ActionTypeMove : ActionTypeCopy));
        runJob(host, move);

        ASSERT_TRUE(grown);
        EXPECT_EQ(contentsOf(src + "/log.bin"), data + "tail");
        if (move) {
            // The source changed after it was opened: it stays, whole, and
            // the job says so; no partial copy is left.
            EXPECT_EQ(host.failures, QStringList{src + "/log.bin"});
            EXPECT_TRUE(TempTree::snapshot(dst).isEmpty());
        } else {
            // A copy takes the file to its end, not to its size at the open.
            EXPECT_TRUE(host.failures.isEmpty());
            EXPECT_EQ(contentsOf(dst + "/log.bin"), data + "tail");
        }
    }
}

// A replacement of an existing item by one of the other kind, or of a
// package by a package, cut short by a cancel or a full disk.
struct ReplaceCase {
    const char* name;
    std::function<void(TempTree&)> make; // src/<item> and dst/<item>
    QString item;
    qint64 option;
    QList<SheetAnswer> answers;
    Tree replaced; // dst afterwards when the job ran to its end
};

void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTest, TheOldItemStaysUntilTheNewOneIsComplete)
{
    const ReplaceCase& c = GetParam();
    SmallBuffer buffer(64 * 1024);
    enum class End { Cancel, FullDisk, Done };
    for (const bool move : {false, true}) {
        for (const End end : {End::Cancel, End::FullDisk, End::Done}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(move ? "move" : "copy").arg(int(end)).toStdString());
            TempTree t;
            const QString src = t.folder("src"), dst = t.folder("dst");
            c.make(t);
            const Tree sourceBefore = TempTree::snapshot(src), targetBefore = TempTree::snapshot(dst);

            ScriptedFileOps ops;
            ops.otherVolume = native(dst);
            if (end == End::FullDisk)
                ops.writeBudget = 100000;
            FakeCopyHost host(makeJob(src, dst, {c.item}, c.option, {}, move ? ActionTypeMove : ActionTypeCopy));
            host.answers = c.answers;
            if (end == End::Cancel)
                host.onUpdateFile = [&](int value) {
                    if (value > 0)
                        host.cancelJob();
                };
            runJob(host, move);

            if (end == End::Done) {
                EXPECT_EQ(TempTree::snapshot(dst), c.replaced);
                EXPECT_EQ(TempTree::snapshot(src).isEmpty(), move);
                EXPECT_TRUE(host.failures.isEmpty());
                continue;
            }
            // Old item, sources, and no temporary left behind.
            EXPECT_EQ(TempTree::snapshot(dst), targetBefore);
            EXPECT_EQ(TempTree::snapshot(src), sourceBefore);
            EXPECT_EQ(host.failures.isEmpty(), end == End::Cancel);
        }
    }
}

const QByteArray kBig(300000, 'n');

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReplaceTest,
    ::testing::Values(
        ReplaceCase{"PackageOverPackage",
                    [](TempTree& t) {
                        t.file("src/Tool.app/big.bin", kBig);
                        t.file("dst/Tool.app/old.txt", "old");
                    },
                    "Tool.app", ConflictOptionOverwriteAll, {},
                    Tree{{"Tool.app", "dir"}, {"Tool.app/big.bin", kBig}}},
        ReplaceCase{"FolderOverFile",
                    [](TempTree& t) {
                        t.file("src/thing/big.bin", kBig);
                        t.file("dst/thing", "old");
                    },
                    "thing", ConflictOptionOverwriteAll, {{ConflictOptionOverwriteAll, false}},
                    Tree{{"thing", "dir"}, {"thing/big.bin", kBig}}},
        ReplaceCase{"FileOverFolder",
                    [](TempTree& t) {
                        t.file("src/thing", kBig);
                        t.file("dst/thing/old.txt", "old");
                    },
                    "thing", ConflictOptionOverwriteAll, {{ConflictOptionOverwriteAll, false}},
                    Tree{{"thing", kBig}}}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

TEST(CopySafety, AFolderMetByAFileIsAskedEvenUnderAnAnswerForAll)
{
    TempTree t;
    const QString src = t.folder("src"), dst = t.folder("dst");
    t.file("src/f", "file");
    t.file("dst/f/x", "x");
    t.file("src/d/y", "y");
    t.file("dst/d", "file");
    t.file("src/same.txt", "new");
    t.file("dst/same.txt", "old");
    FakeCopyHost host(makeJob(src, dst, {"f", "d", "same.txt"}, ConflictOptionOverwriteAll));
    host.answers = {{ConflictOptionOverwriteAll, false}, {ConflictOptionSkipAll, false}};
    runJob(host, false);

    // The two clashes of kinds are asked, the one of two files is not.
    EXPECT_EQ(host.asked, (QStringList{src + "/f", src + "/d"}));
    EXPECT_EQ(host.askedKinds, (QList<ConflictKind>{ConflictKind::ExistingIsFolder, ConflictKind::ExistingIsNotFolder}));
    EXPECT_EQ(TempTree::snapshot(dst), (Tree{{"f", "file"}, {"d", "file"}, {"same.txt", "new"}}));
}

TEST(CopySafety, LinksReplaceLinksAndReadOnlyFilesAlikeAtTopAndInside)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root passes every permission check";
    TempTree t;
    const QString src = t.folder("src"), dst = t.folder("dst");
    t.symlink("src/ln", "new-target");
    t.symlink("dst/ln", "old-target");
    t.symlink("src/dir/ln", "new-inside");
    t.symlink("dst/dir/ln", "old-inside");
    t.file("src/a.txt", "new a");
    t.file("dst/a.txt", "old a", 0444);
    t.file("src/dir/b.txt", "new b");
    t.file("dst/dir/b.txt", "old b", 0444);
    FakePrivilegedSessions sessions;
    FakeCopyHost host(makeJob(src, dst, {"ln", "a.txt", "dir"}, ConflictOptionOverwriteAll));
    runJob(host, false);

    // A read-only file in a writable folder is replaced like any other, with
    // the user's own rights, at the top as inside a folder.
    EXPECT_EQ(TempTree::snapshot(dst), (Tree{{"ln", "link:new-target"},
                                            {"a.txt", "new a"},
                                            {"dir", "dir"},
                                            {"dir/ln", "link:new-inside"},
                                            {"dir/b.txt", "new b"}}));
    EXPECT_TRUE(sessions.requests.isEmpty());
    EXPECT_TRUE(host.failures.isEmpty());
}

TEST(CopySafety, AnEmptyMaskMatchesNoFileButFoldersAreStillMade)
{
    TempTree t;
    const QString src = t.folder("src"), dst = t.folder("dst");
    t.file("src/a.txt", "a");
    t.file("src/dir/b.txt", "b");
    t.file("src/dir/sub/c.txt", "c");
    FakeCopyHost host(makeJob(src, dst, {"a.txt", "dir"}, ConflictOptionAskConfirm, {""}));
    runJob(host, false);
    EXPECT_EQ(TempTree::snapshot(dst), (Tree{{"dir", "dir"}, {"dir/sub", "dir"}}));
    EXPECT_TRUE(host.failures.isEmpty());
}

TEST(CopySafety, StaleTemporariesOfOursGoWhenALaterJobWritesThere)
{
    TempTree t;
    const QString src = t.folder("src"), dst = t.folder("dst");
    t.file("src/a.txt", "a");
    t.file("src/dir/b.txt", "b");
    t.file("dst/.fh-copy-0000abcd", "left by a killed copy");
    t.file("dst/.fh-copy-0000dead/half/x", "a killed folder copy");
    t.file("dst/.fh-copy-0000beef", "a running job's");
    t.file("dst/.fh-copy-notours", "someone else's");
    t.file("dst/dir/.fh-copy-00001111", "stale inside");
    // A running job holds its temporary locked.
    const int held = ::open(native(dst + "/.fh-copy-0000beef").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    FakeCopyHost host(makeJob(src, dst, {"a.txt", "dir"}));
    runJob(host, false);
    ::close(held);

    EXPECT_EQ(TempTree::snapshot(dst), (Tree{{"a.txt", "a"},
                                            {"dir", "dir"},
                                            {"dir/b.txt", "b"},
                                            {".fh-copy-0000beef", "a running job's"},
                                            {".fh-copy-notours", "someone else's"}}));
}

TEST(CopySafety, AMoveKeepsASourceFolderThatGotAnEntryMeanwhile)
{
    TempTree t;
    const QString src = t.folder("src"), dst = t.folder("dst");
    t.file("src/dir/a.txt", "a");
    t.file("src/dir/b.txt", "b");
    ScriptedFileOps ops;
    ops.otherVolume = native(dst);
    // Written into the folder after the walk listed it: never copied.
    ops.onEntry = [&](const QByteArray& path) {
        if (path.endsWith("/dir/b.txt") && !QFile::exists(src + "/dir/late.txt"))
            t.file("src/dir/late.txt", "late");
    };
    FakeCopyHost host(makeJob(src, dst, {"dir"}, ConflictOptionAskConfirm, {}, ActionTypeMove));
    runJob(host, true);
    EXPECT_EQ(TempTree::snapshot(dst), (Tree{{"dir", "dir"}, {"dir/a.txt", "a"}, {"dir/b.txt", "b"}}));
    EXPECT_EQ(TempTree::snapshot(src), (Tree{{"dir", "dir"}, {"dir/late.txt", "late"}}));
}

TEST(CopySafety, AFolderIsNeverCopiedIntoItselfHoweverTheTargetIsSpelled)
{
    TempTree t;
    t.file("src/a/b/x.txt", "x");
    t.symlink("alias", t.path("src/a/b"));
    const Tree before = TempTree::snapshot(t.path("src"));
    FakeCopyHost host(makeJob(t.path("src"), t.path("alias"), {"a"}));
    runJob(host, false);
    EXPECT_EQ(TempTree::snapshot(t.path("src")), before);
    EXPECT_EQ(host.failures, QStringList{t.path("src/a")});
}

TEST(CopySafety, ACopyIntoABindMountOfItsOwnSubfolderEnds)
{
    FH_RUN_IN_MOUNT_NAMESPACE();
    TempTree t;
    t.file("src/a/b/x.txt", "x");
    const QString mount = t.folder("mnt");
    ASSERT_EQ(::mount(native(t.path("src/a/b")).constData(), native(mount).constData(), nullptr, MS_BIND, nullptr), 0);
    FakeCopyHost host(makeJob(t.path("src"), mount, {"a"}));
    runJob(host, false);
    // mnt/a is src/a/b/a: the walk meets the folder it made and stops there,
    // instead of nesting until the paths give out.
    EXPECT_TRUE(QFile::exists(t.path("src/a/b/a/b/x.txt")));
    EXPECT_FALSE(QFile::exists(t.path("src/a/b/a/b/a")));
    EXPECT_EQ(host.failures, (QStringList{t.path("src/a/b/a"), t.path("src/a/b"), t.path("src/a")}));
    ::umount(native(mount).constData());
}

} // namespace
