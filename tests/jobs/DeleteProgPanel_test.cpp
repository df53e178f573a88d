// The delete/trash panel with its real worker over temporary folders: the
// delete-instead question, the failure log, the count shown at the end, the
// notification, and a cancel between entries.
#include "jobs/ActionProgress.h"
#include "jobs/DeleteProgPanel.h"
#include "jobs/FailureLog.h"
#include "jobs/JobPanelRegistry.h"
#include "jobs/JobShell.h"
#include "CopyTestSupport.h"
#include "support/MessageBoxAnswerer.h"
#include "platform/FileOps.h"
#include "platform/TrashMove.h"
#include "support/TempTree.h"
#include "util/SystemHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Keeps the folders the panel asks to have refreshed, in order and with repeats, so a test can
// also tell that there was just one refresh.
class RecordingShell : public JobShell {
public:
    void updateTabViewPath(const QString& folder) override { refreshed << folder; }
    QStringList refreshed;
};

// Holds the panels now registered without owning them. An empty list at the end of a test means
// that the panel took itself out again.
class RecordingRegistry : public JobPanelRegistry {
public:
    void addFileJobPanel(ActionPanel* panel) override { panels.append(panel); }
    void removeFileJobPanel(ActionPanel* panel) override { panels.removeAll(panel); }
    QList<ActionPanel*> panels;
};

// Answers the message boxes in turn: true presses the first button (Yes).
class ScriptedBoxes : public QObject {
public:
    // Polls for a modal box every 5 ms. This works while a box blocks its caller, because the
    // box's own event loop goes on serving timers.
    explicit ScriptedBoxes(QList<bool> answers) : answers_(std::move(answers))
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
            // A box can still be up at the next tick after its click, and `seen_` keeps it from
            // using up a second answer. The entries are QPointers, which turn null when a box is
            // destroyed, so a later box at the same address counts as new.
            if (!box || !box->isVisible() || seen_.contains(box))
                return;
            seen_.append(box);
            // The texts are copied before the click, as the box may be gone after it.
            titles << box->windowTitle();
            messages << box->message->text();
            // Once the answers run out, each further box gets No.
            const bool yes = answers_.isEmpty() ? false : answers_.takeFirst();
            (yes ? box->buttonOK : box->buttonCancel)->click();
        });
        timer_.start();
    }
    QStringList titles, messages;

private:
    QList<bool> answers_;
    QList<QPointer<MessageBox>> seen_;
    QTimer timer_;
};

// Holds the worker in its first removal of a file until the test lets it go on.
class GatedRemoval : public platform::FileOps {
public:
    GatedRemoval() { platform::setFileOps(this); }
    ~GatedRemoval() override { platform::setFileOps(nullptr); }
    int removeAt(const platform::Folder& parent, const QByteArray& name, platform::RemoveKind kind) override
    {
        // The kind is tested first, so removing a folder does not use up the gate. exchange()
        // returns the old value, which is false for the first file only; later files pass straight
        // through.
        if (kind == platform::RemoveKind::File && !passed.exchange(true)) {
            // Set before blocking, so the test knows that the worker has reached the removal and
            // has not yet made it. A release that comes before acquire() is not lost, since the
            // semaphore counts it.
            holding = true;
            gate.acquire();
        }
        return FileOps::removeAt(parent, name, kind);
    }
    std::atomic<bool> passed{false};
    std::atomic<bool> holding{false};
    QSemaphore gate;
};

// Runs the real panel and worker while the registry, shell, notifications, sleep inhibitor and log
// opener are replaced by recorders or simple callbacks. All of these are process-wide, so
// TearDown() clears each one for the next test.
class DeleteProgPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setJobPanelRegistry(&registry);
        setJobShell(&shell);
        setJobNotificationSinkForTesting([this](const JobNotification& n) { notifications.append(n); });
        setSleepInhibitorForTesting({[] { return std::optional<quint32>(7); }, [](quint32) { return true; }});
        // Notes the path and reports success without opening a viewer; the tests read the log file
        // themselves.
        setFailureLogOpenerForTesting([this](const QString& path) {
            openedLogs << path;
            return true;
        });
        mainWindow.resize(800, 600);
        mainWindow.show();
    }
    void TearDown() override
    {
        // The panel goes first, while the registry and shell it was given are still set. If no
        // panel was started, or it is gone already, the pointer is null and delete does nothing.
        delete panel.data();
        // Cleared here and not in the test that sets it, so that it is also reset when an ASSERT
        // leaves that test early.
        platform::setTrashMoverForTesting({});
        setJobPanelRegistry(nullptr);
        setJobShell(nullptr);
        setJobNotificationSinkForTesting({});
        setSleepInhibitorForTesting({});
        setFailureLogOpenerForTesting({});
    }

    // Started as the shell starts it; kept after closing to be looked at.
    void start(bool isTrash, const QString& folder, const QStringList& names)
    {
        panel = new DeleteProgPanel(isTrash, &mainWindow);
        // Without this the closed panel would delete itself, and its bar and labels could not be
        // read. TearDown() deletes it instead.
        panel->setAttribute(Qt::WA_DeleteOnClose, false);
        panel->showAttached();
        // The items are read from disk here, so a test creates its files before calling start().
        panel->setAction(makeJob(folder, QString(), names, ConflictOptionAskConfirm, {},
                                 isTrash ? ActionTypeTrash : ActionTypeDelete));
        panel->doWork();
    }
    bool closedByItself()
    {
        // Both conditions are needed: a finished worker may still have a visible panel that has
        // yet to deal with the result.
        return waitFor([this] { return panel->isWorkerFinished() && !panel->isVisible(); });
    }
    ActionProgress* bar() const { return panel->findChild<ActionProgress*>(); }
    QLabel* progressLine() const
    {
        // Found by its accessible name, since the panel has several labels and the text of this
        // one changes during the job.
        for (QLabel* label : panel->findChildren<QLabel*>())
            if (label->accessibleName() == "Progress information")
                return label;
        return nullptr;
    }

    QWidget mainWindow;
    RecordingRegistry registry;
    RecordingShell shell;
    QList<JobNotification> notifications;
    QStringList openedLogs;
    QPointer<DeleteProgPanel> panel;
};

TEST_F(DeleteProgPanelTest, TrashJobAsksBeforeDeletingInsteadAndOffersTheLog)
{
    TempTree tree;
    tree.file("src/a.txt", "a");
    tree.file("src/b.txt", "b");
    tree.file("src/c.txt", "c");
    const QString source = tree.path("src");
    const QString bin = tree.folder("bin");
    // Refuses b.txt alone. The slash in the suffix keeps a name that merely ends in "b.txt" from
    // matching.
    platform::setTrashMoverForTesting(
        [bin](const QString& path) { return !path.endsWith("/b.txt") && QFile::rename(path, bin + "/" + QFileInfo(path).fileName()); });

    // No to deleting b.txt, Yes to seeing the log.
    ScriptedBoxes boxes({false, true});
    start(true, source, {"a.txt", "b.txt", "c.txt"});
    EXPECT_EQ(panel->windowTitle().toStdString(), "Moving to Trash...");
    EXPECT_EQ(panel->sourceLine()->text(), source);
    ASSERT_TRUE(closedByItself());

    // The first box comes in the middle of the job and the second after it, which fixes the order
    // of the answers. The count is asserted because the lines below index into the lists.
    ASSERT_EQ(boxes.titles.size(), 2);
    EXPECT_EQ(boxes.titles[0].toStdString(), "Fernhollow");
    EXPECT_EQ(boxes.messages[0].toStdString(),
              "This item cannot be moved to trash.\nDo you want to delete it instead ?\n\n"
              "(*) deleted item cannot be restored.");
    EXPECT_EQ(boxes.titles[1].toStdString(), "'b.txt' with 1 item(s) have Failed.");
    ASSERT_EQ(openedLogs.size(), 1);
    EXPECT_EQ(contentsOf(openedLogs[0]), "*** These items are Failed to Delete ***\n\n" + QFile::encodeName(source) + "/b.txt\n");

    EXPECT_EQ(contentsOf(source + "/b.txt"), "b");
    EXPECT_TRUE(lexists(bin + "/a.txt"));
    EXPECT_TRUE(lexists(bin + "/c.txt"));
    // The refused item counts as dealt with, so the bar still reaches 3 of 3 and nothing is left
    // over.
    EXPECT_EQ(bar()->doubleValue(), 3.0);
    EXPECT_EQ(progressLine()->text().toStdString(), "0 of 3 left");
    // Waited for, as the refresh may reach the shell after the panel has closed.
    EXPECT_TRUE(waitFor([&] { return shell.refreshed == QStringList{source}; }));
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_EQ(notifications[0].title.toStdString(), "Deleting Jobs Completed !!");
    EXPECT_EQ(notifications[0].subtitle, source);
    EXPECT_TRUE(notifications[0].text.endsWith("Failed: 1")) << notifications[0].text.toStdString();
    EXPECT_TRUE(registry.panels.isEmpty());
}

TEST_F(DeleteProgPanelTest, DeleteJobCountsEveryEntryAndEndsAtItsTotal)
{
    TempTree tree;
    for (int i = 0; i < 10; ++i)
        tree.file(QString("src/folder/%1.txt").arg(i), "0123456789");
    tree.file("src/file.txt", "abc");
    const QString source = tree.path("src");

    // No box is expected. If one did come up, this would answer and count it, where otherwise the
    // test would hang.
    MessageBoxAnswerer boxes(MessageBoxAnswerer::Answer::ClickSecondButton);
    start(false, source, {"folder", "file.txt"});
    EXPECT_EQ(panel->windowTitle().toStdString(), "Deleting...");
    ASSERT_TRUE(closedByItself());

    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(TempTree::snapshot(source).isEmpty());
    // Ten files in the folder, the folder itself and file.txt make 12. The same job in trash mode
    // would have two items.
    EXPECT_EQ(bar()->maxValue(), 12.0);
    EXPECT_EQ(bar()->doubleValue(), 12.0);
    EXPECT_EQ(progressLine()->text().toStdString(), "0 of 12 left");
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_TRUE(notifications[0].text.startsWith("12 items, ")) << notifications[0].text.toStdString();
    EXPECT_TRUE(notifications[0].text.endsWith("Failed: 0"));
}

TEST_F(DeleteProgPanelTest, CancelStopsBetweenEntriesAndKeepsTheRest)
{
    TempTree tree;
    for (int i = 0; i < 5; ++i)
        tree.file(QString("src/folder/%1.txt").arg(i), "x");
    const QString source = tree.path("src");
    // Installed before the job starts, so that the worker's first file removal already meets the
    // gate.
    GatedRemoval removal;

    start(false, source, {"folder"});
    // Only once the worker is held is it certain that exactly one removal is under way when the
    // cancel comes.
    ASSERT_TRUE(waitFor([&] { return removal.holding.load(); }));
    {
        MessageBoxAnswerer yes(MessageBoxAnswerer::Answer::ClickFirstButton);
        QTest::mouseClick(panel->cancelButtonWidget(), Qt::LeftButton);
        // The confirmation was shown and answered within the click, so the cancel is in place
        // before the gate opens. Releasing first would let the worker go on to further files.
        EXPECT_EQ(yes.count(), 1);
    }
    removal.gate.release();
    ASSERT_TRUE(closedByItself());

    // The entry in hand was removed; nothing after it.
    EXPECT_EQ(QDir(source + "/folder").entryList(QDir::Files).size(), 4);
    // Entries left behind by a cancel are not failures, so no log is offered.
    EXPECT_TRUE(openedLogs.isEmpty());
    EXPECT_TRUE(registry.panels.isEmpty());
}

} // namespace
