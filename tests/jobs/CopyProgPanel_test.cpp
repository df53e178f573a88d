// The copy/move panel with its real worker over temporary folders: whole
// jobs, pause and cancel in the middle of a file, the conflict sheet and its
// seven answers, the option sheet, the speed texts and the animation button.
#include "jobs/ActionProgress.h"
#include "jobs/ConflictPanelDelegate.h"
#include "jobs/CopyProgPanel.h"
#include "jobs/FailureLog.h"
#include "jobs/JobPanelRegistry.h"
#include "jobs/JobShell.h"
#include "CopyTestSupport.h"
#include "support/MessageBoxAnswerer.h"
#include "model/Settings.h"
#include "platform/FileOps.h"
#include "support/TempTree.h"
#include "util/SystemHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Runs the copy/move panel inside a shown main window, while its worker does real file work on
// another thread. The fixture replaces the shell, registry, notifications, sleep inhibitor and log
// opener, all shared by the whole program, with recorders or stubs, and takes them out after each
// test. Tests of whole jobs start the worker, wait for a state with a time limit, then compare the
// widgets, the records and the folders. Tests of texts, sheets and bars leave the worker unstarted
// and call the panel directly, so they alone decide when something changes. Where the moment
// within a file matters, a replacement for the file operations blocks the worker or makes a call
// fail.
constexpr quint64 MiB = 1024 * 1024;

// Opens the pause and cancel state and the byte counters of the base class to the tests, which
// read the first and set the second by hand.
class TestCopyPanel : public CopyProgPanel {
public:
    using CopyProgPanel::CopyProgPanel;
    using ActionPanel::condition;
    using ActionPanel::counters;
};

// Keeps the refreshed folders in the order of the calls and counts the requests for another
// animation. Nothing is really refreshed.
class RecordingShell : public JobShell {
public:
    void updateTabViewPath(const QString& folder) override { refreshed << folder; }
    void refreshTreeFolder(const QString& folder) override { treeRefreshed << folder; }
    void changeFileJobAniImage() override { ++animationChanges; }
    QStringList refreshed, treeRefreshed;
    int animationChanges = 0;
};

// Holds the panels registered at the moment, so an empty list after a job shows that the panel
// took itself out again.
class RecordingRegistry : public JobPanelRegistry {
public:
    void addFileJobPanel(ActionPanel* panel) override { panels.append(panel); }
    void removeFileJobPanel(ActionPanel* panel) override { panels.removeAll(panel); }
    QList<ActionPanel*> panels;
};

// Holds the worker in the second chunk of a file (copied by the kernel or
// written from the buffer), once, until the test lets it go on.
class GatedWrites : public platform::FileOps {
public:
    // Installs itself for as long as it lives, so it must outlast the worker that calls it, and
    // two of them cannot be active together.
    GatedWrites() { platform::setFileOps(this); }
    ~GatedWrites() override { platform::setFileOps(nullptr); }
    // Both ways of copying pass through hold, because the system decides whether the kernel can
    // copy a range or the buffer has to be written.
    int copyRange(int sourceFd, int targetFd, qint64 length, qint64& copied) override
    {
        hold();
        return FileOps::copyRange(sourceFd, targetFd, length, copied);
    }
    int write(int fd, const char* buffer, qint64 length) override
    {
        hold();
        return FileOps::write(fd, buffer, length);
    }
    // Written on the worker's thread and read on the test's, hence atomic, as is the flag below.
    std::atomic<int> chunks{0};
    std::atomic<bool> holding{false};
    // Starts with nothing to acquire, so the worker blocks until the test releases it once.
    QSemaphore gate;

private:
    // Called before the chunk is passed on: while the worker is held, the first chunk is written
    // and the second is not. The count equals 2 only once, so later chunks pass freely.
    void hold()
    {
        if (++chunks == 2) {
            // Set before blocking, since the test waits for this flag before it acts.
            holding = true;
            gate.acquire();
        }
    }
};

// The seed is fixed, so every run copies the same bytes, and varied content shows up a chunk that
// is lost or misplaced.
QByteArray randomBytes(qsizetype size)
{
    // Left unfilled because the loop below writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

class CopyProgPanelTest : public ::testing::Test {
protected:
    // All replacements are in place before a test makes its first panel.
    void SetUp() override
    {
        setJobPanelRegistry(&registry);
        setJobShell(&shell);
        setJobNotificationSinkForTesting([this](const JobNotification& n) { notifications.append(n); });
        // The first function hands out the token 7 and the second accepts any token, so a job
        // never asks the system to stay awake.
        setSleepInhibitorForTesting({[] { return std::optional<quint32>(7); }, [](quint32) { return true; }});
        // Reports success without opening anything; the test of failed items puts in a recorder of
        // its own.
        setFailureLogOpenerForTesting([](const QString&) { return true; });
        mainWindow.resize(800, 600);
        mainWindow.show();
    }
    void TearDown() override
    {
        // Panels go first, while the registry and shell they may still call are set. A panel
        // already destroyed leaves a null pointer here, and deleting that does nothing.
        for (const QPointer<TestCopyPanel>& panel : panels)
            delete panel.data();
        // One test shrinks the buffer for the whole program, so the size is set back for the tests
        // after it.
        setCopyBufferBytes(4 * MiB);
        setCopySpeedClockForTesting({});
        setJobPanelRegistry(nullptr);
        setJobShell(nullptr);
        setJobNotificationSinkForTesting({});
        setSleepInhibitorForTesting({});
        setFailureLogOpenerForTesting({});
    }

    // Shown as the shell shows it and kept after closing, to be looked at.
    TestCopyPanel* makePanel(bool isMoving, const ActionPtr& job)
    {
        auto* panel = new TestCopyPanel(isMoving, &mainWindow);
        panels.append(panel);
        // Without this a finished panel would be deleted as it closes, and the tests could not
        // read its texts afterwards.
        panel->setAttribute(Qt::WA_DeleteOnClose, false);
        panel->showAttached();
        panel->setAction(job);
        return panel;
    }
    // Tests that need no worker stop at makePanel and leave out doWork.
    TestCopyPanel* start(bool isMoving, const ActionPtr& job)
    {
        TestCopyPanel* panel = makePanel(isMoving, job);
        panel->doWork();
        return panel;
    }
    static bool closedByItself(TestCopyPanel* panel)
    {
        // Both conditions are needed: the worker ends on its own thread, and the panel closes
        // later on the main one.
        return waitFor([panel] { return panel->isWorkerFinished() && !panel->isVisible(); });
    }

    // Parent of the panels, declared first and so destroyed last; TearDown has deleted the panels
    // by then.
    QWidget mainWindow;
    RecordingRegistry registry;
    RecordingShell shell;
    QList<JobNotification> notifications;
    QList<QPointer<TestCopyPanel>> panels;
};

TEST_F(CopyProgPanelTest, CopyAndMoveRunToTheirEndAndTheTreesMatch)
{
    for (const bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "move" : "copy");
        // Both rounds share one fixture, so the records of the copy are emptied before the move.
        notifications.clear();
        shell.refreshed.clear();
        TempTree tree;
        tree.file("src/docs/a.txt", "alpha");
        tree.file("src/docs/sub/b.bin", randomBytes(300 * 1024));
        tree.file("src/top.txt", "top");
        tree.symlink("src/link", "top.txt");
        tree.folder("src/empty");
        tree.folder("dst");
        const QString source = tree.path("src");
        const QString target = tree.path("dst");
        // Taken before the job starts, because a move empties the source and leaves nothing to
        // compare with.
        const auto before = TempTree::snapshot(source);

        TestCopyPanel* panel = start(moving, makeJob(source, target, {"docs", "top.txt", "link", "empty"}));
        EXPECT_EQ(panel->sourceLine()->text(), source);
        EXPECT_EQ(panel->targetLine()->text(), target);
        ASSERT_TRUE(closedByItself(panel));

        EXPECT_EQ(TempTree::snapshot(target), before);
        // A moved source must be empty, folders and the link included; a copied one must be as it
        // was.
        EXPECT_EQ(TempTree::snapshot(source), moving ? decltype(before)() : before);
        EXPECT_TRUE(panel->windowTitle().startsWith(moving ? "Moving..." : "Copying..."))
            << panel->windowTitle().toStdString();
        ASSERT_EQ(notifications.size(), 1);
        EXPECT_EQ(notifications[0].title.toStdString(), "Copying/Moving Jobs Completed !!");
        EXPECT_EQ(notifications[0].subtitle, target);
        EXPECT_TRUE(notifications[0].text.endsWith("Failed: 0")) << notifications[0].text.toStdString();
        // The refresh can arrive after the panel has closed, so it is waited for.
        EXPECT_TRUE(waitFor([&] { return shell.refreshed.contains(target); }));
        // A copy does not change its source folder, so only a move refreshes it.
        EXPECT_EQ(shell.refreshed.contains(source), moving);
        EXPECT_TRUE(registry.panels.isEmpty());
    }
}

TEST_F(CopyProgPanelTest, PauseHoldsAFileHalfCopiedThenResumeOrCancel)
{
    // The file of 1 MiB takes sixteen buffers of 64 KiB, which leaves plenty to copy after the
    // second chunk, where the worker is held.
    setCopyBufferBytes(64 * 1024);
    const QByteArray big = randomBytes(qsizetype(MiB));
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "resume");
        notifications.clear();
        TempTree tree;
        tree.file("src/big.bin", big);
        tree.folder("dst");
        GatedWrites writes;

        TestCopyPanel* panel = start(false, makeJob(tree.path("src"), tree.path("dst"), {"big.bin"}));
        ASSERT_TRUE(waitFor([&] { return writes.holding.load(); }));
        // Clicked while the worker is blocked, so the pause is surely set before the next chunk.
        // Released first, the worker could finish the file before the click.
        QTest::mouseClick(panel->pauseButtonWidget(), Qt::LeftButton);
        ASSERT_TRUE(panel->isPaused());
        writes.gate.release();
        // The worker stops at its next chunk, part of the file written.
        ASSERT_TRUE(waitFor([&] { return panel->condition.isWorkerWaiting(); }));
        EXPECT_TRUE(waitFor([&] { return panel->progFileBar()->doubleValue() > 0.0; }));
        EXPECT_LT(panel->progFileBar()->doubleValue(), 500.0);
        // The chunk that was held is still written after the release; the worker then stops before
        // a third one.
        EXPECT_EQ(writes.chunks.load(), 2);
        // What is written so far has no name yet, not the file's own.
        EXPECT_TRUE(QDir(tree.path("dst")).entryList(QDir::Files | QDir::Hidden).isEmpty());

        if (cancel) {
            // A paused job cancels at once, without the question.
            MessageBoxAnswerer boxes(MessageBoxAnswerer::Answer::ClickFirstButton);
            QTest::mouseClick(panel->cancelButtonWidget(), Qt::LeftButton);
            ASSERT_TRUE(closedByItself(panel));
            EXPECT_EQ(boxes.count(), 0);
            // Neither the file nor its partial copy is left.
            EXPECT_TRUE(TempTree::snapshot(tree.path("dst")).isEmpty());
            EXPECT_TRUE(notifications.isEmpty());
        } else {
            // The same button resumes the job, and the complete file must equal the source byte
            // for byte.
            QTest::mouseClick(panel->pauseButtonWidget(), Qt::LeftButton);
            ASSERT_TRUE(closedByItself(panel));
            EXPECT_EQ(contentsOf(tree.path("dst/big.bin")), big);
            EXPECT_EQ(notifications.size(), 1);
        }
    }
}

// One button of the sheet with its outcome: how many questions are asked, the option the job ends
// with, and the files in the target folder. The button is a pointer to a member because the table
// is written before any sheet exists.
struct ConflictCase {
    const char* name;
    QPushButton* ConflictPanelDelegate::*button;
    int sheets;
    qint64 optionAfter;
    QMap<QString, QByteArray> target;
};

TEST_F(CopyProgPanelTest, ConflictSheetAnswersForOneItemOrForAll)
{
    const QMap<QString, QByteArray> untouched{{"a.txt", "old-a"}, {"b.txt", "newer-b"}};
    // Skip and Overwrite settle one item, so b.txt raises a second sheet. Overwrite Old and Keep
    // Both also set the job's option, so they ask once. Keep Both renames the file already there:
    // "old-a" moves to a-1.txt and the new file takes the name a.txt.
    const ConflictCase cases[] = {
        {"Skip", &ConflictPanelDelegate::skipButton, 2, ConflictOptionAskConfirm, untouched},
        {"Overwrite", &ConflictPanelDelegate::overwriteButton, 2, ConflictOptionAskConfirm,
         {{"a.txt", "new-a"}, {"b.txt", "newer-b"}}},
        // Only a target older than its source is replaced.
        {"Overwrite Old", &ConflictPanelDelegate::overwriteOldButton, 1, ConflictOptionOverwriteOldAll,
         {{"a.txt", "new-a"}, {"b.txt", "newer-b"}}},
        {"Keep Both", &ConflictPanelDelegate::keepBothButton, 1, ConflictOptionKeepBothAll,
         {{"a.txt", "new-a"}, {"a-1.txt", "old-a"}, {"b.txt", "new-b"}, {"b-1.txt", "newer-b"}}},
        {"Skip All", &ConflictPanelDelegate::skipAllButton, 1, ConflictOptionSkipAll, untouched},
        {"Overwrite All", &ConflictPanelDelegate::overwriteAllButton, 1, ConflictOptionOverwriteAll,
         {{"a.txt", "new-a"}, {"b.txt", "new-b"}}},
        {"Cancel", &ConflictPanelDelegate::cancelButton, 1, ConflictOptionAskConfirm, untouched},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        tree.file("src/a.txt", "new-a");
        tree.file("src/b.txt", "new-b");
        // One target is dated far before its source and the other a day ahead, so Overwrite Old
        // must replace a.txt and leave b.txt.
        TempTree::setTime(tree.file("dst/a.txt", "old-a"), QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
        TempTree::setTime(tree.file("dst/b.txt", "newer-b"), QDateTime::currentDateTime().addDays(1));
        const ActionPtr job = makeJob(tree.path("src"), tree.path("dst"), {"a.txt", "b.txt"});

        TestCopyPanel* panel = start(false, job);
        ConflictPanelDelegate* sheet = panel->conflictSheet();
        QStringList messages;
        // The wait ends when a sheet appears or the worker is done, and the second check tells
        // which. A wait that runs out of time also leaves the loop, and the check after it then
        // fails.
        while (waitFor([&] { return sheet->isVisible() || panel->isWorkerFinished(); }) && sheet->isVisible()) {
            messages << sheet->txtMsg->text();
            EXPECT_TRUE(panel->isPaused());
            // It holds the panel only: no window of the program is modal.
            EXPECT_EQ(sheet->windowModality(), Qt::NonModal);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_EQ(sheet->parentWidget(), panel);
            // The case's button first; any later clash is skipped.
            QPushButton* button = messages.size() == 1 ? sheet->*c.button : sheet->skipButton;
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_FALSE(sheet->isVisible());
        }
        ASSERT_TRUE(closedByItself(panel));

        // Ends the test when the count is wrong, because the messages are read by index below.
        ASSERT_EQ(messages.size(), c.sheets);
        EXPECT_EQ(messages[0].toStdString(), "'a.txt' already Exists !!");
        if (c.sheets == 2) {
            EXPECT_EQ(messages[1].toStdString(), "'b.txt' already Exists !!");
        }
        // Answers for one item, and Cancel, leave the job asking; the others must have stored
        // their option in it.
        EXPECT_EQ(job->optionConflict.load(), c.optionAfter);
        EXPECT_EQ(TempTree::snapshot(tree.path("dst")), c.target);
    }
}

TEST(ConflictSheetKeysTest, ArrowsMoveReturnThroughTwoRowsAndCancel)
{
    using D = ConflictPanelDelegate;
    // In these four tables the index is the position the key is pressed at and the value is where
    // it leads. Left and Right run in a ring: from Skip, Left goes to Cancel, and from Cancel,
    // Right goes back to Skip.
    const int left[] = {D::Cancel, D::Skip, D::Overwrite, D::OverwriteOld, D::SkipAll, D::OverwriteAll, D::KeepBoth};
    const int right[] = {D::Overwrite, D::OverwriteOld, D::SkipAll, D::OverwriteAll, D::KeepBoth, D::Cancel, D::Skip};
    // From the upper row Down goes to the button below, from the lower row to Cancel, and on
    // Cancel it stays.
    const int down[] = {D::SkipAll, D::OverwriteAll, D::KeepBoth, D::Cancel, D::Cancel, D::Cancel, D::Cancel};
    // Up from any button of the upper row leads to Skip, not to the button itself; from Cancel it
    // leads to Overwrite All.
    const int up[] = {D::Skip, D::Skip, D::Skip, D::Skip, D::Overwrite, D::OverwriteOld, D::OverwriteAll};
    for (int i = 0; i < D::PositionCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(D::nextPosition(i, Qt::Key_Left), left[i]);
        EXPECT_EQ(D::nextPosition(i, Qt::Key_Right), right[i]);
        EXPECT_EQ(D::nextPosition(i, Qt::Key_Down), down[i]);
        EXPECT_EQ(D::nextPosition(i, Qt::Key_Up), up[i]);
    }
    // A key that is no arrow has no next position and gives -1.
    EXPECT_EQ(D::nextPosition(0, Qt::Key_Tab), -1);

    // The same through real keys on a shown sheet.
    QWidget owner;
    owner.show();
    ConflictPanelDelegate sheet(&owner);
    sheet.open();
    ASSERT_TRUE(waitFor([&] { return sheet.isVisible(); }));
    EXPECT_EQ(sheet.returnButton(), sheet.skipButton);
    // Each step starts where the one before it ended. Down from Overwrite Old reaches Keep Both,
    // Down again reaches Cancel, and Up from there ends on Overwrite All.
    const struct {
        Qt::Key key;
        QPushButton* expected;
    } steps[] = {
        {Qt::Key_Left, sheet.cancelButton},        {Qt::Key_Right, sheet.skipButton},
        {Qt::Key_Right, sheet.overwriteButton},    {Qt::Key_Right, sheet.overwriteOldButton},
        {Qt::Key_Down, sheet.keepBothButton},      {Qt::Key_Down, sheet.cancelButton},
        {Qt::Key_Up, sheet.overwriteAllButton},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.expected->text().toStdString());
        // Before any button has the focus, the key goes to the sheet itself.
        QWidget* focused = sheet.focusWidget() ? sheet.focusWidget() : &sheet;
        QTest::keyClick(focused, step.key);
        // The sheet's own record, the keyboard focus and the default mark must all name the same
        // button, or Return could press another one than the user sees marked.
        EXPECT_EQ(sheet.returnButton(), step.expected);
        EXPECT_EQ(sheet.focusWidget(), step.expected);
        for (QPushButton* button : sheet.buttons())
            EXPECT_EQ(button->isDefault(), button == step.expected) << button->text().toStdString();
    }
    // The last step left Overwrite All marked, so Return must click it exactly once.
    QSignalSpy pressed(sheet.overwriteAllButton, &QPushButton::clicked);
    QTest::keyClick(sheet.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(pressed.count(), 1);
    // Escape does not take the question away from a waiting worker.
    QTest::keyClick(sheet.focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(CopyProgPanelTest, OptionSheetPausesAndAppliesOnlyThroughItsApplyButton)
{
    // Each row gives one way to close the sheet, whether the job was paused before, and the option
    // the job must then hold.
    struct Case {
        const char* name;
        bool pausedBefore;
        std::function<void(TestCopyPanel&)> end;
        qint64 optionAfter;
    };
    // Only ending with 1 applies the choice. The panel's Cancel, pressed while the sheet is open,
    // closes the sheet and leaves the job alive.
    const Case cases[] = {
        {"apply", false, [](TestCopyPanel& p) { p.endOptionSheet(1); }, ConflictOptionOverwriteOldAll},
        {"its cancel button", false, [](TestCopyPanel& p) { p.endOptionSheet(0); }, ConflictOptionSkipAll},
        {"the panel's Cancel", false, [](TestCopyPanel& p) { p.cmdCancel(); }, ConflictOptionSkipAll},
        {"Escape", false, [](TestCopyPanel& p) { QTest::keyClick(p.optionPopup(), Qt::Key_Escape); },
         ConflictOptionSkipAll},
        {"a job paused before", true, [](TestCopyPanel& p) { p.endOptionSheet(1); }, ConflictOptionOverwriteOldAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty job whose worker is never started: pausing and resuming can be checked without
        // any copying going on.
        const ActionPtr job = std::make_shared<Action>();
        job->optionConflict = ConflictOptionSkipAll;
        TestCopyPanel* panel = makePanel(false, job);
        if (c.pausedBefore)
            panel->cmdPause();

        // Present to catch a question about cancelling, which would otherwise wait for an answer;
        // none of these endings may ask one.
        MessageBoxAnswerer boxes(MessageBoxAnswerer::Answer::ClickFirstButton);
        QTest::mouseClick(panel->optionButton(), Qt::LeftButton);
        ASSERT_TRUE(panel->optionSheet()->isVisible());
        EXPECT_TRUE(panel->isPaused());
        EXPECT_EQ(panel->optionPopup()->currentText().toStdString(), "Skip All");
        // Choosing alone changes nothing.
        panel->optionPopup()->setCurrentIndex(ConflictOptionOverwriteOldAll);
        EXPECT_EQ(job->optionConflict.load(), ConflictOptionSkipAll);

        c.end(*panel);
        EXPECT_FALSE(panel->optionSheet()->isVisible());
        EXPECT_EQ(job->optionConflict.load(), c.optionAfter);
        // Closing the sheet resumes the job in every row, even where it was paused before the
        // sheet opened.
        EXPECT_FALSE(panel->isPaused());
        EXPECT_FALSE(panel->condition.isCancelled());
        EXPECT_EQ(boxes.count(), 0);
    }
}

TEST_F(CopyProgPanelTest, SpeedAndTimeLeftChangeAtMostOnceASecondAcrossPanels)
{
    double now = 1010.0;
    // The clock reads the local variable by reference, so assigning to it moves the time for every
    // panel.
    setCopySpeedClockForTesting([&] { return now; });
    // Makes a panel that began at second 1000 with a given total. No worker runs, so the copied
    // bytes are whatever the test sets.
    const auto prepared = [&](bool moving, quint64 total) {
        TestCopyPanel* panel = makePanel(moving, std::make_shared<Action>());
        panel->counters.totalSize = total;
        panel->counters.timeCheck = 1000.0;
        panel->prepareCopy();
        return panel;
    };

    TestCopyPanel* first = prepared(false, 200 * MiB);
    first->counters.totalSize2 = 50 * MiB;
    first->updateTotal();
    // 50 MiB in the 10 seconds from 1000 to 1010 make 5 MB a second, and the 150 MB left take 30
    // seconds at that speed.
    EXPECT_EQ(first->windowTitle().toStdString(), "Copying... (5MB/sec)");
    EXPECT_EQ(first->progressLine()->text().toStdString(), "150MB of 200MB (about 30sec)");
    EXPECT_EQ(first->progTotalBar()->doubleValue(), double(50 * MiB));
    EXPECT_EQ(first->percentOfJob(), 25.0);

    // Within the second the bar moves, the texts stay.
    now = 1010.6;
    first->counters.totalSize2 = 60 * MiB;
    // Only 0.6 seconds have passed since the texts were written, so they stay, while both bars
    // take their new values.
    first->updateFile(250);
    EXPECT_EQ(first->progFileBar()->doubleValue(), 250.0);
    EXPECT_EQ(first->progTotalBar()->doubleValue(), double(60 * MiB));
    EXPECT_EQ(first->windowTitle().toStdString(), "Copying... (5MB/sec)");

    // The clock is shared: another panel waits for the same second.
    TestCopyPanel* second = prepared(true, 100 * MiB);
    second->counters.totalSize2 = 10 * MiB;
    now = 1010.9;
    second->updateTotal();
    // This panel has shown no speed yet, but the first one wrote its texts 0.9 seconds ago, and
    // that holds this one back as well.
    EXPECT_EQ(second->windowTitle().toStdString(), "Moving...");
    now = 1011.0;
    second->updateTotal();
    // 10 MiB in 11 seconds are about 953,250 bytes a second, or 931 KB. The 90 MiB left need about
    // 99 seconds at that speed, shown as 1min 39sec.
    EXPECT_EQ(second->windowTitle().toStdString(), "Moving... (931KB/sec)");
    EXPECT_EQ(second->progressLine()->text().toStdString(), "90MB of 100MB (about 1min 39sec)");

    // The bar never moves back, nor past what was counted.
    now = 1013.0;
    // 40 MiB is less than the 60 MiB already shown and 300 MiB is more than the total of 200 MiB;
    // the bar must ignore both.
    for (const quint64 done : {40 * MiB, 300 * MiB}) {
        first->counters.totalSize2 = done;
        first->updateTotal();
        EXPECT_EQ(first->progTotalBar()->doubleValue(), double(60 * MiB));
    }

    // Nothing copied yet: no time estimate.
    now = 1015.0;
    TestCopyPanel* third = prepared(false, 200 * MiB);
    third->updateTotal();
    // With a speed of 0 there is nothing to divide the rest by, so the line ends after the sizes.
    EXPECT_EQ(third->windowTitle().toStdString(), "Copying... (0B/sec)");
    EXPECT_EQ(third->progressLine()->text().toStdString(), "200MB of 200MB");
}

// A worker's progress that arrives faster than the main thread shows it
// folds into one showing of the newest title and file value; progress that
// comes after is shown in its turn.
TEST_F(CopyProgPanelTest, ProgressPostedFasterThanShownFoldsIntoTheNewest)
{
    TestCopyPanel* panel = makePanel(false, std::make_shared<Action>());
    panel->counters.totalSize = 1000;
    panel->prepareCopy();
    int shown = 0;
    // Counts the queued calls that reach the panel, which Qt delivers as MetaCall events.
    // Returning false lets each one through to do its work.
    struct CountCalls : QObject {
        int& calls;
        explicit CountCalls(int& c) : calls(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            calls += event->type() == QEvent::MetaCall;
            return false;
        }
    } counter(shown);
    panel->installEventFilter(&counter);

    // Posts 1,200 updates, four for each of 300 files, from a thread that stands in for the
    // worker.
    std::thread worker([panel] {
        for (int file = 0; file < 300; ++file) {
            panel->counters.totalSize2 = quint64(file);
            panel->postTitle(QStringLiteral("/src/file-%1").arg(file));
            panel->postFile(0);
            panel->postFile(500);
            panel->postTotal();
        }
    });
    // The main thread waits here without handling events, so every update is posted before the
    // first can be shown.
    worker.join();
    // Runs the event loop, in which the one queued call is delivered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->sourceLine()->text() == QStringLiteral("/src/file-299"); }));
    EXPECT_EQ(shown, 1);
    // The newest value wins: each file posted 0 and then 500, and the last total was 299.
    EXPECT_EQ(panel->progFileBar()->doubleValue(), 500.0);
    EXPECT_EQ(panel->progTotalBar()->doubleValue(), 299.0);

    // Posted after the first showing is over: it must queue a new call, or later progress would
    // never appear.
    panel->postTitle(QStringLiteral("/src/later"));
    panel->postFile(120);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->sourceLine()->text() == QStringLiteral("/src/later"); }));
    EXPECT_EQ(panel->progFileBar()->doubleValue(), 120.0);
    // The filter is a local object, while the panel lives on until TearDown.
    panel->removeEventFilter(&counter);
}

TEST_F(CopyProgPanelTest, ClickOnTheAnimationAsksTheShellForTheNextSet)
{
    TestCopyPanel* panel = makePanel(false, std::make_shared<Action>());
    // A click on the picture only passes the request to the shell, which is counted here.
    QTest::mouseClick(panel->animationButton(), Qt::LeftButton);
    EXPECT_EQ(shell.animationChanges, 1);

    // Every control a user operates, sheets included, has a name.
    QList<QWidget*> controls;
    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>())
        controls << button;
    for (QComboBox* combo : panel->findChildren<QComboBox*>())
        controls << combo;
    for (ActionProgress* bar : panel->findChildren<ActionProgress*>())
        controls << bar;
    // Without a lower bound, a search that found nothing would let the loop below pass unchecked.
    EXPECT_GE(controls.size(), 14);
    for (QWidget* control : controls)
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
}

// Refuses to open the sources of the chosen names, as an unreadable file does.
class UnreadableSources : public platform::FileOps {
public:
    // Keeps the name before it installs itself, so the first call already finds it set. Like the
    // other replacement, it must outlive the worker.
    explicit UnreadableSources(QByteArray name) : name_(std::move(name)) { platform::setFileOps(this); }
    ~UnreadableSources() override { platform::setFileOps(nullptr); }
    int openSourceAt(const platform::Folder& parent, const QByteArray& name, int& fd, platform::FileInfo& info) override
    {
        // Compares the bare name, not the folder, so a file of that name fails wherever it lies;
        // other files are opened for real.
        return name == name_ ? EACCES : FileOps::openSourceAt(parent, name, fd, info);
    }

private:
    QByteArray name_;
};

TEST_F(CopyProgPanelTest, FailedItemsAreOfferedInTheLogAtTheEnd)
{
    QStringList opened;
    // Replaces the fixture's silent opener with one that notes the path, so the log itself can be
    // read below.
    setFailureLogOpenerForTesting([&](const QString& path) {
        opened << path;
        return true;
    });
    TempTree tree;
    tree.file("src/good.txt", "good");
    tree.file("src/bad.txt", "bad");
    tree.folder("dst");
    UnreadableSources unreadable("bad.txt");
    // Clicking the first button of the closing question accepts the offer to open the log.
    MessageBoxAnswerer boxes(MessageBoxAnswerer::Answer::ClickFirstButton);
    // The readable file comes first and the refused one second; the failure must neither undo the
    // first nor stop the job from ending normally.
    TestCopyPanel* panel = start(false, makeJob(tree.path("src"), tree.path("dst"), {"good.txt", "bad.txt"}));
    ASSERT_TRUE(closedByItself(panel));

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.titles[0].toStdString(), "'bad.txt' with 1 item(s) have Failed.");
    ASSERT_EQ(opened.size(), 1);
    // The log has a heading, an empty line and then one source path per line. Paths are compared
    // as bytes in the file system's encoding, since the file is read as bytes.
    EXPECT_EQ(contentsOf(opened[0]),
              "*** These items are Failed to Copy/Move ***\n\n" + QFile::encodeName(tree.path("src/bad.txt")) + "\n");
    EXPECT_EQ(contentsOf(tree.path("dst/good.txt")), "good");
    // A failed item must leave nothing under its name, not even a link that points nowhere.
    EXPECT_FALSE(lexists(tree.path("dst/bad.txt")));
    ASSERT_EQ(notifications.size(), 1);
    // A job with failures still counts as completed and sends its one notification, with the
    // number of failed items at the end.
    EXPECT_TRUE(notifications[0].text.endsWith("Failed: 1"));
}

TEST_F(CopyProgPanelTest, MoveIntoItsOwnFolderIsRefusedWithABox)
{
    TempTree tree;
    tree.file("src/a.txt", "a");
    const QString source = tree.path("src");
    MessageBoxAnswerer boxes(MessageBoxAnswerer::Answer::PressReturn);
    // Source and target are the same folder. The worker still ends and the panel still closes, but
    // only after the error box has been answered.
    TestCopyPanel* panel = start(true, makeJob(source, source, {"a.txt"}, ConflictOptionAskConfirm, {}, ActionTypeMove));
    ASSERT_TRUE(closedByItself(panel));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.titles[0].toStdString(), "ERROR");
    EXPECT_EQ(boxes.messages[0].toStdString(), "Cannot Copy/Move to Same Directory");
    // The refusal comes before any file is touched, so the file keeps its content and no notice of
    // completion is sent.
    EXPECT_EQ(contentsOf(source + "/a.txt"), "a");
    EXPECT_TRUE(notifications.isEmpty());
}

} // namespace
