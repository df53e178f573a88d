// The file-job commands as a user reaches them: F5, F6 and F8 (and the
// Delete key) on the marked items, Ctrl+C, Ctrl+X and Ctrl+V between and
// within the panes, paste as aliases and emptying the Trash, with the real
// dialog, questions and job panels over real temporary folders.
#include "CommandFixture.h"
#include "support/MessageBoxAnswerer.h"

#include "app/MainWindow.h"
#include "jobs/ConflictPanelDelegate.h"
#include "jobs/CopyPanel.h"
#include "jobs/CopyProgPanel.h"
#include "jobs/FailureLog.h"
#include "jobs/JobNotifications.h"
#include "panes/FileViewHost.h"
#include "app/FilePasteboard.h"
#include "platform/ClipboardFileList.h"
#include "platform/NativeName.h"
#include "support/TempTree.h"
#include "util/MessageBox.h"
#include "util/SystemHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// An upper bound in milliseconds; a wait ends as soon as its condition holds, so a passing test
// does not spend this time.
constexpr int jobTimeoutMs = 30000;

using BoxAnswerer = MessageBoxAnswerer;

// Runs the Copy/Move dialog as the test says: notes the target it was given,
// then types a target (when one is set) and presses OK, or cancels.
class CopyDialogAnswerer : public QObject {
public:
    // Has to exist before the command is sent: the dialog runs inside performCommand, and the
    // timer firing in the dialog's event loop is what gets it answered. Without a typed target the
    // proposed one is accepted unchanged.
    CopyDialogAnswerer(std::optional<QString> typedTarget, bool ok) : typed_(std::move(typedTarget)), ok_(ok)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { answer(); });
        timer_.start(5);
    }
    QStringList shownTargets;
    QList<bool> movingFlags;

private:
    // Runs at each timer tick. When another modal widget, such as a message box, is in front, the
    // cast gives null and the tick does nothing.
    void answer()
    {
        auto* dialog = qobject_cast<CopyPanel*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || answered_.contains(dialog))
            return;
        // Noted before OK or Cancel is pressed, so a tick during an event loop started by that
        // press cannot answer the same dialog again.
        answered_.append(dialog);
        // Read before any typing, so this is the target the command proposed and not the test's
        // own.
        shownTargets << dialog->txtTarget()->text();
        movingFlags << dialog->isMoving();
        if (typed_)
            dialog->txtTarget()->setText(*typed_);
        if (ok_)
            dialog->cmdOK();
        else
            dialog->cmdCancel();
    }

    std::optional<QString> typed_;
    bool ok_;
    QTimer timer_;
    // QPointer turns null when its dialog is deleted, so a later dialog at the same address is not
    // mistaken for one already answered.
    QList<QPointer<CopyPanel>> answered_;
};

class FileJobCommandsTest : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        // The clipboard is shared by the whole process; a file list left by an earlier test would
        // otherwise be there for a paste here.
        QGuiApplication::clipboard()->clear();
    }

    // True at once when no job window is listed, so it does not prove that a job ran. The tests
    // establish that from the folders' contents or from the panel.
    bool jobsEnded() { return waitFor([&] { return controller->listFileJobWindows.isEmpty(); }, jobTimeoutMs); }

    // Null when there is no job window, when there are several, or when the single one is of
    // another kind.
    CopyProgPanel* onlyCopyPanel() const
    {
        return controller->listFileJobWindows.size() == 1
                   ? qobject_cast<CopyProgPanel*>(controller->listFileJobWindows.first())
                   : nullptr;
    }

    // The trash layout of the freedesktop specification: files holds the items and info holds a
    // matching .trashinfo for each. The variable is read at every call.
    static QString trashFiles() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files"; }
    static QString trashInfo() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/info"; }

};

using Snapshot = QMap<QString, QByteArray>;

} // namespace

TEST_F(FileJobCommandsTest, CopyAndMoveTheMarkedItemsToTheOtherPane)
{
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "F6 move" : "F5 copy");
        // A new tree for each round, so the move does not meet the files the copy left in dst.
        TempTree tree;
        tree.file("src/a.txt", "alpha");
        tree.file("src/sub/inner.txt", "inner");
        tree.file("src/left-alone.txt", "stay");
        tree.folder("dst");
        showFolders(tree.path("src"), tree.path("dst"));
        mark(leftView(), {"a.txt", "sub"});
        // Drops the updates recorded up to here, so the checks at the end see what the command and
        // its job caused.
        fakes.left->updatedPaths.clear();
        fakes.right->updatedPaths.clear();

        CopyDialogAnswerer dialog(std::nullopt, true);
        controller->performCommand(move ? "cmdMoveTo:" : "cmdCopyTo:", nullptr);
        // The dialog proposed the other pane's folder.
        EXPECT_EQ(dialog.shownTargets, QStringList{tree.path("dst")});
        EXPECT_EQ(dialog.movingFlags, QList<bool>{move});
        ASSERT_TRUE(jobsEnded());

        // A snapshot maps relative paths to contents, with "dir" as the value for a folder. The
        // folder sub therefore gives two entries, itself and sub/inner.txt.
        EXPECT_EQ(TempTree::snapshot(tree.path("dst")),
                  (Snapshot{{"a.txt", "alpha"}, {"sub", "dir"}, {"sub/inner.txt", "inner"}}));
        // After a move the unmarked file alone remains; after a copy the source is as it was, with
        // all four entries.
        const Snapshot source = move ? Snapshot{{"left-alone.txt", "stay"}}
                                     : Snapshot{{"a.txt", "alpha"},
                                                {"left-alone.txt", "stay"},
                                                {"sub", "dir"},
                                                {"sub/inner.txt", "inner"}};
        EXPECT_EQ(TempTree::snapshot(tree.path("src")), source);
        // The job had the views of its folders reloaded through the shell.
        EXPECT_TRUE(fakes.right->updatedPaths.contains(tree.path("dst")));
        // A copy changes nothing in the source folder, so its path is expected among the updates
        // for the move alone.
        EXPECT_EQ(fakes.left->updatedPaths.contains(tree.path("src")), move);
    }
}

// A name that is not UTF-8 reaches the job as text that turns back into its
// own bytes, from the list and from the clipboard, into a folder whose name
// is not UTF-8 either.
TEST_F(FileJobCommandsTest, NamesThatAreNotUtf8ReachTheJobByteForByte)
{
    TempTree tree;
    tree.folder("src");
    // The byte 0xFE cannot occur in UTF-8. The name is built as bytes and passed to mkdir
    // directly, so the folder on disk has exactly these bytes whatever the text conversion does.
    const QByteArray target = platform::toNative(tree.path()) + "/dst-\xfe";
    ASSERT_EQ(::mkdir(target.constData(), 0755), 0);
    // 0xE9 opens a three-byte UTF-8 sequence, but a dot follows it, so this name is not valid
    // UTF-8 either.
    const QString odd = tree.nativeFile("src/caf\xe9.txt", "bytes");
    showFolders(tree.path("src"), platform::fromNative(target));
    mark(leftView(), {platform::fromNative(QByteArray("caf\xe9.txt"))});

    // What the job was handed is looked at here; the copying itself is the
    // engine's (its own tests), so any question it asks is answered No.
    BoxAnswerer boxes = BoxAnswerer::always(false);
    CopyDialogAnswerer dialog(std::nullopt, true);
    controller->performCommand("cmdCopyTo:", nullptr);
    ASSERT_EQ(dialog.shownTargets.size(), 1);
    // Compared as native bytes, here and below, because the disk name is what has to survive;
    // equal-looking text would not show that.
    EXPECT_EQ(platform::toNative(dialog.shownTargets.first()), target);
    // The panel is there until the event loop next runs.
    CopyProgPanel* panel = onlyCopyPanel();
    ASSERT_NE(panel, nullptr);
    const ActionPtr job = panel->action();
    ASSERT_TRUE(job);
    EXPECT_EQ(platform::toNative(job->sourcePath), platform::toNative(tree.path("src")));
    EXPECT_EQ(platform::toNative(job->targetPath), target);
    ASSERT_EQ(job->listItems.size(), 1);
    EXPECT_EQ(platform::toNative(job->listItems.first().sourcePath), platform::toNative(odd));
    // An item's target is the complete path with the file name, while the job's targetPath is just
    // the folder.
    EXPECT_EQ(platform::toNative(job->listItems.first().targetPath), target + "/caf\xe9.txt");
    ASSERT_TRUE(jobsEnded());

    // Copy: the clipboard names it by its bytes, and a paste takes them.
    focus(fakes.left->lists.at(0));
    mark(leftView(), {platform::fromNative(QByteArray("caf\xe9.txt"))});
    controller->performCommand("copy:", nullptr);
    const std::optional<platform::PastedFileList> pasted =
        platform::fileListFromMimeData(QGuiApplication::clipboard()->mimeData());
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->paths.size(), 1);
    EXPECT_EQ(platform::toNative(pasted->paths.first()), platform::toNative(odd));
    // Builds the paste job without starting it, which is enough to check the target name and
    // copies nothing.
    const std::optional<PasteJob> paste = pasteJobFromList(*pasted, platform::fromNative(target));
    ASSERT_TRUE(paste);
    ASSERT_EQ(paste->action->listItems.size(), 1);
    EXPECT_EQ(platform::toNative(paste->action->listItems.first().targetPath), target + "/caf\xe9.txt");
}

TEST_F(FileJobCommandsTest, TargetsThatCannotWorkAreRefusedBeforeAnythingHappens)
{
    TempTree tree;
    tree.file("src/a.txt", "alpha");
    tree.file("src/sub/deep/x.txt", "x");
    tree.folder("dst");
    // Gives the source folder a second path, so a refusal based on comparing the path texts alone
    // would miss the first and fourth cases.
    tree.symlink("src-link", "src");

    // Relative targets are typed as seen from the source folder: "../src-link" leads back to src
    // through the link, "." is src itself, and "sub" is the marked folder src/sub. An empty
    // messages list means that no box may appear.
    const struct {
        const char* name;
        const char* command;
        QStringList marked;
        QString typed;
        bool ok;
        QStringList messages;
    } cases[] = {
        {"the source folder, another way", "cmdCopyTo:", {"a.txt"}, "../src-link", true,
         {"Cannot Copy/Move to Same Directory"}},
        {"the source folder, relative", "cmdMoveTo:", {"a.txt"}, ".", true, {"Cannot Copy/Move to Same Directory"}},
        {"the folder being copied", "cmdCopyTo:", {"a.txt", "sub"}, "sub", true,
         {"Cannot Copy/Move to Sub Directory"}},
        {"below the folder being moved", "cmdMoveTo:", {"sub"}, tree.path("src-link/sub/deep"), true,
         {"Cannot Copy/Move to Sub Directory"}},
        {"the dialog cancelled", "cmdCopyTo:", {"a.txt"}, tree.path("dst"), false, {}},
    };
    // Taken once for all cases, since none of them may change the tree; a change made by one case
    // would also show in those after it.
    const Snapshot before = TempTree::snapshot(tree.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showFolders(tree.path("src"), tree.path("dst"));
        mark(leftView(), c.marked);
        CopyDialogAnswerer dialog(c.typed, c.ok);
        // Answers whatever box appears and records it, so an unexpected question fails the message
        // comparison instead of blocking the test.
        BoxAnswerer boxes = BoxAnswerer::always(true);
        controller->performCommand(c.command, nullptr);
        EXPECT_EQ(dialog.shownTargets.size(), 1);
        EXPECT_EQ(boxes.messages, c.messages);
        // Runs zero times for the cancelled dialog, where no box is expected.
        for (const QString& title : boxes.titles)
            EXPECT_EQ(title, "ERROR");
        EXPECT_TRUE(controller->listFileJobWindows.isEmpty());
        EXPECT_EQ(TempTree::snapshot(tree.path()), before);
    }
}

TEST_F(FileJobCommandsTest, TrashAndDeleteAskFirst)
{
    // The last two fields tell the outcomes apart: trashed is gone and in the Trash, deleted is
    // gone but not in the Trash, and a declined question leaves both false. doFileWork is called
    // with 3 for the Trash question and with 2 for immediate deletion.
    const struct {
        const char* name;
        std::function<void(AppController&)> send;
        bool yes;
        const char* title;
        const char* question;
        bool gone;
        bool inTrash;
    } cases[] = {
        {"F8", [](AppController& c) { c.performCommand("cmdTrash:", nullptr); }, true, "TRASH",
         "Do you want to remove selected items to Trash ?", true, true},
        {"the Delete key, answered No", [](AppController&) { fileViewHost()->doFileWork(3); }, false, "TRASH",
         "Do you want to remove selected items to Trash ?", false, false},
        {"Shift-Delete", [](AppController&) { fileViewHost()->doFileWork(2); }, true, "DELETE",
         "Do you really want to delete selected items immediately ?", true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        // A name of its own per case, so the Trash tells them apart.
        const QString name = QStringLiteral("doomed-%1").arg(++n);
        // The doomed item is a folder with a file in it, so the Trash check below can look for the
        // content and not just the folder.
        tree.file("src/" + name + "/inside.txt", "in");
        tree.file("src/keep.txt", "keep");
        tree.folder("dst");
        showFolders(tree.path("src"), tree.path("dst"));
        mark(leftView(), {name});

        BoxAnswerer boxes = BoxAnswerer::always(c.yes);
        c.send(*controller);
        // When the question was declined there is no job to wait for and this returns at once.
        ASSERT_TRUE(jobsEnded());
        // value(0) gives an empty string when no box was shown, so the comparison fails cleanly
        // where first() would not be allowed. The count below then rules out a second question.
        EXPECT_EQ(boxes.titles.value(0), c.title);
        EXPECT_EQ(boxes.messages.value(0), c.question);
        EXPECT_EQ(boxes.titles.size(), 1);

        EXPECT_EQ(QFileInfo::exists(tree.path("src/" + name)), !c.gone);
        EXPECT_TRUE(QFileInfo::exists(tree.path("src/keep.txt")));
        EXPECT_EQ(QFileInfo::exists(trashFiles() + "/" + name + "/inside.txt"), c.inTrash);
        // A trashed item needs its info file as well as its content; a deleted or kept one must
        // leave neither.
        EXPECT_EQ(QFileInfo::exists(trashInfo() + "/" + name + ".trashinfo"), c.inTrash);
    }
}

TEST_F(FileJobCommandsTest, TrashOnATmpfsOffersToDeleteInsteadAndLogsWhatStays)
{
    // The desktop refuses to trash on memory file systems: the real case of
    // an item that cannot go to the Trash.
    if (QStorageInfo(QStringLiteral("/dev/shm")).fileSystemType() != "tmpfs")
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    // The X characters are replaced to make a unique name, and the folder is removed with its
    // content when shm goes out of scope.
    QTemporaryDir shm(QStringLiteral("/dev/shm/fh-jobcmds-XXXXXX"));
    if (!shm.isValid())
        GTEST_SKIP() << "/dev/shm is not writable";
    TempTree dst;
    QDir().mkpath(shm.path() + "/folder");
    // The path with a slash relies on the folder made just above, since opening a file does not
    // create its parent.
    for (const char* name : {"deleted.txt", "stays.txt", "folder/inner.txt"}) {
        QFile file(shm.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
    }
    showFolders(shm.path(), dst.path());
    // The order matters: the answers below are given by count, so stays.txt has to be the third
    // item offered.
    mark(leftView(), {"deleted.txt", "folder", "stays.txt"});

    // Yes to the Trash, to deleting the first two instead, and to the log.
    int offers = 0;
    // Counts the offers to delete: 1 and 2 satisfy the limit and are answered Yes, 3 does not and
    // is answered No. Other questions get Yes without being counted.
    BoxAnswerer boxes([&offers](const QString&, const QString& message) {
        if (message.startsWith("This item cannot be moved to trash."))
            return ++offers <= 2;
        return true;
    });
    controller->performCommand("cmdTrash:", nullptr);
    ASSERT_TRUE(jobsEnded());

    EXPECT_EQ(offers, 3);
    // Index 0 is the opening question about the Trash, so the first offer to delete is at index 1.
    EXPECT_EQ(boxes.messages.value(1),
              "This item cannot be moved to trash.\nDo you want to delete it instead ?\n\n(*) deleted item cannot be "
              "restored.");
    EXPECT_FALSE(QFileInfo::exists(shm.path() + "/deleted.txt"));
    EXPECT_FALSE(QFileInfo::exists(shm.path() + "/folder"));
    EXPECT_TRUE(QFileInfo::exists(shm.path() + "/stays.txt"));
    // The declined item counts as failed. Its name is in the title of the last box, the one whose
    // Yes opens the log.
    EXPECT_EQ(boxes.titles.last(), "'stays.txt' with 1 item(s) have Failed.");

    // The log on the Desktop names what stayed.
    ASSERT_EQ(openedLogs.size(), 1);
    EXPECT_TRUE(openedLogs.first().startsWith(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
    QFile log(openedLogs.first());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The whole file is compared: the heading, an empty line, then one path with a newline. The
    // two items that were deleted instead must not be listed.
    EXPECT_EQ(log.readAll(), "*** These items are Failed to Delete ***\n\n" + (shm.path() + "/stays.txt\n").toUtf8());
}

TEST_F(FileJobCommandsTest, AnExistingTargetAsksWhileQuittingIsRefused)
{
    TempTree tree;
    // The two files differ in content, so the final snapshot shows whether the target was
    // overwritten.
    tree.file("src/a.txt", "new");
    tree.file("dst/a.txt", "old");
    showFolders(tree.path("src"), tree.path("dst"));
    mark(leftView(), {"a.txt"});

    {
        // The block ends the answerer, and with it the timer, once the copy dialog is done.
        CopyDialogAnswerer dialog(std::nullopt, true);
        controller->performCommand("cmdCopyTo:", nullptr);
    }
    CopyProgPanel* panel = onlyCopyPanel();
    ASSERT_TRUE(panel);
    // The sheet comes up while the job is running, so it has to be waited for. Until it is
    // answered the job cannot finish, which keeps the panel listed for the checks that follow.
    ASSERT_TRUE(waitFor([&] { return panel->conflictSheet()->isVisible(); }));
    EXPECT_EQ(panel->conflictSheet()->txtMsg->text(), "'a.txt' already Exists !!");
    EXPECT_EQ(panel->conflictSheet()->buttons().size(), 7);

    // The job panel sits on the main window: the toolbar needs no indicator
    // until it leaves it.
    EXPECT_TRUE(controller->isFileJobRunning());
    // The indicator is brought up to date by explicit calls in this test. Its label is already
    // filled in while shown is still false, so the two are checked separately.
    controller->updateFileJobIndicator();
    EXPECT_FALSE(controller->fileJobIndicator().shown);
    EXPECT_EQ(controller->fileJobIndicator().label, "1 File Job Running...");
    // Leaving the main window is what makes the indicator necessary: the same running job now
    // gives shown as true after the next update.
    panel->detachFromParentWindow();
    EXPECT_TRUE(controller->needToShowFileJobTools());
    controller->updateFileJobIndicator();
    EXPECT_TRUE(controller->fileJobIndicator().shown);
    controller->cmdBringAllFileJobs(nullptr);
    EXPECT_TRUE(panel->isVisible());

    {
        // Even a Yes to the warning does not let the window close while the job is running.
        BoxAnswerer boxes = BoxAnswerer::always(true);
        EXPECT_FALSE(controller->windowShouldClose());
        EXPECT_EQ(boxes.titles, QStringList{"WARNING"});
        EXPECT_EQ(boxes.messages.value(0),
                  "File job is working now\nYou cannot quit application before file job has been finished.");
    }

    // Skip leaves the existing file alone and lets the job end, so dst must still contain "old".
    panel->conflictSheet()->skipButton->click();
    ASSERT_TRUE(jobsEnded());
    EXPECT_EQ(TempTree::snapshot(tree.path("dst")), (Snapshot{{"a.txt", "old"}}));
    // With no job left, the update has to clear the value and the label as well as hide the
    // indicator.
    controller->updateFileJobIndicator();
    EXPECT_FALSE(controller->fileJobIndicator().shown);
    EXPECT_EQ(controller->fileJobIndicator().value, 0.0);
    EXPECT_EQ(controller->fileJobIndicator().label, "");
    // Closing is now allowed. No box answerer is in scope here, as no question is expected.
    EXPECT_TRUE(controller->windowShouldClose());
}

TEST_F(FileJobCommandsTest, CopyCutAndPasteBetweenThePanes)
{
    TempTree tree;
    tree.file("src/a.txt", "alpha");
    tree.file("src/b/inner.txt", "inner");
    tree.folder("dst");
    tree.folder("dst2");
    showFolders(tree.path("src"), tree.path("dst"));
    QClipboard* clipboard = QGuiApplication::clipboard();

    // Ctrl+C: the list and its text; a paste copies, and may be repeated.
    mark(leftView(), {"a.txt", "b"});
    controller->performCommand("copy:", nullptr);
    // The text has one path per line in marking order, with a newline after the last one too.
    EXPECT_EQ(clipboard->text(), tree.path("src/a.txt") + "\n" + tree.path("src/b") + "\n");
    EXPECT_EQ(platform::decodePathArray(clipboard->mimeData()->data(platform::fileListMimeType)),
              (QStringList{tree.path("src/a.txt"), tree.path("src/b")}));
    // The copy was made from the left pane; focusing the right list makes dst the folder that the
    // paste goes to.
    focus(fakes.right->lists.at(0));
    mark(rightView(), {});
    // The fake reports -1 for a cursor that was not set, so a row is stored by hand.
    fakes.views->cursors[rightView()] = 0;
    {
        BoxAnswerer boxes = BoxAnswerer::always(true);
        controller->performCommand("paste:", nullptr);
        ASSERT_TRUE(jobsEnded());
        // A plain copy pastes without asking; the answerer is there to record a box if one
        // appears.
        EXPECT_TRUE(boxes.titles.isEmpty());
    }
    const Snapshot both{{"a.txt", "alpha"}, {"b", "dir"}, {"b/inner.txt", "inner"}};
    EXPECT_EQ(TempTree::snapshot(tree.path("dst")), both);
    EXPECT_EQ(TempTree::snapshot(tree.path("src")), both);
    // The list is still on the clipboard after the paste, which is what allows pasting it again.
    EXPECT_TRUE(platform::fileListFromMimeData(clipboard->mimeData()));

    // Ctrl+X: the same text, and the list ends with the marker.
    focus(fakes.left->lists.at(0));
    mark(leftView(), {"a.txt", "b"});
    controller->performCommand("cut:", nullptr);
    EXPECT_EQ(clipboard->text(), tree.path("src/a.txt") + "\n" + tree.path("src/b") + "\n");
    // The marker is an extra last entry after the real paths. It tells a cut from a copy, as the
    // text is the same for both.
    EXPECT_EQ(platform::decodePathArray(clipboard->mimeData()->data(platform::fileListMimeType)),
              (QStringList{tree.path("src/a.txt"), tree.path("src/b"), platform::cutMarkerPath}));

    // dst already holds a.txt and b from the first paste; an empty folder avoids questions about
    // existing targets.
    ASSERT_TRUE(rightView()->chDir(tree.path("dst2")));
    focus(fakes.right->lists.at(0));
    fakes.views->cursors[rightView()] = 0;
    {
        // No: nothing moves and the cut stays.
        BoxAnswerer boxes = BoxAnswerer::always(false);
        controller->performCommand("paste:", nullptr);
        EXPECT_EQ(boxes.titles, QStringList{"Cut & Paste"});
        EXPECT_EQ(boxes.messages.value(0), "Do you really want to paste items ?\nIt's accompanied by moving files.");
        EXPECT_TRUE(controller->listFileJobWindows.isEmpty());
        // Has to hold before the next line dereferences the optional.
        ASSERT_TRUE(platform::fileListFromMimeData(clipboard->mimeData()));
        EXPECT_TRUE(platform::fileListFromMimeData(clipboard->mimeData())->cut);
    }
    {
        // Works from the same clipboard content, which the declined paste left in place, and so
        // asks the same question again.
        BoxAnswerer boxes = BoxAnswerer::always(true);
        controller->performCommand("paste:", nullptr);
        ASSERT_TRUE(jobsEnded());
        EXPECT_EQ(boxes.titles, QStringList{"Cut & Paste"});
    }
    // The source must be completely empty afterwards: the folder b has to go too, not just the
    // file inside it.
    EXPECT_EQ(TempTree::snapshot(tree.path("dst2")), both);
    EXPECT_EQ(TempTree::snapshot(tree.path("src")), Snapshot{});

    // The cut was used up: a second paste finds nothing to do.
    EXPECT_FALSE(platform::fileListFromMimeData(clipboard->mimeData()));
    // Would record the Cut & Paste question if the used-up list were still offered.
    BoxAnswerer boxes = BoxAnswerer::always(true);
    controller->performCommand("paste:", nullptr);
    EXPECT_TRUE(boxes.titles.isEmpty());
    EXPECT_TRUE(controller->listFileJobWindows.isEmpty());
}

TEST_F(FileJobCommandsTest, PastingIntoTheItemsOwnFolderCopiesBesideThem)
{
    TempTree tree;
    tree.file("src/a.txt", "alpha");
    tree.file("src/b/inner.txt", "inner");
    // A name without an extension, to show where the number goes when there is no dot.
    tree.file("src/c", "cee");
    tree.folder("dst");
    showFolders(tree.path("src"), tree.path("dst"));
    mark(leftView(), {"a.txt", "b", "c"});
    controller->performCommand("copy:", nullptr);

    // Both rounds paste the same clipboard list. The second finds the Copy1 names taken and moves
    // on to Copy2.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        BoxAnswerer boxes = BoxAnswerer::always(true);
        controller->performCommand("paste:", nullptr);
        ASSERT_TRUE(jobsEnded());
        EXPECT_TRUE(boxes.titles.isEmpty());
    }
    // The suffix goes before the extension, so a.txt gives a-Copy1.txt while b and c get it at the
    // end. Files inside a copied folder keep their names, as in b-Copy1/inner.txt.
    EXPECT_EQ(TempTree::snapshot(tree.path("src")), (Snapshot{
                                                        {"a.txt", "alpha"},
                                                        {"a-Copy1.txt", "alpha"},
                                                        {"a-Copy2.txt", "alpha"},
                                                        {"b", "dir"},
                                                        {"b/inner.txt", "inner"},
                                                        {"b-Copy1", "dir"},
                                                        {"b-Copy1/inner.txt", "inner"},
                                                        {"b-Copy2", "dir"},
                                                        {"b-Copy2/inner.txt", "inner"},
                                                        {"c", "cee"},
                                                        {"c-Copy1", "cee"},
                                                        {"c-Copy2", "cee"},
                                                    }));
}

TEST_F(FileJobCommandsTest, PasteFromOtherSourcesAndWhatItRefuses)
{
    TempTree tree;
    tree.file("one/a.txt", "alpha");
    tree.file("one/sub/inner.txt", "inner");
    tree.file("two/b.txt", "bee");
    tree.folder("dst");
    showFolders(tree.path("one"), tree.path("dst"));

    // Names from two folders: each copied from its own; the job shows the
    // first one's folder.
    {
        const QStringList names = {tree.path("one/a.txt"), tree.path("two/b.txt")};
        std::unique_ptr<QMimeData> drop(platform::fileListMimeData(names, false));
        // The target is passed in, so neither the focus nor a cursor is needed. The mime data
        // stays owned by the test.
        ASSERT_TRUE(controller->pasteFrom(drop.get(), tree.path("dst")));
        CopyProgPanel* panel = onlyCopyPanel();
        ASSERT_TRUE(panel);
        // This is the folder of the first name. It does not decide where b.txt is read from, as
        // the snapshot below shows.
        EXPECT_EQ(panel->action()->sourcePath, tree.path("one"));
        EXPECT_FALSE(panel->isMoving());
        ASSERT_TRUE(jobsEnded());
        EXPECT_EQ(TempTree::snapshot(tree.path("dst")), (Snapshot{{"a.txt", "alpha"}, {"b.txt", "bee"}}));
    }

    // Another file manager's cut pastes as a copy, without the question.
    {
        auto desktop = std::make_unique<QMimeData>();
        // The format used by GNOME file managers: the operation on the first line, then encoded
        // file URLs.
        desktop->setData("x-special/gnome-copied-files",
                         "cut\n" + QUrl::fromLocalFile(tree.path("two/b.txt")).toEncoded());
        BoxAnswerer boxes = BoxAnswerer::always(true);
        ASSERT_TRUE(controller->pasteFrom(desktop.get(), tree.path("one")));
        ASSERT_TRUE(jobsEnded());
        EXPECT_TRUE(boxes.titles.isEmpty());
        // The source file must survive although the data says cut.
        EXPECT_TRUE(QFileInfo::exists(tree.path("two/b.txt")));
        EXPECT_TRUE(QFileInfo::exists(tree.path("one/b.txt")));
    }

    // Taken after the two pastes above, which added files to dst and one, so the refused cases are
    // compared with the tree as it is now.
    const Snapshot before = TempTree::snapshot(tree.path());
    // In the second case a.txt alone could go to one/sub, but the folder one contains that target,
    // so the whole list is refused. In the third case no name exists any more, and the refusal
    // comes without a message.
    const struct {
        const char* name;
        QStringList names;
        QString target;
        QStringList messages;
    } refused[] = {
        {"a folder into itself", {tree.path("one/sub")}, tree.path("one/sub"),
         {"Cannot Copy/Move to Same/Sub Directory"}},
        {"a folder below itself", {tree.path("one/a.txt"), tree.path("one")}, tree.path("one/sub"),
         {"Cannot Copy/Move to Same/Sub Directory"}},
        {"names deleted meanwhile", {tree.path("gone.txt"), tree.path("one/gone")}, tree.path("dst"), {}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMimeData> data(platform::fileListMimeData(c.names, false));
        BoxAnswerer boxes = BoxAnswerer::always(true);
        // The false return, the empty job list and the unchanged tree together show that nothing
        // was started, not even for the names that could have been pasted.
        EXPECT_FALSE(controller->pasteFrom(data.get(), c.target));
        EXPECT_EQ(boxes.messages, c.messages);
        EXPECT_TRUE(controller->listFileJobWindows.isEmpty());
        EXPECT_EQ(TempTree::snapshot(tree.path()), before);
    }
}

TEST_F(FileJobCommandsTest, PasteAsAliasesLinksWithoutAJob)
{
    TempTree tree;
    const QString a = tree.file("src/a.txt", "alpha");
    const QString b = tree.folder("src/b");
    tree.folder("dst");

    std::unique_ptr<QMimeData> drop(platform::fileListMimeData({a, b}, true));
    // The links are checked right after the call, with no waiting, because they are made within
    // it.
    EXPECT_TRUE(controller->pasteLinkFrom(drop.get(), tree.path("dst")));
    EXPECT_TRUE(controller->listFileJobWindows.isEmpty());
    // A link appears in the snapshot as "link:" and its target, here the full source path. The
    // folder b is linked as a whole, not recreated.
    EXPECT_EQ(TempTree::snapshot(tree.path("dst")),
              (Snapshot{{"a.txt", "link:" + a.toUtf8()}, {"b", "link:" + b.toUtf8()}}));

    // Onto their own folder nothing is made; no names, no answer.
    const Snapshot source = TempTree::snapshot(tree.path("src"));
    // The result is true although no link is made: it tells that the data held a file list, not
    // that something was created.
    EXPECT_TRUE(controller->pasteLinkFrom(drop.get(), tree.path("src")));
    EXPECT_EQ(TempTree::snapshot(tree.path("src")), source);
    // The text is the path of an existing file, yet plain text does not count as a file list and
    // is refused.
    auto text = std::make_unique<QMimeData>();
    text->setText(a);
    EXPECT_FALSE(controller->pasteLinkFrom(text.get(), tree.path("dst")));
}

TEST_F(FileJobCommandsTest, EmptyTrashAsksThenEmptiesTheHomeTrash)
{
    // mkpath creates missing parents as well, so this also makes the files folder itself.
    QDir().mkpath(trashFiles() + "/old-folder");
    QDir().mkpath(trashInfo());
    for (const QString& path : {trashFiles() + "/old.txt", trashFiles() + "/old-folder/x",
                                trashInfo() + "/old.txt.trashinfo", trashInfo() + "/old-folder.trashinfo"}) {
        // Opening for writing is enough to create an empty file, which is closed when file goes
        // out of scope.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Lists the top level of both folders, hidden entries included. The items made above count as
    // four: old.txt and old-folder, and their two info files; old-folder/x is not counted.
    const auto trashEntries = [] {
        return QDir(trashFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
               + QDir(trashInfo()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };

    const qsizetype stored = trashEntries().size();
    // At least four and not exactly four, because items trashed by earlier tests may still be
    // there.
    ASSERT_GE(stored, 4);
    // No has to come first, since it checks that the stored entries are untouched and Yes removes
    // them.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        BoxAnswerer boxes = BoxAnswerer::always(yes);
        controller->performCommand("cmdEmptyTrash:", nullptr);
        EXPECT_EQ(boxes.titles, QStringList{"Empty Trash"});
        EXPECT_EQ(boxes.messages.value(0), "Do you really want to empty trash bin ?\nYou cannot get those items back");
        // Emptying may still be going on when the command returns, so the Yes case waits, while
        // for No the count is compared at once.
        if (yes)
            EXPECT_TRUE(waitFor([&] { return trashEntries().isEmpty(); }, jobTimeoutMs));
        else
            EXPECT_EQ(trashEntries().size(), stored);
    }
}

TEST_F(FileJobCommandsTest, TheJobCommandsAndThePreviewAreAvailable)
{
    // The names keep their trailing colon, the same form that performCommand is given in the tests
    // above.
    for (const char* action : {"cmdCopyTo:", "cmdMoveTo:", "cmdTrash:", "cmdEmptyTrash:", "copy:", "cut:", "paste:",
                               "cmdBringAllFileJobs:", "cmdMakeNewDir:", "cmdCompare:", "cmdPreferences:",
                               "cmdView:"}) {
        SCOPED_TRACE(action);
        EXPECT_TRUE(AppController::isCommandAvailable(action));
    }
}
