// Rename, new folder, new document and the alias on the Desktop as the
// commands run them: the input dialog as each sets it up, the messages, the
// tabs refreshed and the new name selected, over real folders. The
// privileged fallback runs through the runner seam.
#include "FakePanes.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ModalHelpers.h"
#include "support/TempTree.h"

#include "app/MainWindow.h"
#include "platform/NativeName.h"
#include "support/PrivilegedSessions.h"
#include "util/InputTextPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the input dialog showed, and the answer typed into it.
struct Shown {
    QString title;
    QString prompt;
    QString text;
    // The part of the text highlighted when the dialog opened, which typing would replace.
    QString selected;
    bool hasImage = false;
};

// Runs the commands through the controller over fake panes. A test puts the cursor on an item,
// arms the answer to the dialog and only then runs the command, because the modal dialog holds the
// command until it is answered.
class RenameCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = startController(fakes);
        ASSERT_NE(controller, nullptr);
        left = fakes.left;
        view = left->tabs.at(0).get();
        // The commands work on the list that has the focus, so the left one gets it before any
        // test runs.
        ASSERT_TRUE(giveFocus(left->lists.at(0)));
    }

    // Shows the folder and puts the cursor on the item.
    void showWithCursor(const QString& folder, const QString& fileName = QString())
    {
        // The folder is opened first, since the rows searched below are those of the new folder. A
        // failed assertion here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(view->chDir(folder));
        // -1 means no cursor. It stays so when no row has the name, which is how callers that pass
        // no name get a list without a current item.
        fakes.views->cursors[view] = -1;
        for (size_t row = 0; row < view->listFiles().size(); ++row)
            if (view->listFiles()[row]->getFileName() == fileName)
                fakes.views->cursors[view] = qint64(row);
    }

    // The next input dialog gets this text and OK (none: Cancel).
    void answerInput(const std::optional<QString>& typed)
    {
        // The answer is copied into the handler, which runs later, inside the command, when this
        // function has already returned.
        whenModalAppears<InputTextPanel>([this, typed](InputTextPanel* panel) {
            // Recorded before the text is replaced, so the entry holds what the command itself put
            // into the dialog.
            shown.push_back({panel->windowTitle(), panel->txtMsg->text(), panel->txtInput->text(),
                             panel->txtInput->selectedText(), panel->imageView->pixmap().isNull() == false});
            // Only a missing value cancels; an empty string would be typed and confirmed like any
            // other name.
            if (!typed) {
                panel->cmdCancel();
                return;
            }
            panel->txtInput->setText(*typed);
            panel->cmdOK();
        });
    }

    void run(const char* action) { controller->performCommand(QString::fromLatin1(action), nullptr); }

    // Declared before the controller and therefore destroyed after it, as members go in reverse
    // order.
    FakePanesFactory fakes;
    std::unique_ptr<AppController> controller;
    FakePane* left = nullptr;
    // Borrowed from the first tab of the left pane, which keeps the ownership.
    FileViewController* view = nullptr;
    // One entry for each dialog met by answerInput, cancelled ones included, so the size also
    // tells whether a command asked at all.
    std::vector<Shown> shown;
};

TEST_F(RenameCommandsTest, RenameAsksWithTheBaseNameSelectedAndSelectsTheNewName)
{
    TempTree tree;
    tree.file(QStringLiteral("notes.txt"), "n");
    showWithCursor(tree.path(), QStringLiteral("notes.txt"));
    // The star stands for the old extension: "plan.*" typed over "notes.txt" gives "plan.txt".
    answerInput(QStringLiteral("plan.*"));
    run("cmdRename:");

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Rename"));
    EXPECT_EQ(shown[0].prompt, QStringLiteral("Input New Name of Item"));
    EXPECT_EQ(shown[0].text, QStringLiteral("notes.txt"));
    // The extension stays outside the selection, so typing at once replaces "notes" and keeps
    // ".txt".
    EXPECT_EQ(shown[0].selected, QStringLiteral("notes"));
    EXPECT_TRUE(shown[0].hasImage);
    // The snapshot covers the whole tree, so this also shows that the old name is gone and the
    // content came along.
    EXPECT_EQ(TempTree::snapshot(tree.path()), (QMap<QString, QByteArray>{{"plan.txt", "n"}}));
    EXPECT_EQ(left->updatedPaths, QStringList{tree.path()});
    EXPECT_EQ(fakes.views->selectedNames, QStringList{QStringLiteral("plan.txt")});

    // Cancelled: nothing happens, nothing is refreshed.
    showWithCursor(tree.path(), QStringLiteral("plan.txt"));
    answerInput(std::nullopt);
    run("cmdRename:");
    EXPECT_EQ(left->updatedPaths.size(), 1);
    EXPECT_EQ(TempTree::snapshot(tree.path()), (QMap<QString, QByteArray>{{"plan.txt", "n"}}));

    // The ".." row is never renamed.
    showWithCursor(tree.path(), QStringLiteral(".."));
    // The row is set outright, so this step does not depend on the name the row reports.
    fakes.views->cursors[view] = 0;
    ASSERT_TRUE(view->listFiles().at(0)->isUpDirectory());
    run("cmdRename:");
    // Two entries are the rename and the cancelled one; a dialog for this row would have no answer
    // armed.
    EXPECT_EQ(shown.size(), 2u) << "no dialog for the \"..\" row";
}

TEST_F(RenameCommandsTest, ANameThatIsNotUtf8KeepsItsBytesThroughTheDialog)
{
    TempTree tree;
    const QByteArray folder = QFile::encodeName(tree.path());
    // Made with the system call because the byte 0xff cannot occur in UTF-8. The one check covers
    // both calls: when open fails, close gets -1 and fails too.
    ASSERT_EQ(::close(::open((folder + "/caf\xff.txt").constData(), O_CREAT | O_WRONLY, 0644)), 0);
    whenModalAppears<InputTextPanel>([](InputTextPanel* panel) {
        // Going to the end drops the selection; otherwise the typed "2" would replace the selected
        // text. Typing one key, instead of setting the whole text, leaves the odd byte as the
        // dialog carried it.
        panel->txtInput->end(false);
        QTest::keyClicks(panel->txtInput, QStringLiteral("2"));
        panel->cmdOK();
    });
    // Called directly rather than as a command, so that the returned name can be turned back into
    // bytes and compared.
    const std::optional<QString> name =
        controller->renameItem(platform::fromNative(QByteArray("caf\xff.txt")), tree.path());
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(platform::toNative(*name), QByteArray("caf\xff.txt2"));
    // Asks the system with raw bytes, so a conversion error in the name helpers cannot hide a
    // wrong name on disk.
    EXPECT_EQ(::access((folder + "/caf\xff.txt2").constData(), F_OK), 0);
}

TEST_F(RenameCommandsTest, RenameFailuresShowTheirMessages)
{
    TempTree tree;
    tree.file(QStringLiteral("a.txt"), "a");
    tree.folder(QStringLiteral("box"));
    const QMap<QString, QByteArray> before = TempTree::snapshot(tree.path());
    // The first two names are refused for their form. "box" is an existing folder and fails
    // without the overwrite question, while "a.txt" is the item's own name: it is asked about
    // first and then fails.
    const struct {
        const char* typed;
        QStringList titles;
        QStringList messages;
    } cases[] = {
        {"x/y", {"ERROR"}, {"A name cannot contain '/' and cannot be '.' or '..'."}},
        {"..", {"ERROR"}, {"A name cannot contain '/' and cannot be '.' or '..'."}},
        {"box", {"ERROR"}, {"Failed to rename item."}},
        {"a.txt",
         {"Replace Item", "ERROR"},
         {"Same named item already exists.\nDo you want to overwrite on it ?", "Failed to rename item."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        showWithCursor(tree.path(), QStringLiteral("a.txt"));
        // Made anew for each case so its lists start empty, and before the command because the
        // boxes open while it runs. In the last case the first button answers the question and the
        // ERROR box follows.
        MessageBoxAnswerer boxes(MessageBoxAnswerer::Answer::ClickFirstButton);
        answerInput(QString::fromUtf8(c.typed));
        run("cmdRename:");
        EXPECT_EQ(boxes.titles, c.titles);
        EXPECT_EQ(boxes.messages, c.messages);
        EXPECT_EQ(TempTree::snapshot(tree.path()), before);
    }
    // Checked after all cases: no failed rename refreshes a tab.
    EXPECT_TRUE(left->updatedPaths.isEmpty());
}

TEST_F(RenameCommandsTest, NewFolderIsMadeWithMode0755AndSelected)
{
    TempTree tree;
    tree.file(QStringLiteral("taken"), "t");
    showWithCursor(tree.path());
    // The umask takes bits from the mode of a new folder, so it is fixed for the check below: 022
    // leaves 0755 whole, while a stricter 077 would leave 0700.
    const mode_t previous = ::umask(022);
    answerInput(QStringLiteral("fresh"));
    run("cmdMakeNewDir:");
    ::umask(previous);

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("New Folder"));
    EXPECT_TRUE(shown[0].hasImage);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(tree.path(QStringLiteral("fresh"))).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so none of those
    // may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(left->updatedPaths, QStringList{tree.path()});
    EXPECT_EQ(fakes.views->selectedNames, QStringList{QStringLiteral("fresh")});

    // The name belongs to a file this time. The folder cannot be made, the user is told, and the
    // count of refreshes stays at one.
    MessageBoxAnswerer boxes(MessageBoxAnswerer::Answer::PressReturn);
    answerInput(QStringLiteral("taken"));
    run("cmdMakeNewDir:");
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("ERROR")});
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Cannot create directory")});
    EXPECT_EQ(left->updatedPaths.size(), 1);
}

TEST_F(RenameCommandsTest, NewDocumentMakesAnEmptyFileAndNeverTouchesATakenName)
{
    TempTree tree;
    tree.file(QStringLiteral("list.md"), "keep");
    showWithCursor(tree.path());
    answerInput(QStringLiteral("memo"));
    run("cmdNewDocument:");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("New Item and Edit"));
    EXPECT_EQ(shown[0].prompt, QStringLiteral("Input New Name of Item and Edit."));
    // A name typed without an extension gets ".txt": "memo" becomes "memo.txt".
    EXPECT_EQ(fakes.views->selectedNames, QStringList{QStringLiteral("memo.txt")});

    MessageBoxAnswerer boxes(MessageBoxAnswerer::Answer::PressReturn);
    answerInput(QStringLiteral("list.md"));
    run("cmdNewDocument:");
    // Unlike a new folder, a document with a taken name raises no message; the snapshot below
    // shows that the file kept its content.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(fakes.views->selectedNames, QStringList{QStringLiteral("memo.txt")}) << "nothing new to select";
    EXPECT_EQ(TempTree::snapshot(tree.path()), (QMap<QString, QByteArray>{{"list.md", "keep"}, {"memo.txt", ""}}));
}

TEST_F(RenameCommandsTest, AliasOnTheDesktopIsALinkAndNeverReplacesOne)
{
    TempTree tree;
    const QString source = tree.file(QStringLiteral("report.pdf"), "r");
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir().mkpath(desktop);
    const QString alias = desktop + QStringLiteral("/report.pdf");
    // A link left from an earlier run would make the first command fail. Removing it takes away
    // the link, not the file it points to.
    QFile::remove(alias);
    showWithCursor(tree.path(), QStringLiteral("report.pdf"));

    MessageBoxAnswerer boxes(MessageBoxAnswerer::Answer::PressReturn);
    run("cmdMakeAliasToDesktop:");
    // The second run meets the link made by the first and must report an error instead of
    // replacing it.
    run("cmdMakeAliasToDesktop:");
    EXPECT_EQ(boxes.titles, (QStringList{QStringLiteral("SUCCESS"), QStringLiteral("ERROR")}));
    EXPECT_EQ(boxes.messages,
              (QStringList{QStringLiteral("Made Alias on Desktop."), QStringLiteral("Cannot Make Alias on Desktop.")}));
    EXPECT_EQ(QFile::symLinkTarget(alias), source);
    QFile::remove(alias);
}

TEST_F(RenameCommandsTest, AFolderTheUserMayNotWriteGoesThroughThePrivilegedTools)
{
    // Permission bits do not hold root back, so the direct rename would succeed and the fallback
    // would never be reached.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write every folder";
    TempTree tree;
    tree.file(QStringLiteral("locked/old.txt"), "o");
    const QString folder = tree.path(QStringLiteral("locked"));
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    showWithCursor(folder, QStringLiteral("old.txt"));

    // The privileged helper played by the test: it answers with the status
    // set, and moves the item itself when told to.
    FakePrivilegedSessions sessions;
    QStringList calls;
    // A reference, so setting it below changes the status the fake answers with.
    int& exitStatus = sessions.status;
    bool moves = false;
    // Called for each request with its fields: the command word, then the paths. They are joined
    // with blanks so that a request compares as one line.
    sessions.beforeRequest = [&](const QList<QByteArray>& fields) {
        QStringList words;
        for (const QByteArray& field : fields)
            words << QString::fromUtf8(field);
        calls << words.join(QLatin1Char(' '));
        // The test's own process may not write the folder either, so it is opened for this one
        // move and locked again.
        if (moves) {
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            QFile::rename(words.at(1), words.at(2));
            ::chmod(QFile::encodeName(folder).constData(), 0555);
        }
    };

    // A status of 0 is not enough for a rename: the item must really have moved. The moving case
    // comes last because it takes away "old.txt", which the other two need.
    const struct {
        const char* name;
        int exitStatus;
        bool moves;
        QStringList messages;
    } renames[] = {
        {"the tool failed", 1, false, {"Failed to rename item."}},
        {"the tool skipped the move and said 0", 0, false, {"Failed to rename item."}},
        {"the tool moved the item", 0, true, {}},
    };
    for (const auto& r : renames) {
        SCOPED_TRACE(r.name);
        calls.clear();
        exitStatus = r.exitStatus;
        moves = r.moves;
        MessageBoxAnswerer boxes(MessageBoxAnswerer::Answer::PressReturn);
        answerInput(QStringLiteral("new.txt"));
        run("cmdRename:");
        // Exactly one request for each rename, with both full paths.
        EXPECT_EQ(calls, QStringList{QStringLiteral("move-new %1/old.txt %1/new.txt").arg(folder)});
        EXPECT_EQ(boxes.messages, r.messages);
    }
    // One entry after three runs: the two failures selected nothing.
    EXPECT_EQ(fakes.views->selectedNames, QStringList{QStringLiteral("new.txt")});

    // New folder: the name counts when the tool ended with 0; otherwise
    // nothing is said.
    calls.clear();
    // Must be off here: a mkdir request has only two fields, and the move would read a third.
    moves = false;
    exitStatus = 0;
    answerInput(QStringLiteral("made"));
    run("cmdMakeNewDir:");
    EXPECT_EQ(calls, QStringList{QStringLiteral("mkdir %1/made").arg(folder)});
    // The fake creates no folder, so the name is selected on the status alone, unlike after a
    // rename.
    EXPECT_EQ(fakes.views->selectedNames.last(), QStringLiteral("made"));
    exitStatus = 1;
    MessageBoxAnswerer boxes(MessageBoxAnswerer::Answer::PressReturn);
    answerInput(QStringLiteral("other"));
    run("cmdMakeNewDir:");
    // A failed tool stays silent here, and the last selected name is still that of the successful
    // run.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(fakes.views->selectedNames.last(), QStringLiteral("made"));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

} // namespace
