// What a copy keeps of its source besides the bytes, compared with what
// `cp -a` keeps of the same tree: modes (setuid and setgid only with their
// owner), private folders private from the start, extended attributes and
// ACLs, holes, hard links and a link's own times.
#include "CopyTestSupport.h"

#include "model/Settings.h"
#include "support/TempTree.h"

#include <QDirIterator>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Tree = QMap<QString, QByteArray>;

// Copies small trees and compares modes, owners, attributes, holes, links and times, using raw
// system calls that take the byte form of a path from this helper. The first tests pin one rule at
// a time; the last runs cp on the same source and compares both results as text, with factsOfTree
// turning an entry into one line by way of factsOf and attributesOf. Umask and copy buffer size
// belong to the whole process, so tests that change them put them back. Where the file system
// cannot hold a feature, a test is skipped or compares without it.
QByteArray native(const QString& path)
{
    return platform::toNative(path);
}

// Uses lstat, so a link gives its own mode and not that of its target. The mask keeps setuid,
// setgid and sticky beside the permission bits.
quint32 modeOf(const QString& path)
{
    return lstatOf(path).st_mode & 07777;
}

TEST(CopyMetadata, SetuidAndSetgidStayOnlyWithTheirOwner)
{
    // The test user cannot make another user's file: the file-system seam
    // reports the source as another user's, and the copy then cannot give
    // the copy that owner (the kernel refuses), as for a real foreign file.
    struct Case {
        const char* name;
        bool foreign;
        bool folder;
        quint32 mode;
        quint32 copied; // as the test user; root keeps the owner and the bit
    };
    // Only the special bit is dropped for a foreign owner, and the rest stays: 04755 becomes 0755
    // and 02775 becomes 0775. Kept, the bit would make the program run with the rights of whoever
    // made the copy and not of its real owner.
    const Case cases[] = {
        {"own setuid program", false, false, 04755, 04755},
        {"another user's setuid program", true, false, 04755, 0755},
        {"another user's setgid program", true, false, 02755, 0755},
        {"another user's setgid folder", true, true, 02775, 0775},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        const QString src = t.folder("src"), dst = t.folder("dst");
        if (c.folder)
            t.folder("src/item");
        else
            t.file("src/item", "#!/bin/sh\n");
        ::chmod(native(src + "/item").constData(), c.mode);
        // The mode is read back because a file system may drop these bits without an error. The
        // skip leaves the whole test, not just this row.
        if (modeOf(src + "/item") != c.mode)
            GTEST_SKIP() << "the file system here keeps no setuid bits";
        ScriptedFileOps ops;
        if (c.foreign)
            ops.foreignOwned = {native(src + "/item")};
        FakeCopyHost host(makeJob(src, dst, {"item"}));
        runJob(host, false);
        ASSERT_TRUE(host.failures.isEmpty());
        // Root can hand the copy to the foreign owner, so the bit may stay. An ordinary user ends
        // up owning the copy, so a foreign file loses it.
        if (::geteuid() == 0) {
            EXPECT_EQ(modeOf(dst + "/item"), c.mode);
            EXPECT_EQ(lstatOf(dst + "/item").st_uid, c.foreign ? ops.foreignUserId : 0u);
        } else {
            EXPECT_EQ(modeOf(dst + "/item"), c.copied);
            EXPECT_EQ(lstatOf(dst + "/item").st_uid, ::geteuid());
        }
    }
}

// Copies are made with their permissions where they can be; whatever the
// umask takes off is put back, and what it leaves needs no change.
TEST(CopyMetadata, PermissionsAreKeptWhateverTheUmask)
{
    // This mask takes away group write and everything for others: a file created with 0666 arrives
    // as 0640 and one with 0777 as 0750, while 0600, 0640 and 0750 pass unchanged. The list
    // therefore has modes that need repair and modes that do not. The sources get theirs by chmod,
    // which the umask does not touch.
    const mode_t savedMask = ::umask(027);
    for (const quint32 mode : {0600u, 0640u, 0644u, 0666u, 0777u, 0444u, 0750u}) {
        SCOPED_TRACE(mode);
        TempTree t;
        const QString src = t.folder("src"), dst = t.folder("dst");
        t.file("src/item", "data");
        ::chmod(native(src + "/item").constData(), mode);
        FakeCopyHost host(makeJob(src, dst, {"item"}));
        runJob(host, false);
        ASSERT_TRUE(host.failures.isEmpty());
        EXPECT_EQ(modeOf(dst + "/item"), mode);
    }
    ::umask(savedMask);
}

TEST(CopyMetadata, AFolderStaysPrivateWhileItFillsAndGetsItsModeAtTheEnd)
{
    const quint64 saved = copyBufferBytes();
    // With 64 KiB a round the 512 KiB file takes eight rounds, so the folder's mode can be sampled
    // while the copy is still under way.
    setCopyBufferBytes(64 * 1024);
    struct Case {
        const char* name;
        quint32 mode;
        bool cancel;
        bool failedEntry;
    };
    const Case cases[] = {
        {"private folder", 0700, false, false},
        {"private folder, cancelled", 0700, true, false},
        {"shared folder, cancelled", 0750, true, false},
        {"shared folder with a failed entry", 0755, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        const QString src = t.folder("src"), dst = t.folder("dst");
        t.file("src/private/big.bin", QByteArray(512 * 1024, 'p'));
        if (c.failedEntry) {
            // A pipe cannot be copied, which gives a failed entry without scripting a fault.
            ASSERT_EQ(::mkfifo(native(src + "/private/pipe").constData(), 0644), 0);
        }
        ::chmod(native(src + "/private").constData(), c.mode);
        FakeCopyHost host(makeJob(src, dst, {"private"}));
        QList<quint32> modesWhileFilling;
        // Progress updates serve as the moments to look at the target folder: it already exists
        // then and its file is not finished. The mode is noted before the cancel, so cancelled
        // rows have samples too.
        host.onUpdateFile = [&](int value) {
            modesWhileFilling << modeOf(dst + "/private");
            if (c.cancel && value > 0) {
                host.cancelJob();
            }
        };
        runJob(host, false);

        ASSERT_FALSE(modesWhileFilling.isEmpty());
        // The folder is 0700 during the copy even when its source is 0750 or 0755, so nobody else
        // can open it while its contents are incomplete.
        for (const quint32 mode : modesWhileFilling)
            EXPECT_EQ(mode, 0700u);
        // The final mode is due after a cancel or a failed entry as well; otherwise a shared
        // folder would be left at 0700.
        EXPECT_EQ(modeOf(dst + "/private"), c.mode);
        EXPECT_EQ(host.failures.isEmpty(), !c.failedEntry);
    }
    setCopyBufferBytes(saved);
}

TEST(CopyMetadata, HardLinksStayLinksAlsoInAMoveToAnotherVolume)
{
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        TempTree t;
        const QString src = t.folder("src"), dst = t.folder("dst");
        t.file("src/pair/a", "one file");
        ASSERT_EQ(::link(native(src + "/pair/a").constData(), native(src + "/pair/b").constData()), 0);
        ScriptedFileOps ops;
        // Both runs are given another volume. In the move this matters most, since renaming the
        // folder would keep the links without the engine doing anything for them.
        ops.otherVolume = native(dst);
        FakeCopyHost host(makeJob(src, dst, {"pair"}, ConflictOptionAskConfirm, {}, move ? ActionTypeMove : ActionTypeCopy));
        runJob(host, move);
        EXPECT_TRUE(host.failures.isEmpty());
        // Equal inode numbers show that the names share one file, and a count of 2 shows that no
        // further name, such as a temporary one, was left on it.
        EXPECT_EQ(lstatOf(dst + "/pair/a").st_ino, lstatOf(dst + "/pair/b").st_ino);
        EXPECT_EQ(lstatOf(dst + "/pair/a").st_nlink, 2u);
        EXPECT_EQ(TempTree::snapshot(src).isEmpty(), move);
    }
}

// The ACL "user::rw-, user:65534:r--, group::r--, mask::r--, other::---"
// in the kernel's form.
QByteArray aclWithANamedUser()
{
    QByteArray acl;
    const auto put32 = [&](quint32 v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](quint16 v) { acl.append(reinterpret_cast<const char*>(&v), 2); };
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        put16(tag);
        put16(perm);
        put32(id);
    };
    // A 4-byte header comes before five entries of 8 bytes, 44 bytes in all. The entries must stay
    // in this order, as the kernel rejects an ACL whose entries are out of sequence. 0xFFFFFFFF
    // fills the id of entries that name no particular user.
    put32(2);
    entry(0x01, 6, 0xFFFFFFFF);
    entry(0x02, 4, 65534);
    entry(0x04, 4, 0xFFFFFFFF);
    entry(0x10, 4, 0xFFFFFFFF);
    entry(0x20, 0, 0xFFFFFFFF);
    return acl;
}

QMap<QByteArray, QByteArray> attributesOf(const QString& path)
{
    QMap<QByteArray, QByteArray> out;
    const QByteArray p = native(path);
    char names[4096];
    const ssize_t length = ::llistxattr(p.constData(), names, sizeof names);
    // The list is a run of names that each end in a zero byte, so a step is the name's length plus
    // one. On an error length is -1, the loop does not run and the map stays empty.
    for (ssize_t i = 0; i < length; i += ssize_t(std::strlen(names + i)) + 1) {
        char value[4096];
        const ssize_t n = ::lgetxattr(p.constData(), names + i, value, sizeof value);
        // An empty value and one that cannot be read are kept apart: the first is stored as no
        // bytes, the second as a marker text.
        out.insert(QByteArray(names + i), n >= 0 ? QByteArray(value, n) : QByteArray("<unreadable>"));
    }
    return out;
}

// Everything of an entry that cp -a keeps and we compare, as text.
QByteArray factsOf(const QString& root, const QString& relative, QMap<ino_t, QString>& firstNameOfInode)
{
    const QString path = root + "/" + relative;
    const struct stat st = lstatOf(path);
    // The mode is printed in octal with the file type in it, so a plain file with 0640 reads
    // 100640 and a link or folder cannot pass for a file. Nanoseconds are included, so a time cut
    // to whole seconds would show.
    QByteArray facts = QByteArray::number(st.st_mode, 8) + " " + QByteArray::number(qint64(st.st_size)) + " mtime "
        + QByteArray::number(qint64(st.st_mtim.tv_sec)) + "." + QByteArray::number(qint64(st.st_mtim.tv_nsec));
    if (S_ISREG(st.st_mode)) {
        // Allocated blocks reveal holes, which the size alone hides: a sparse file and a fully
        // written one can have the same length and the same bytes.
        facts += " blocks " + QByteArray::number(qint64(st.st_blocks));
        // Hard links: which earlier name shares the inode.
        if (st.st_nlink > 1) {
            // Inode numbers differ between two trees, so the text names the first entry seen with
            // that inode. For the pair in the last test, tree/hard-a is remembered and tree/hard-b
            // gets " same as tree/hard-a".
            const QString first = firstNameOfInode.value(st.st_ino);
            if (first.isEmpty())
                firstNameOfInode.insert(st.st_ino, relative);
            else
                facts += " same as " + first.toUtf8();
        }
    }
    // The map is sorted by name, so the order in which the file system lists attributes does not
    // matter. Hex keeps binary values such as ACLs readable in a failure message.
    if (!S_ISLNK(st.st_mode))
        for (auto [name, value] : attributesOf(path).asKeyValueRange())
            facts += " " + name + "=" + value.toHex();
    return facts;
}

Tree factsOfTree(const QString& root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(root).relativeFilePath(it.next());
    // Folder listings come in no fixed order. Sorting makes the same name the first of its hard
    // links in both trees, without which equal trees could give different text.
    names.sort();
    QMap<ino_t, QString> firstNames;
    Tree facts;
    for (const QString& name : names)
        facts.insert(name, factsOf(root, name, firstNames));
    return facts;
}

void setTimes(const QString& path, qint64 seconds, long nanoseconds)
{
    // The same time is given for access and modification. The call does not follow links, so a
    // link gets its own time and its target keeps the one it had.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, native(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

TEST(CopyMetadata, KeepsWhatCpDashAKeeps)
{
    TempTree t;
    const QString src = t.folder("src"), dst = t.folder("dst"), ref = t.folder("ref");
    t.file("src/tree/plain.txt", "plain", 0640);
    t.file("src/tree/attributes.txt", "with attributes");
    t.file("src/tree/hard-a", "one file, two names");
    ASSERT_EQ(::link(native(src + "/tree/hard-a").constData(), native(src + "/tree/hard-b").constData()), 0);
    t.symlink("src/tree/link", "plain.txt");
    t.folder("src/tree/sub", 0750);

    // A 4 MiB file with 8 KiB of data in its middle.
    const QByteArray sparse = native(src + "/tree/sparse.img");
    const int fd = ::open(sparse.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Growing the empty file to 4 MiB allocates no data, and the later write at 2 MiB fills 8192
    // bytes, which leaves a hole on either side of them.
    ASSERT_EQ(::ftruncate(fd, 4 * 1024 * 1024), 0);
    const QByteArray data(8192, 's');
    ASSERT_EQ(::pwrite(fd, data.constData(), size_t(data.size()), 2 * 1024 * 1024), ssize_t(data.size()));
    ::close(fd);
    // st_blocks counts units of 512 bytes. If they add up to the full 4 MiB, the file system
    // stored the holes as data and there is nothing left to compare.
    if (quint64(lstatOf(src + "/tree/sparse.img").st_blocks) * 512 >= 4u * 1024 * 1024)
        GTEST_SKIP() << "the file system here keeps no holes";

    // Extended attributes and an ACL where the file system takes them.
    const QByteArray attributed = native(src + "/tree/attributes.txt");
    const bool userAttributes = ::setxattr(attributed.constData(), "user.fh.note", "kept", 4, 0) == 0;
    const QByteArray acl = aclWithANamedUser();
    // The ACL agrees with the 0640 given to plain.txt: owner rw-, mask r-- where the group bits
    // show, and nothing for others. Setting it therefore leaves the visible mode as it was.
    const bool acls = ::setxattr(native(src + "/tree/plain.txt").constData(), "system.posix_acl_access",
                                 acl.constData(), size_t(acl.size()), 0)
        == 0;

    // Times with nanoseconds, a link's own among them; folders last.
    for (const char* name : {"plain.txt", "attributes.txt", "hard-a", "sparse.img", "link", "sub"})
        setTimes(src + "/tree/" + name, 1000000000, 123456789);
    setTimes(src + "/tree", 1100000000, 5);

    // This runs after the source is complete, so both copies start from the same state. ref/tree
    // does not exist yet, so cp creates it under that name and does not place a second tree inside
    // it.
    ASSERT_EQ(QProcess::execute("cp", {"-a", src + "/tree", ref + "/tree"}), 0);
    FakeCopyHost host(makeJob(src, dst, {"tree"}));
    runJob(host, false);
    ASSERT_TRUE(host.failures.isEmpty());

    // Paths are taken relative to dst and ref, so names in both begin with "tree" and the folder's
    // own mode and time are compared as well.
    const Tree ours = factsOfTree(dst), theirs = factsOfTree(ref);
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(TempTree::snapshot(dst), TempTree::snapshot(ref));
    // What the comparison rests on, spelled out.
    EXPECT_EQ(lstatOf(dst + "/tree/hard-a").st_ino, lstatOf(dst + "/tree/hard-b").st_ino);
    // 1 MiB lies well above the 8 KiB of real data and well below the 4 MiB length, so the check
    // leaves room for block rounding but fails if the holes were filled.
    EXPECT_LT(quint64(lstatOf(dst + "/tree/sparse.img").st_blocks) * 512, 1024u * 1024);
    EXPECT_EQ(lstatOf(dst + "/tree/link").st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(lstatOf(dst + "/tree/link").st_mtim.tv_nsec, 123456789);
    if (userAttributes)
        EXPECT_EQ(attributesOf(dst + "/tree/attributes.txt").value("user.fh.note"), "kept");
    else
        std::printf("user.* attributes refused here; compared without them\n");
    if (acls)
        EXPECT_TRUE(attributesOf(dst + "/tree/plain.txt").contains("system.posix_acl_access"));
    else
        std::printf("ACLs refused here; compared without them\n");
}

} // namespace
