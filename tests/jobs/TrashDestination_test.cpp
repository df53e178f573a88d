// Where a move to the Trash with administrator rights puts an item, and the
// move itself through a stand-in for the privileged runner.
#include "jobs/TrashDestination.h"
#include "jobs/AuthorizationCommand.h"
#include "platform/TrashMove.h"
#include "support/PrivilegedSessions.h"
#include "support/TempTree.h"
#include "util/SystemHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Works out where an item goes in the Trash and then performs the move through a fake session that
// runs the real helper with the test's own rights. trashDestination picks the Trash folder, a free
// name and the path to record, and movePrivilegedToTrash takes that result, writes the record and
// asks the helper to move the file. All paths lie in a temporary tree described by TrashRoots, so
// the user's own Trash is not used. The fixed time makes both the names given on a clash and the
// deletion date predictable.
const QDateTime kAt(QDate(2026, 12, 17), QTime(14, 3, 59));

// The marker keeps a missing file distinct from an empty one in a comparison.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A volumes folder with volume "Data" that has the user's Trash, volume
// "Bare" that has none, and a home folder with its Trash.
class TrashDestinationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        roots.volumesFolder = tree.folder("media");
        roots.homeFolder = tree.folder("home/me");
        // Only the path is set here and no folder is made, so the first home case has to get its
        // destination from the path alone.
        roots.homeTrash = tree.path("home/me/.local/share/Trash");
        roots.userId = platform::currentUserId();
        // A volume keeps one Trash per user at its top, named with the user's number.
        dataTrash = tree.folder("media/Data/.Trash-" + QString::number(roots.userId));
        tree.folder("media/Bare");
    }

    TempTree tree;
    TrashRoots roots;
    QString dataTrash;
};

TEST_F(TrashDestinationTest, DestinationByPlaceAndName)
{
    struct Case {
        const char* name;
        QString item;
        QStringList taken; // paths made below the tree first
        QString trashFolder; // "" for no destination
        QString fileName;
        // A plain value is relative to the top of the volume. One starting with "@" stands for the
        // absolute path below the tree, which is what the home Trash records.
        QString infoPath;
    };
    const QString data = "media/Data/.Trash-" + QString::number(roots.userId);
    const QString home = "home/me/.local/share/Trash";
    // On a clash the time 14:03:59 goes into the name, so x.txt becomes "x 14-03-59.txt", and if
    // that is taken as well, "x 14-03-59 2.txt". Colons become hyphens. The leading dot of
    // .profile does not start an extension, so the time goes at its end.
    const Case cases[] = {
        {"volume item", "media/Data/x.txt", {}, data, "x.txt", "x.txt"},
        {"volume item in a folder", "media/Data/docs/x.txt", {}, data, "x.txt", "docs/x.txt"},
        {"name taken: the time goes before the extension", "media/Data/x.txt", {data + "/files/x.txt"}, data,
         "x 14-03-59.txt", "x.txt"},
        {"a record alone claims the name too", "media/Data/x.txt", {data + "/info/x.txt.trashinfo"}, data,
         "x 14-03-59.txt", "x.txt"},
        {"timed name taken as well: never replaced", "media/Data/x.txt",
         {data + "/files/x.txt", data + "/files/x 14-03-59.txt"}, data, "x 14-03-59 2.txt", "x.txt"},
        {"volume without the user's Trash", "media/Bare/x.txt", {}, "", "", ""},
        {"the volume itself", "media/Data", {}, "", "", ""},
        {"home item", "home/me/notes.txt", {}, home, "notes.txt", "@home/me/notes.txt"},
        {"other item goes to the home Trash", "srv/notes", {home + "/files/notes"}, home, "notes 14-03-59",
         "@srv/notes"},
        {"dot file has no extension", "srv/.profile", {home + "/files/.profile"}, home, ".profile 14-03-59",
         "@srv/.profile"},
        {"only the last extension", "srv/a.tar.gz", {home + "/files/a.tar.gz"}, home, "a.tar 14-03-59.gz",
         "@srv/a.tar.gz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clashing files exist only for this case. They are removed at the end of the round,
        // since the next cases use x.txt again and expect it free.
        for (const QString& taken : c.taken)
            tree.file(taken, "taken");
        const auto destination = trashDestination(tree.path(c.item), roots, kAt);
        EXPECT_EQ(destination.has_value(), !c.trashFolder.isEmpty());
        // Without this check a wrong empty result would be dereferenced, after the line above has
        // already reported it.
        if (destination && !c.trashFolder.isEmpty()) {
            EXPECT_EQ(destination->trashFolder, tree.path(c.trashFolder));
            EXPECT_EQ(destination->name, c.fileName);
            EXPECT_EQ(destination->filePath, tree.path(c.trashFolder) + "/files/" + c.fileName);
            const QString info = c.infoPath.startsWith('@') ? tree.path(c.infoPath.mid(1)) : c.infoPath;
            EXPECT_EQ(destination->infoPath, info);
        }
        for (const QString& taken : c.taken)
            QFile::remove(tree.path(taken));
    }
}

TEST_F(TrashDestinationTest, ItemOnAnotherMountGoesToThatMountsTrash)
{
    // srv is another file system with a top folder the user may write, sys
    // one where no Trash is kept; everything else is on the home's.
    const QString srv = tree.folder("srv");
    // The answer has three meanings: a path is the top folder of another mount, an empty string is
    // another mount where no Trash can be kept, and no value means the same file system as home.
    roots.otherMountTopdir = [&](const QString& path) -> std::optional<QString> {
        // The slash keeps a sibling such as srv2 from counting as part of srv.
        if (path.startsWith(srv + "/"))
            return srv;
        if (path.startsWith(tree.path("sys/")))
            return QString();
        return std::nullopt;
    };
    const QString srvTrash = srv + "/.Trash-" + QString::number(roots.userId);
    const auto onSrv = trashDestination(tree.path("srv/docs/x.txt"), roots, kAt);
    ASSERT_TRUE(onSrv);
    EXPECT_EQ(onSrv->trashFolder, srvTrash); // made, as the freedesktop rules ask
    EXPECT_EQ(onSrv->infoPath, "docs/x.txt");
    // The test made only srv itself, so trashDestination must have created this folder.
    EXPECT_TRUE(QFileInfo(srvTrash).isDir());
    EXPECT_FALSE(trashDestination(tree.path("sys/x.txt"), roots, kAt));
    const auto elsewhere = trashDestination(tree.path("home2/x.txt"), roots, kAt);
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->trashFolder, roots.homeTrash);
}

TEST_F(TrashDestinationTest, HomeOnAVolumeUsesTheHomeTrash)
{
    // The volume Data has a Trash of its own, so this shows that being inside the home folder is
    // decided before being on a volume.
    roots.homeFolder = tree.folder("media/Data/me");
    const auto destination = trashDestination(tree.path("media/Data/me/x.txt"), roots, kAt);
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->trashFolder, roots.homeTrash);
}

// The privileged helper, run with the test's own rights.
class PrivilegedTrashTest : public TrashDestinationTest {
protected:
    void SetUp() override
    {
        // The base must run first, because it fills the tree and the roots that the tests here
        // build on.
        TrashDestinationTest::SetUp();
        // A skip in SetUp keeps the test body from running, but TearDown still runs and resets the
        // sandbox state.
        if (platform::privilegedHelperPath("fh_jobhelper").isEmpty())
            GTEST_SKIP() << "helper not built beside the tests";
        // 0 stands for an edition outside the sandbox, whatever the tests really run in, and
        // TearDown puts back -1.
        setSandboxStateForTesting(0);
        sessions.runHelper = true;
    }
    void TearDown() override { setSandboxStateForTesting(-1); }

    FakePrivilegedSessions sessions;
    AuthorizationCommand command;
};

TEST_F(PrivilegedTrashTest, MovesIntoTheTrashWithItsRecord)
{
    const QString item = tree.file("media/Data/docs/x.txt", "mine");
    const auto destination = trashDestination(item, roots, kAt);
    ASSERT_TRUE(destination);
    ASSERT_TRUE(movePrivilegedToTrash(item, *destination, command, kAt));

    ASSERT_EQ(sessions.requests.size(), 1);
    // The single request covers only the file itself. The record beside it is written without the
    // helper.
    EXPECT_EQ(sessions.requests[0], (QList<QByteArray>{"move-new", item.toUtf8(), destination->filePath.toUtf8()}));
    EXPECT_FALSE(QFileInfo::exists(item));
    EXPECT_EQ(readAll(dataTrash + "/files/x.txt"), "mine");
    // The path is relative to the top of the volume, and the date comes from the time passed in,
    // not from the clock.
    EXPECT_EQ(readAll(dataTrash + "/info/x.txt.trashinfo"),
              "[Trash Info]\nPath=docs/x.txt\nDeletionDate=2026-12-17T14:03:59\n");
}

TEST_F(PrivilegedTrashTest, FailuresLeaveTheItemAndTakeTheRecordBack)
{
    struct Case {
        const char* name;
        bool refuse;
        bool nameTakenMeanwhile;
    };
    for (const Case c : {Case{"tool refused", true, false}, Case{"name taken after the check", false, true}}) {
        SCOPED_TRACE(c.name);
        const QString item = tree.file("media/Data/x.txt", "mine");
        const auto destination = trashDestination(item, roots, kAt);
        ASSERT_TRUE(destination);
        ASSERT_EQ(destination->name, "x.txt");
        sessions.refused = c.refuse;
        // Runs after the destination was chosen but before the helper acts, so the name is free
        // when checked and taken when used. The call to mid cuts off the tree's own prefix,
        // because tree.file takes a path below the tree.
        sessions.beforeRequest = [&](const QList<QByteArray>&) {
            if (c.nameTakenMeanwhile)
                tree.file(destination->filePath.mid(tree.path("").size()), "already there");
        };
        // A new command in each round keeps anything remembered from the refused one out of the
        // next.
        AuthorizationCommand job;
        EXPECT_FALSE(movePrivilegedToTrash(item, *destination, job, kAt));
        EXPECT_EQ(readAll(item), "mine");
        // A record without its file would show up as a broken entry in the Trash, so a failed move
        // must remove it again.
        EXPECT_FALSE(QFileInfo::exists(dataTrash + "/info/x.txt.trashinfo"));
        if (c.nameTakenMeanwhile) {
            EXPECT_EQ(readAll(destination->filePath), "already there");
        }
        // Frees x.txt for the next round, which asserts that it gets that name. After a refusal
        // there is nothing to remove.
        QFile::remove(destination->filePath);
    }
}

TEST_F(PrivilegedTrashTest, SandboxedEditionRunsNothing)
{
    // Replaces the 0 set in SetUp, so the move is tried as the sandboxed edition.
    setSandboxStateForTesting(1);
    const QString item = tree.file("media/Data/x.txt", "mine");
    const auto destination = trashDestination(item, roots, kAt);
    ASSERT_TRUE(destination);
    EXPECT_FALSE(movePrivilegedToTrash(item, *destination, command, kAt));
    // The refusal has to come before any session is asked, and no record may be left either.
    EXPECT_TRUE(sessions.requests.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dataTrash + "/info/x.txt.trashinfo"));
}

} // namespace
