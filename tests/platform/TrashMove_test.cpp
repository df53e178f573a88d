// Moving items into the freedesktop Trash: GIO's trash operation into the
// test's private home Trash, the user's Trash folder on a volume, and the
// .trashinfo records that moves with administrator rights write.
#include "platform/MountTable.h"
#include "platform/TrashMove.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// A file that cannot be opened reads as "<missing>", so a failed comparison tells it from an empty
// file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The record has the name of the item in files/ plus a suffix: files/x.txt belongs to
// info/x.txt.trashinfo.
QString infoOf(const QString& trash, const QString& name)
{
    return trash + "/info/" + name + ".trashinfo";
}

TEST(TrashMoveTest, GioMovesFilesFoldersAndLinksIntoTheHomeTrash)
{
    // The test main gives this process its own XDG_DATA_HOME on the same
    // file system as the temporary folders.
    const QString trash = homeTrashFolder();
    // Fatal on purpose: with any other folder here, the moves below would fill a Trash that is not
    // the test's own.
    ASSERT_EQ(trash, QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash"));

    TempTree tree;
    // Names of this run alone: the home Trash lives as long as the process.
    const QString unique = QFileInfo(tree.path()).fileName();
    // The space in the name is needed by the check of the escaped Path= line below.
    const QString fileName = "report " + unique + ".txt";
    const QString file = tree.file(fileName, "contents");
    const QString folder = tree.folder("photos-" + unique);
    tree.file("photos-" + unique + "/a.jpg", "jpeg");
    const QString outside = tree.folder("kept");
    tree.file("kept/inside.txt", "stays");
    const QString link = tree.symlink("to-kept-" + unique, outside);

    for (const QString& path : {file, folder, link}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(moveToTrash(path));
        // exists() follows links and is false for a dangling one, so isSymLink() is asked as well
        // to notice a link that was left behind.
        EXPECT_FALSE(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    }
    EXPECT_EQ(readAll(trash + "/files/" + fileName), "contents");
    EXPECT_EQ(readAll(trash + "/files/photos-" + unique + "/a.jpg"), "jpeg");
    EXPECT_TRUE(QFileInfo(trash + "/files/to-kept-" + unique).isSymLink());
    // The link went, never what it pointed to.
    EXPECT_EQ(readAll(outside + "/inside.txt"), "stays");

    const QByteArray info = readAll(infoOf(trash, fileName));
    EXPECT_TRUE(info.startsWith("[Trash Info]\n")) << info.constData();
    // Path= holds the original location percent-encoded. Only the space is replaced here, so the
    // temporary folder's own path must not need any other escaping.
    EXPECT_TRUE(info.contains("Path=" + QFile::encodeName(file).replace(" ", "%20") + "\n")) << info.constData();
    EXPECT_TRUE(info.contains("DeletionDate=")) << info.constData();

    // A second item of the same name never replaces the first.
    const QString again = tree.file(fileName, "second");
    // The first file has left this path, so the second one is made at exactly the same place and
    // its name collides only inside the Trash.
    ASSERT_TRUE(moveToTrash(again));
    EXPECT_EQ(readAll(trash + "/files/" + fileName), "contents");
    const QStringList both = QDir(trash + "/files").entryList({"report " + unique + "*"}, QDir::Files);
    ASSERT_EQ(both.size(), 2);
    // The name given to the second item is not fixed here: it only has to start with "report " and
    // the unique part, and is whichever of the two is not the first one's.
    const QString renamed = both[0] == fileName ? both[1] : both[0];
    EXPECT_EQ(readAll(trash + "/files/" + renamed), "second");
}

TEST(TrashMoveTest, MissingItemCannotBeTrashed)
{
    TempTree tree;
    EXPECT_FALSE(moveToTrash(tree.path("never-made")));
}

// A refused move has to report false and leave the item where it was, rather than delete it.
TEST(TrashMoveTest, TmpfsHasNoTrash)
{
    // /dev/shm is a tmpfs that anyone may write on most systems.
    if (platform::mountEntryForPath("/dev/shm").fsType != "tmpfs")
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    QTemporaryDir dir("/dev/shm/fh-trash-XXXXXX");
    if (!dir.isValid())
        GTEST_SKIP() << "/dev/shm is not writable";
    const QString file = dir.filePath("x.txt");
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(moveToTrash(file));
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST(TrashMoveTest, TheSeamStandsInForGio)
{
    TempTree tree;
    const QString file = tree.file("x.txt", "x");
    QStringList asked;
    // The replacement's answer is returned as it is: after its false nothing else tries to move
    // the file, which therefore stays.
    setTrashMoverForTesting([&](const QString& path) {
        asked << path;
        return false;
    });
    EXPECT_FALSE(moveToTrash(file));
    // The mover is shared by the whole process and refers to the local list, so it must be taken
    // out before this test returns. The check above is an EXPECT, which lets a failure still get
    // here.
    setTrashMoverForTesting({});
    EXPECT_EQ(asked, QStringList{file});
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST(TrashMoveTest, InfoRecordIsEscapedAndNeverReplaced)
{
    const QDateTime when(QDate(2026, 12, 17), QTime(14, 3, 59));
    // Slashes stay as separators, while the space becomes %20, the percent sign %25, and ü its two
    // UTF-8 bytes, %C3%BC. The date is written as the local time given, without a zone.
    EXPECT_EQ(trashInfoText("/home/me/a b%c/ü.txt", when),
              QByteArray("[Trash Info]\nPath=/home/me/a%20b%25c/%C3%BC.txt\nDeletionDate=2026-12-17T14:03:59\n"));
    // A volume's Trash records the path relative to the volume.
    EXPECT_EQ(trashInfoText("docs/x.txt", when),
              QByteArray("[Trash Info]\nPath=docs/x.txt\nDeletionDate=2026-12-17T14:03:59\n"));

    TempTree tree;
    const QString trash = tree.path("Trash");
    // Starts from a path that does not exist yet and has to create files/ and info/ below it, both
    // open to the user alone.
    ASSERT_TRUE(prepareTrashFolder(trash));
    for (const char* sub : {"/files", "/info"}) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(trash + sub).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << sub;
    }
    // The record reserves the name: a second write for x.txt fails and leaves the first Path= in
    // place. Once removeTrashInfo() has deleted the record, the same name can be written again.
    ASSERT_TRUE(writeTrashInfo(trash, "x.txt", "/first/x.txt", when));
    EXPECT_FALSE(writeTrashInfo(trash, "x.txt", "/second/x.txt", when));
    EXPECT_TRUE(readAll(infoOf(trash, "x.txt")).contains("Path=/first/x.txt\n"));

    removeTrashInfo(trash, "x.txt");
    EXPECT_FALSE(QFileInfo::exists(infoOf(trash, "x.txt")));
    EXPECT_TRUE(writeTrashInfo(trash, "x.txt", "/second/x.txt", when));
}

// Each case builds a volume and names the one folder that may be used: .Trash/<uid> in a real,
// sticky .Trash, or else .Trash-<uid> as a real folder.
TEST(TrashMoveTest, VolumeTrashIsOnlyARealFolderOfTheUser)
{
    const quint32 uid = currentUserId();
    const QString id = QString::number(uid);
    struct Case {
        const char* name;
        std::function<void(TempTree&)> build;
        QString expected; // relative to the volume, "" for none
    };
    const Case cases[] = {
        {"none", [](TempTree&) {}, ""},
        {"own folder", [&](TempTree& t) { t.folder(".Trash-" + id); }, ".Trash-" + id},
        {"shared sticky folder first",
         [&](TempTree& t) {
             // Both candidates exist here, so the result shows their order: the shared folder wins
             // over .Trash-<uid>.
             t.folder(".Trash", 01777);
             t.folder(".Trash/" + id);
             t.folder(".Trash-" + id);
         },
         ".Trash/" + id},
        {"shared folder without the sticky bit",
         [&](TempTree& t) {
             // Like the case above but for the sticky bit (0777, not 01777), and with no
             // .Trash-<uid> to fall back on, so the answer is none.
             t.folder(".Trash", 0777);
             t.folder(".Trash/" + id);
         },
         ""},
        {"shared folder that is a link",
         [&](TempTree& t) {
             // The link's target would pass by itself, being sticky and holding the user's folder;
             // the link alone is the reason for the refusal.
             t.folder("elsewhere", 01777);
             t.folder("elsewhere/" + id);
             t.symlink(".Trash", t.path("elsewhere"));
         },
         ""},
        {"own folder that is a link",
         [&](TempTree& t) {
             t.folder("elsewhere");
             t.symlink(".Trash-" + id, t.path("elsewhere"));
         },
         ""},
        {"another user's id", [&](TempTree& t) { t.folder(".Trash-" + QString::number(uid + 1)); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh volume for each case, so that no folder of an earlier case can be found.
        TempTree volume;
        c.build(volume);
        const QString found = existingVolumeTrashFolder(volume.path(), uid);
        // "None" is compared as an empty string and is not joined to the volume's path.
        EXPECT_EQ(found.toStdString(), c.expected.isEmpty() ? "" : volume.path(c.expected).toStdString());
    }
}

} // namespace
