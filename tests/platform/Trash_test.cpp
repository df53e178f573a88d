// Emptying the Trash: the home Trash and each volume's per-user Trash folders
// lose everything in files/ and info/, and nothing outside them is touched.
#include "platform/MountTable.h"
#include "platform/Trash.h"

#include "support/MountNamespace.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test an absent home Trash and lets it describe the mounted volumes itself. A test
// sets outside before it calls fillTrash(), which makes a link to it.
class EmptyTrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash");
        // The home Trash is deleted whole before and after each test, so XDG_DATA_HOME must be a
        // folder of the test process's own.
        QDir(home).removeRecursively();
        uid = QString::number(::getuid());
    }
    void TearDown() override
    {
        // The sources set by the tests refer to their local volume, which is gone by now, so they
        // must be dropped before anything asks for the mounts again.
        platform::setMountTableSource({});
        QDir(home).removeRecursively();
    }

    // A trashed file, a read-only trashed folder with contents, and a link
    // that points out of the Trash.
    void fillTrash(TempTree& tree, const QString& trash)
    {
        // The tree takes paths relative to its root, so the root and one slash are cut off: with
        // the root /tmp/t, /tmp/t/.Trash-1000 becomes .Trash-1000.
        tree.file(trash.mid(tree.path().size() + 1) + QStringLiteral("/files/a.txt"), "a");
        tree.file(trash.mid(tree.path().size() + 1) + QStringLiteral("/info/a.txt.trashinfo"), "[Trash Info]\n");
        const QString folder = tree.folder(trash.mid(tree.path().size() + 1) + QStringLiteral("/files/dir/sub"));
        // Written before the modes below take away write permission. An ordinary user can remove
        // entries only from a writable folder, so emptying has to open up dir (0500) and sub
        // (0555) first.
        tree.file(trash.mid(tree.path().size() + 1) + QStringLiteral("/files/dir/sub/deep.txt"), "d");
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        ::chmod(QFile::encodeName(QFileInfo(folder).path()).constData(), 0500);
        tree.file(trash.mid(tree.path().size() + 1) + QStringLiteral("/info/dir.trashinfo"), "[Trash Info]\n");
        tree.symlink(trash.mid(tree.path().size() + 1) + QStringLiteral("/files/link"), outside);
        // The size cache lies beside files/ and info/ and describes what was in them, so it has to
        // go with the contents.
        tree.file(trash.mid(tree.path().size() + 1) + QStringLiteral("/directorysizes"), "1 2 dir\n");
    }

    // files/ and info/ themselves must survive; only what they held is gone.
    static void expectEmptied(const QString& trash)
    {
        SCOPED_TRACE(trash.toStdString());
        for (const char* sub : {"files", "info"}) {
            const QDir dir(trash + QLatin1Char('/') + QLatin1String(sub));
            EXPECT_TRUE(dir.exists());
            // Hidden adds dot files, and System adds broken links and special files, which would
            // otherwise be left over unnoticed.
            EXPECT_TRUE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
        }
        EXPECT_FALSE(QFile::exists(trash + QStringLiteral("/directorysizes")));
    }

    QString home;
    QString uid;
    QString outside;
};

TEST_F(EmptyTrash, HomeAndVolumeTrashesAreEmptiedAndLinksNotFollowed)
{
    TempTree volume;
    outside = volume.file(QStringLiteral("keep/precious.txt"), "keep");
    const QString volumeTrash = volume.folder(QStringLiteral(".Trash-") + uid);
    fillTrash(volume, volumeTrash);
    // A shared .Trash without the sticky bit must not be used.
    const QString unsafeShared = volume.file(QStringLiteral(".Trash/") + uid + QStringLiteral("/files/stay.txt"), "s");
    // Replaces the machine's mount table with this one volume, so emptyTrash() does not go looking
    // on the real ones.
    platform::setMountTableSource([&] {
        return QList<platform::MountEntry>{{volume.path(), QStringLiteral("/dev/fake"), QStringLiteral("ext4")}};
    });

    QDir().mkpath(home + QStringLiteral("/files"));
    QDir().mkpath(home + QStringLiteral("/info"));
    QFile::copy(outside, home + QStringLiteral("/files/b.txt"));
    QFile info(home + QStringLiteral("/info/b.txt.trashinfo"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.close();

    const QStringList folders = platform::trashFolders();
    // The home Trash comes first, then the volume's. The home path is normalised because
    // XDG_DATA_HOME may hold doubled slashes or dots.
    EXPECT_EQ(folders, (QStringList{QDir::cleanPath(home), volumeTrash}));

    EXPECT_TRUE(platform::emptyTrash());
    expectEmptied(home);
    expectEmptied(volumeTrash);
    EXPECT_TRUE(QFile::exists(outside)) << "the link's target went with the link";
    EXPECT_TRUE(QFile::exists(unsafeShared));
}

TEST_F(EmptyTrash, SharedTrashWithStickyBitIsUsedAndMissingSubfoldersAreFine)
{
    TempTree volume;
    outside = volume.file(QStringLiteral("keep.txt"), "keep");
    const QString shared = volume.folder(QStringLiteral(".Trash"));
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    // The chmod above sets the exact mode, sticky bit included, whatever the umask; only then does
    // this user's folder in .Trash count.
    const QString mine = volume.folder(QStringLiteral(".Trash/") + uid);
    fillTrash(volume, mine);
    platform::setMountTableSource([&] {
        return QList<platform::MountEntry>{{volume.path(), QStringLiteral("/dev/fake"), QStringLiteral("ext4")}};
    });

    // SetUp() removed the home Trash and nothing here makes it again, so a folder that does not
    // exist is left out of the list.
    EXPECT_EQ(platform::trashFolders(), QStringList{mine}) << "no home Trash yet";
    EXPECT_TRUE(platform::emptyTrash());
    expectEmptied(mine);

    // A Trash folder that never held anything has no files/ or info/.
    TempTree bare;
    // A missing files/ or info/ counts as already empty and succeeds, whereas a missing Trash
    // folder is a failure.
    EXPECT_TRUE(platform::emptyTrashFolder(bare.path()));
    EXPECT_FALSE(platform::emptyTrashFolder(bare.path(QStringLiteral("missing"))));
}

} // namespace

namespace {

TEST(EmptyTrashMounts, ABindMountInTheTrashKeepsItsSourcesContents)
{
    // A bind mount of the same device has no device of its own to tell it
    // apart: emptying must still see the mount root and leave it.
    FH_RUN_IN_MOUNT_NAMESPACE();
    TempTree tree;
    tree.file("victim/precious.txt", "precious");
    tree.file("Trash/files/a.txt", "a");
    const QString bound = tree.folder("Trash/files/bound");
    tree.file("Trash/info/a.txt.trashinfo", "[Trash Info]\n");
    // Shows victim's contents a second time at files/bound, under the same device number, so
    // comparing devices would not reveal the mount.
    ASSERT_EQ(::mount(QFile::encodeName(tree.path("victim")).constData(), QFile::encodeName(bound).constData(),
                      nullptr, MS_BIND, nullptr),
              0);
    // False because the mounted folder is left in place, yet a.txt is gone: one entry that must
    // stay does not keep the others from being removed.
    EXPECT_FALSE(platform::emptyTrashFolder(tree.path("Trash")));
    EXPECT_TRUE(QFile::exists(bound + "/precious.txt"));
    EXPECT_FALSE(QFile::exists(tree.path("Trash/files/a.txt")));
    ::umount(QFile::encodeName(bound).constData());
    // Looked at again by its own path after the unmount, so the result does not depend on the
    // mount.
    EXPECT_TRUE(QFile::exists(tree.path("victim/precious.txt")));
}

} // namespace
