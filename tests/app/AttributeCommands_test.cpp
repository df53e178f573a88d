// The date, permission and owner commands on real files, the privileged
// roads through a stand-in for the helper's session (requests checked), the failure log of
// the permission command, and the compare command's refusal of one file.
#include "CommandFixture.h"

#include "dialogs/ChModPanel.h"
#include "dialogs/ChOwnPanel.h"
#include "dialogs/FileAttrPanel.h"
#include "jobs/CompareProgPanel.h"
#include "support/PrivilegedSessions.h"
#include "platform/UserDatabase.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ModalHelpers.h"
#include "util/SystemHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QPushButton>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat reports a symbolic link itself, not its target, which the date test depends on. On failure
// the expectation is recorded and a zeroed struct comes back, so the caller's later comparisons
// may fail too.
struct stat lstatOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// The mask drops the file type and keeps the permissions with the setuid, setgid and sticky bits:
// 0102755 becomes 02755.
quint32 modeOf(const QString& path) { return lstatOf(path).st_mode & 07777; }

class AttributeCommandsTest : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        setSandboxStateForTesting(0);
        sessions.beforeRequest = [this](const QList<QByteArray>& fields) {
            QStringList words;
            for (const QByteArray& field : fields)
                words << QString::fromUtf8(field);
            calls << words;
            sessions.status = runnerStatus;
        };
    }
    void TearDown() override
    {
        setSandboxStateForTesting(-1);
        CommandFixture::TearDown();
    }

    // An item of the folder that the user does not own: a file of the tree
    // given to another owner when the test runs as root, else a system file
    // (which the runner stand-in never touches).
    QString foreignItem(TempTree& tree)
    {
        // Root owns the system files, so under root a file with another owner has to be made;
        // 12345 serves as both user and group id.
        if (geteuid() == 0) {
            const QString path = tree.file(QStringLiteral("own/foreign"), "f");
            EXPECT_EQ(::chown(QFile::encodeName(path).constData(), 12345, 12345), 0);
            return path;
        }
        return QStringLiteral("/etc/passwd");
    }

    FakePrivilegedSessions sessions;
    // One entry for each request, the verb first and then its arguments, such as "date", path,
    // time. Tests clear it between steps to count afresh.
    QList<QStringList> calls;
    int runnerStatus = 0;
};

} // namespace

TEST_F(AttributeCommandsTest, TheDateGoesToEveryItemItselfInWholeSeconds)
{
    TempTree tree;
    tree.file(QStringLiteral("d/a.txt"), "a");
    tree.file(QStringLiteral("d/target.txt"), "t");
    tree.symlink(QStringLiteral("d/link"), QStringLiteral("target.txt"));
    const QDateTime firstDate = QDateTime(QDate(2011, 5, 6), QTime(7, 8, 9));
    TempTree::setTime(tree.path(QStringLiteral("d/a.txt")), firstDate);
    // The link is marked but its target is not. If the command followed the link, this time would
    // change.
    const qint64 targetBefore = lstatOf(tree.path(QStringLiteral("d/target.txt"))).st_mtim.tv_sec;
    showFolders(tree.path(QStringLiteral("d")), tree.folder(QStringLiteral("other")));
    mark(leftView(), {QStringLiteral("a.txt"), QStringLiteral("link")});

    // The 700 milliseconds are there to be dropped: the files must end up at 4:05:06 with a
    // nanosecond part of zero.
    const QDateTime chosen(QDate(2001, 2, 3), QTime(4, 5, 6, 700));
    QDateTime shown;
    whenModalAppears<FileAttrPanel>([&](FileAttrPanel* panel) {
        shown = panel->dateOfItem->dateTime();
        panel->dateOfItem->setDateTime(chosen);
        panel->buttonOK->click();
    });
    // Showing the folders may already have reported updates; clearing the list makes the last
    // check see just the refresh caused by the command.
    fakes.left->updatedPaths.clear();
    controller->performCommand(QStringLiteral("cmdSetDateTime:"), mainMenuItem("cmdSetDateTime:"));
    // The dialog opens with the date of the first marked item, a.txt, read before the test puts in
    // its own.
    EXPECT_EQ(shown, firstDate);
    const qint64 seconds = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)).toSecsSinceEpoch();
    for (const char* name : {"d/a.txt", "d/link"}) {
        const struct stat st = lstatOf(tree.path(QString::fromLatin1(name)));
        EXPECT_EQ(st.st_mtim.tv_sec, seconds) << name;
        EXPECT_EQ(st.st_atim.tv_sec, seconds) << name;
        EXPECT_EQ(st.st_mtim.tv_nsec, 0) << name;
    }
    EXPECT_EQ(lstatOf(tree.path(QStringLiteral("d/target.txt"))).st_mtim.tv_sec, targetBefore);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(fakes.left->updatedPaths.contains(tree.path(QStringLiteral("d"))));
}

TEST_F(AttributeCommandsTest, PermissionsKeepEachItemsSpecialBits)
{
    TempTree tree;
    const QString shared = tree.folder(QStringLiteral("d/shared"));
    const QString plain = tree.file(QStringLiteral("d/plain.txt"), "p");
    // The leading 2 is the setgid bit. The dialog shows just the three lower digits, so this bit
    // has to be carried over from each item and not taken from the dialog.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02775), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(plain).constData(), 0600), 0);
    showFolders(tree.path(QStringLiteral("d")), tree.folder(QStringLiteral("other")));

    // The steps build on each other. The dialog starts from the first item, 775, and applies that
    // to both: shared keeps its setgid bit and stays 02775, plain goes from 0600 to 0775. The
    // second step then takes away group write, 020, which gives 02755 and 0755.
    struct Step {
        const char* name;
        std::function<void(ChModPanel*)> change;
        quint32 sharedAfter, plainAfter;
        QString shownOctal;
    } steps[] = {
        {"OK unchanged", [](ChModPanel*) {}, 02775, 0775, QStringLiteral("775")},
        {"group write off", [](ChModPanel* p) { p->chkGroupWrite->click(); }, 02755, 0755, QStringLiteral("775")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        focus(fakes.left->lists.at(0));
        mark(leftView(), {QStringLiteral("shared"), QStringLiteral("plain.txt")});
        QString octal;
        whenModalAppears<ChModPanel>([&](ChModPanel* panel) {
            // The octal text is read before the change, which is why the second step still expects
            // 775 although it ends at 755.
            octal = panel->txtOctal->text();
            step.change(panel);
            panel->buttonOK->click();
        });
        controller->performCommand(QStringLiteral("cmdChangePermission:"), nullptr);
        EXPECT_EQ(octal, step.shownOctal);
        EXPECT_EQ(modeOf(shared), step.sharedAfter);
        EXPECT_EQ(modeOf(plain), step.plainAfter);
        EXPECT_TRUE(calls.isEmpty());
    }
}

TEST_F(AttributeCommandsTest, ItemsOfOthersGoThroughTheRunnerAndAFailureIsLogged)
{
    TempTree tree;
    const QString mine = tree.file(QStringLiteral("own/mine.txt"), "m");
    const QString foreign = foreignItem(tree);
    const QString folder = QFileInfo(foreign).path();
    const QString name = QFileInfo(foreign).fileName();
    showFolders(folder, tree.folder(QStringLiteral("other")));
    mark(leftView(), {name});
    // The expected request has to include whatever special bits the item already has, since these
    // depend on which file foreignItem chose.
    const quint32 special = modeOf(foreign) & 07000;

    // Dates: the tool gets the path and the local time.
    whenModalAppears<FileAttrPanel>([](FileAttrPanel* panel) {
        panel->dateOfItem->setDateTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        panel->buttonOK->click();
    });
    controller->performCommand(QStringLiteral("cmdSetDateTime:"), nullptr);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0), (QStringList{"date", foreign, "2020-01-02,03:04:05"}));

    // Permissions: refused by the runner, so it joins the failure log.
    calls.clear();
    // A non-zero status stands for a refusal. It applies to all later requests until it is set
    // back to 0 below.
    runnerStatus = 126;
    focus(fakes.left->lists.at(0));
    whenModalAppears<ChModPanel>([](ChModPanel* panel) {
        // Clearing all the boxes first makes the result independent of the item's present mode:
        // owner read alone is 0400, sent as the octal text "400" when there are no special bits.
        for (QCheckBox* box : panel->checkBoxes())
            box->setChecked(false);
        panel->chkOwnerRead->setChecked(true);
        panel->buttonOK->click();
    });
    MessageBoxAnswerer yes = MessageBoxAnswerer::always(true);
    controller->performCommand(QStringLiteral("cmdChangePermission:"), nullptr);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0), (QStringList{"mode", foreign, QString::number(0400 | special, 8)}));
    EXPECT_EQ(yes.titles, QStringList{QStringLiteral("'%1' with 1 item(s) have Failed.").arg(name)});
    // The fixture's opener only notes the path instead of showing the log, so the test can read
    // the file itself.
    ASSERT_EQ(openedLogs.size(), 1);
    QFile log(openedLogs.at(0));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("*** These items are Failed to Change ***\n\n") + QFile::encodeName(foreign) + "\n");

    // Owners: every item through the runner, own ones too.
    calls.clear();
    runnerStatus = 0;
    const QString ownFolder = tree.path(QStringLiteral("own"));
    showFolders(ownFolder, tree.path(QStringLiteral("other")));
    mark(leftView(), {QStringLiteral("mine.txt")});
    // The file was just created by this process, so its owner and group are expected to be the
    // effective ones. An id without a name gives an empty string here.
    const QString me = platform::userNameOfId(geteuid()).value_or(QString());
    const QString myGroup = platform::groupNameOfId(getegid()).value_or(QString());
    // The dialog is accepted unchanged, and still a request is made: changing owners goes through
    // the session even for the user's own file.
    whenModalAppears<ChOwnPanel>([](ChOwnPanel* panel) { panel->buttonOK->click(); });
    controller->performCommand(QStringLiteral("cmdChangeOwnership:"), nullptr);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0), (QStringList{"owner", mine, me, myGroup}));
}

TEST_F(AttributeCommandsTest, AnOwnerWithoutANameNeverReachesTheTool)
{
    TempTree tree;
    tree.file(QStringLiteral("d/a.txt"), "a");
    showFolders(tree.path(QStringLiteral("d")), tree.folder(QStringLiteral("other")));
    mark(leftView(), {QStringLiteral("a.txt")});
    whenModalAppears<ChOwnPanel>([](ChOwnPanel* panel) {
        // Index -1 leaves the combo box without a chosen owner. OK is still pressed, so the
        // command itself has to stop before it makes a request.
        panel->cbOwners->setCurrentIndex(-1);
        panel->buttonOK->click();
    });
    controller->performCommand(QStringLiteral("cmdChangeOwnership:"), nullptr);
    EXPECT_TRUE(calls.isEmpty());
    // Cancel changes nothing either.
    focus(fakes.left->lists.at(0));
    whenModalAppears<ChOwnPanel>([](ChOwnPanel* panel) { panel->buttonCancel->click(); });
    controller->performCommand(QStringLiteral("cmdChangeOwnership:"), nullptr);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(AttributeCommandsTest, CompareRefusesOneFileSeenTwiceAndStartsAJobOtherwise)
{
    TempTree tree;
    const QString a = tree.file(QStringLiteral("l/a.txt"), "same");
    // The two paths differ in folder and name, yet the link leads to a.txt, so comparing the path
    // texts would not show that they are one file.
    tree.symlink(QStringLiteral("r/alias"), a);
    // "diff" is as long as "same", so the sizes are equal and the contents have to be compared.
    tree.file(QStringLiteral("r/b.txt"), "diff");
    showFolders(tree.path(QStringLiteral("l")), tree.path(QStringLiteral("r")));
    mark(leftView(), {QStringLiteral("a.txt")});
    mark(rightView(), {QStringLiteral("alias")});
    // The answerer stays in place for both comparisons and its lists keep growing, so the second
    // result is found at index 1.
    MessageBoxAnswerer boxes = MessageBoxAnswerer::always(true);
    controller->performCommand(QStringLiteral("cmdCompare:"), nullptr);
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Information")});
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("These 2 files are same file in same location")});
    EXPECT_TRUE(controller->listFileJobWindows.isEmpty());

    mark(rightView(), {QStringLiteral("b.txt")});
    controller->performCommand(QStringLiteral("cmdCompare:"), nullptr);
    ASSERT_EQ(controller->listFileJobWindows.size(), 1);
    EXPECT_TRUE(qobject_cast<CompareProgPanel*>(controller->listFileJobWindows.first()));
    // The job window is there as soon as the command returns, but the result comes later from the
    // running job and has to be waited for.
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 2; }, 20000));
    EXPECT_EQ(boxes.titles.at(1), QStringLiteral("Different"));
    EXPECT_EQ(boxes.messages.at(1),
              QStringLiteral("These 2 files are different.\n\n%1\n\n%2").arg(a, tree.path(QStringLiteral("r/b.txt"))));
}
