// The job panel protocol with a scripted worker on the panel's own thread:
// pause and resume, cancel with and without the question, the window that
// closes only after its worker, the keys, the parent window, the job list,
// the display-sleep hold and the completion notification.
#include "jobs/ActionPanel.h"
#include "jobs/ActionProgress.h"
#include "jobs/FailureLog.h"
#include "jobs/JobPanelRegistry.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TempTree.h"
#include "util/SystemHelpers.h"

#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A job of `items` steps. The worker takes one permit per item (polling the
// cancel flag meanwhile), may sit in a "chunk" that ignores the flag, then
// waits while paused, stops when cancelled and counts the item (10 bytes).
// It may also wait at its end until the test lets it finish.
class FakePanel : public ActionPanel {
public:
    explicit FakePanel(QWidget* mainWindow)
        : ActionPanel(mainWindow)
    {
    }
    // The worker runs this class's runJob() and uses its semaphores and flags. They are destroyed
    // before the base destructor runs, so the thread has to be stopped here.
    ~FakePanel() override { stopWorker(); }

    // Plain fields like this one are read by the worker without a lock, so they are set before
    // doWork() and left alone afterwards.
    quint64 items = 3;
    // Chosen to differ from `items`, so a notification that reported the finished items instead of
    // the count would be noticed.
    quint64 countedItems = 51;
    quint64 countedBytes = 5 * 1024 * 1024;
    bool refuse = false; // ends before its prepare call, as a refused copy does
    QStringList failures;
    // The atomics from here on are shared between the test on the main thread and the worker while
    // the job runs.
    std::atomic<bool> holdInChunk{false};
    std::atomic<bool> holdAtEnd{false};
    std::atomic<bool> callMainAtFirstItem{false};
    std::atomic<bool> callingMain{false};
    QSemaphore permits;
    // Serves both the chunk and the hold at the end. Neither wait looks at the cancel flag, so
    // only a release() lets the worker go on.
    QSemaphore chunkGate;
    std::atomic<bool> inChunk{false};
    std::atomic<int> done{0};

    using ActionPanel::condition;
    using ActionPanel::progTotal;
    using ActionPanel::waitWheel;

protected:
    void runJob() override
    {
        if (refuse)
            return;
        // What the count found: the items and everything below them.
        counters.totalCount = countedItems;
        counters.totalSize = countedBytes;
        // Waiting here makes sure the bar is prepared before the first item reports progress. Its
        // maximum matches the 10 bytes an item adds: 3 items give 30, reached with the last one.
        // startPanel() takes this call as the sign that the job is running.
        callOnMainThread([this] { beginDeterminateProgress(static_cast<double>(items * 10)); },
                         MainThreadCall::Wait);
        for (quint64 i = 0; i < items; ++i) {
            // Tries for 5 ms at a time, so a cancel is noticed soon even if no permit ever comes.
            // A permit that is there is taken before the flag is looked at.
            while (!permits.tryAcquire(1, 5))
                if (condition.isCancelled())
                    return;
            if (callMainAtFirstItem && i == 0) {
                // Raised just before the blocking call, so the test knows that the worker is about
                // to wait for the main thread.
                callingMain = true;
                callOnMainThread([] {}, MainThreadCall::Wait);
            }
            if (holdInChunk) {
                inChunk = true;
                // Stands for a step that cannot be interrupted: a cancel made meanwhile takes
                // effect only after the gate opens. inChunk tells the test when the worker has got
                // here.
                chunkGate.acquire();
                inChunk = false;
            }
            // The cancel check has to follow the pause. A paused job that is cancelled wakes up
            // here, and with the two swapped it would still count one more item.
            condition.waitWhilePaused();
            if (condition.isCancelled())
                return;
            counters.totalCount2 += 1;
            counters.totalSize2 += 10;
            // Raised after the counters, so a test that sees `done` at 2 can rely on both items
            // having been added.
            ++done;
            // The worker does not wait for the display, so the bar may lag behind `done`; tests
            // poll for it instead of reading it once.
            callOnMainThread([this] { progTotal->setDoubleValue(static_cast<double>(counters.totalSize2)); },
                             MainThreadCall::NoWait);
        }
        // Keeps a job whose items are all done from finishing, so its state can be looked at while
        // it still counts as running.
        if (holdAtEnd)
            chunkGate.acquire();
        // Reached only by a job that was neither refused nor cancelled, since both return earlier.
        // Because the call waits, the worker is still alive while the failure question is on
        // screen.
        listFailed = failures;
        if (!listFailed.isEmpty())
            callOnMainThread([this] { showFailed(); }, MainThreadCall::Wait);
    }
    std::optional<JobNotification> completionNotification() const override
    {
        // Only title and subtitle are given here; the notification's text is built from the
        // counters and the failures.
        return makeCompletionNotification("Copying/Moving Jobs Completed !!", "/target");
    }
    QString failureLogHeader() const override { return failureLogHeaderCopyMove(); }
};

// Keeps the registered panels in the order they came, so tests can compare the list directly and
// see when a panel has left it.
class RecordingRegistry : public JobPanelRegistry {
public:
    void addFileJobPanel(ActionPanel* panel) override { panels.append(panel); }
    void removeFileJobPanel(ActionPanel* panel) override { panels.removeAll(panel); }
    void updateFileJobIndicator() override { ++indicatorUpdates; }
    QList<ActionPanel*> panels;
    int indicatorUpdates = 0;
};

class ActionPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setJobPanelRegistry(&registry);
        setJobNotificationSinkForTesting([this](const JobNotification& n) { notifications.append(n); });
        // The first function hands out 7 as the token of a hold and the second accepts its
        // release; the system's own sleep setting is not involved.
        setSleepInhibitorForTesting({[] { return std::optional<quint32>(7); }, [](quint32) { return true; }});
        setFailureLogOpenerForTesting([](const QString&) { return true; });
        mainWindow.resize(800, 600);
        mainWindow.show();
    }
    void TearDown() override
    {
        // Panels still running go first, while the registry and the inhibitor they sign off from
        // are in place. A panel that deleted itself has left a null pointer, and deleting null
        // does nothing.
        for (const QPointer<FakePanel>& panel : panels)
            delete panel.data();
        setJobPanelRegistry(nullptr);
        setJobNotificationSinkForTesting({});
        setSleepInhibitorForTesting({});
        setFailureLogOpenerForTesting({});
    }

    // A shown, registered panel whose job has started.
    FakePanel* startPanel(const std::function<void(FakePanel&)>& configure = {})
    {
        auto* panel = new FakePanel(&mainWindow);
        panels.append(panel);
        // Runs before the job starts, because the worker reads these settings without a lock.
        if (configure)
            configure(*panel);
        panel->showAttached();
        panel->setAction(std::make_shared<Action>());
        panel->doWork();
        // Until the prepare call has come (a refused job never makes it, and
        // may already have closed).
        if (!panel->refuse) {
            // The panel may delete itself during the wait, so the condition holds a guarded
            // pointer and also stops once the panel is gone.
            const QPointer<FakePanel> alive(panel);
            EXPECT_TRUE(waitFor([alive] { return !alive || !alive->progTotal->isIndeterminate(); }));
        }
        return panel;
    }

    // Parks the worker in its pause wait.
    static void pauseInsideTheWait(FakePanel* panel)
    {
        // Pause comes first, then the permit: the worker takes it and stops in waitWhilePaused()
        // with nothing counted. The other way round the item could be finished before the pause.
        panel->cmdPause();
        panel->permits.release();
        ASSERT_TRUE(waitFor([panel] { return panel->condition.isWorkerWaiting(); }));
    }

    // Works because a panel deletes itself on closing, which nulls the guarded pointer. It is
    // passed by reference, so the wait looks at the caller's own pointer.
    static bool closedAndGone(const QPointer<FakePanel>& panel)
    {
        return waitFor([&panel] { return panel.isNull(); });
    }

    QWidget mainWindow;
    RecordingRegistry registry;
    QList<JobNotification> notifications;
    // Guarded pointers, as most panels are gone before TearDown() gets to them.
    QList<QPointer<FakePanel>> panels;
};

TEST_F(ActionPanelTest, SetUpGivesReturnToPauseAndNamesEveryControl)
{
    FakePanel* panel = startPanel();
    // Which button Return presses and which one has the focus are separate things; both start at
    // Pause.
    EXPECT_EQ(panel->returnButton(), panel->pauseButtonWidget());
    EXPECT_EQ(panel->focusWidget(), panel->pauseButtonWidget());
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->pauseButtonWidget()->text().toStdString(), "Pause");
    for (QWidget* control : panel->findChildren<QWidget*>()) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_FALSE(control->accessibleName().isEmpty());
    }
    EXPECT_EQ(registry.panels, QList<ActionPanel*>{panel});
    EXPECT_EQ(panel->parentWindow(), &mainWindow);
    // The window system has to know the parent as well, which is a link apart from the panel's own
    // parentWindow().
    EXPECT_EQ(panel->windowHandle()->transientParent(), mainWindow.windowHandle());
    EXPECT_EQ(preventSleepHoldCount(), 1);
}

TEST_F(ActionPanelTest, PauseHoldsTheWorkerAndResumeReleasesIt)
{
    // Five items with only three permits in this test: the job cannot end, so the plain pointer
    // stays valid throughout.
    FakePanel* panel = startPanel([](FakePanel& p) { p.items = 5; });
    panel->permits.release();
    ASSERT_TRUE(waitFor([panel] { return panel->done == 1; }));

    QTest::mouseClick(panel->pauseButtonWidget(), Qt::LeftButton);
    EXPECT_TRUE(panel->isPaused());
    EXPECT_EQ(panel->pauseButtonWidget()->text().toStdString(), "Resume");
    EXPECT_FALSE(panel->waitWheel->isAnimating());
    // The paused worker takes one of the two permits and stops before counting it; the other stays
    // in the semaphore. After the resume both items go through, which takes `done` from 1 to 3.
    panel->permits.release(2);
    // Without this wait the next check could pass merely because the worker had not run yet.
    ASSERT_TRUE(waitFor([panel] { return panel->condition.isWorkerWaiting(); }));
    EXPECT_EQ(panel->done, 1);

    QTest::mouseClick(panel->pauseButtonWidget(), Qt::LeftButton);
    EXPECT_FALSE(panel->isPaused());
    EXPECT_EQ(panel->pauseButtonWidget()->text().toStdString(), "Pause");
    EXPECT_TRUE(panel->waitWheel->isAnimating());
    EXPECT_TRUE(waitFor([panel] { return panel->done == 3; }));
}

TEST_F(ActionPanelTest, CancelOfAPausedJobCancelsAtOnceAndTheWorkerWakesToFinish)
{
    QPointer<FakePanel> panel = startPanel();
    pauseInsideTheWait(panel);

    // The second button means No. Should a question appear after all, the job would go on and the
    // count below would show it.
    MessageBoxAnswerer answerer(MessageBoxAnswerer::Answer::ClickSecondButton);
    panel->cmdCancel();
    EXPECT_EQ(answerer.count(), 0);
    EXPECT_TRUE(panel->condition.isCancelled());
    // Cancelling also lifts the pause; a worker left in its pause wait would never reach its
    // cancel check.
    EXPECT_FALSE(panel->isPaused());

    ASSERT_TRUE(closedAndGone(panel));
    EXPECT_EQ(answerer.count(), 0);
    EXPECT_TRUE(registry.panels.isEmpty());
    EXPECT_GT(registry.indicatorUpdates, 0);
    EXPECT_EQ(preventSleepHoldCount(), 0);
    EXPECT_TRUE(notifications.isEmpty());
}

// The Cancel button and the close box lead to the same question, so each answer is tried through
// both.
struct QuestionCase {
    const char* name;
    bool byCloseBox;
    bool yes;
};

class CancelQuestionTest : public ActionPanelTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(CancelQuestionTest, AsksWhilePausedAndActsOnTheAnswer)
{
    const QuestionCase& c = GetParam();
    QPointer<FakePanel> panel = startPanel();
    panel->permits.release();
    ASSERT_TRUE(waitFor([&] { return panel->done == 1; }));

    // No answers Return; Yes has to be chosen.
    MessageBoxAnswerer answerer(c.yes ? MessageBoxAnswerer::Answer::ClickFirstButton
                                      : MessageBoxAnswerer::Answer::PressReturn);
    bool pausedWhileAsked = false;
    // Runs while the box is up, the only time the temporary pause can be seen; after either answer
    // the job is no longer paused.
    answerer.whileShown = [&] { pausedWhileAsked = panel->isPaused(); };
    // The close is refused even when the answer is Yes, because the window has to stay until its
    // worker has ended.
    if (c.byCloseBox)
        EXPECT_FALSE(panel->close());
    else
        QTest::mouseClick(panel->cancelButtonWidget(), Qt::LeftButton);

    ASSERT_EQ(answerer.count(), 1);
    EXPECT_EQ(answerer.titles[0].toStdString(), "CANCEL");
    EXPECT_EQ(answerer.messages[0].toStdString(), "Do you really want to cancel this job ?");
    EXPECT_TRUE(pausedWhileAsked);
    // Yes only asks the worker to stop. The panel is still there right after the answer and goes
    // away during the wait below.
    ASSERT_FALSE(panel.isNull());
    EXPECT_FALSE(panel->isPaused());
    EXPECT_EQ(panel->pauseButtonWidget()->text().toStdString(), "Pause");
    EXPECT_EQ(panel->condition.isCancelled(), c.yes);

    if (c.yes) {
        ASSERT_TRUE(closedAndGone(panel));
        EXPECT_TRUE(notifications.isEmpty());
    } else {
        // The job goes on.
        panel->permits.release();
        // The item counted here shows that the worker really left the pause, not just that the
        // button text changed back.
        EXPECT_TRUE(waitFor([&] { return panel->done == 2; }));
        EXPECT_TRUE(panel->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CancelQuestionTest,
                         ::testing::Values(QuestionCase{"CancelButtonNo", false, false},
                                           QuestionCase{"CancelButtonYes", false, true},
                                           QuestionCase{"CloseBoxNo", true, false},
                                           QuestionCase{"CloseBoxYes", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionPanelTest, WindowClosesOnlyAfterItsWorkerHasEnded)
{
    // The chunk ignores the cancel flag, which keeps the worker busy for as long as the test needs
    // after the cancel.
    QPointer<FakePanel> panel = startPanel([](FakePanel& p) { p.holdInChunk = true; });
    panel->permits.release();
    ASSERT_TRUE(waitFor([&] { return panel->inChunk.load(); }));
    panel->cmdPause();
    panel->cmdCancel(); // paused: no question
    ASSERT_TRUE(panel->condition.isCancelled());

    // The worker is still inside its chunk: neither the close box nor a second
    // Cancel closes the window, and nothing asks again.
    MessageBoxAnswerer answerer(MessageBoxAnswerer::Answer::ClickFirstButton);
    EXPECT_FALSE(panel->close());
    panel->cmdCancel();
    // Gives a close that was wrongly queued the chance to happen, so that the checks below would
    // catch it.
    QCoreApplication::processEvents();
    ASSERT_FALSE(panel.isNull());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isWorkerFinished());
    EXPECT_EQ(registry.panels.size(), 1);
    EXPECT_EQ(answerer.count(), 0);

    // The worker leaves its chunk, passes the pause, sees the cancel and returns; only then may
    // the window go.
    panel->chunkGate.release();
    EXPECT_TRUE(closedAndGone(panel));
    EXPECT_TRUE(registry.panels.isEmpty());
}

struct EndCase {
    const char* name;
    bool cancel;
    bool refuse;
    bool notified;
};

class JobEndTest : public ActionPanelTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(JobEndTest, OnlyAJobRunToItsEndPostsItsNotification)
{
    const EndCase& c = GetParam();
    QPointer<FakePanel> panel = startPanel([&](FakePanel& p) {
        p.refuse = c.refuse;
        // All three cases have a failure to report, but only the job that reaches its end gets to
        // ask about it.
        p.failures = {"/src/bad.txt"};
    });
    if (c.cancel) {
        pauseInsideTheWait(panel);
        panel->cmdCancel();
    } else {
        // One permit for each of the three default items. The failure question needs the main
        // thread, which stays in this function until the wait below, so the answerer is ready in
        // time.
        panel->permits.release(3);
    }
    // The failure question comes while the worker waits for it.
    MessageBoxAnswerer answerer(MessageBoxAnswerer::Answer::ClickSecondButton);
    bool workerWaitedForQuestion = false;
    // An unfinished worker during the question proves that the job waits for the answer before it
    // ends.
    answerer.whileShown = [&] { workerWaitedForQuestion = !panel->isWorkerFinished(); };

    // The panel closes by itself in every case.
    ASSERT_TRUE(closedAndGone(panel));
    EXPECT_TRUE(registry.panels.isEmpty());
    const bool ranToEnd = !c.cancel && !c.refuse;
    EXPECT_EQ(answerer.count(), ranToEnd ? 1 : 0);
    EXPECT_EQ(workerWaitedForQuestion, ranToEnd);
    // Stops the test on a wrong count, because the first entry is read below.
    ASSERT_EQ(notifications.size(), c.notified ? 1 : 0);
    if (c.notified) {
        EXPECT_EQ(notifications[0].title.toStdString(), "Copying/Moving Jobs Completed !!");
        EXPECT_EQ(notifications[0].subtitle.toStdString(), "/target");
        // The counted totals, not the items done at the top.
        EXPECT_EQ(notifications[0].text.toStdString(), "51 items, 5MB, Failed: 1");
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, JobEndTest,
                         ::testing::Values(EndCase{"RunToEnd", false, false, true},
                                           EndCase{"Cancelled", true, false, false},
                                           EndCase{"Refused", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionPanelTest, PercentOfJob)
{
    {
        SCOPED_TRACE("half of the bytes");
        // Four items make a maximum of 40 bytes. Two permits bring 20, which is 50 percent, and
        // the job then waits for more, so the value holds still while it is polled.
        FakePanel* panel = startPanel([](FakePanel& p) { p.items = 4; });
        panel->permits.release(2);
        EXPECT_TRUE(waitFor([panel] { return panel->percentOfJob() == 50.0; }));
    }
    {
        SCOPED_TRACE("nothing to do");
        FakePanel* panel = startPanel([](FakePanel& p) {
            p.items = 0;
            // Without the hold an empty job would end at once and its percentage could not be read
            // while it runs.
            p.holdAtEnd = true;
            // Kept after closing, to be asked once more.
            p.setAttribute(Qt::WA_DeleteOnClose, false);
        });
        // Prepared with a maximum of 0, the job stands at 0 while it runs...
        EXPECT_EQ(panel->percentOfJob(), 0.0);
        panel->chunkGate.release();
        // Waits for the panel to be hidden, not gone, since this one does not delete itself;
        // TearDown() removes it.
        ASSERT_TRUE(waitFor([panel] { return !panel->isVisible(); }));
        // ...and at 100 once done, never dividing by zero.
        EXPECT_EQ(panel->percentOfJob(), 100.0);
    }
}

// One arrow key press: where the focus is beforehand and which button should hold both focus and
// Return afterwards.
struct KeyCase {
    const char* name;
    int focused; // 0 Pause, 1 Cancel, -1 neither
    Qt::Key key;
    int expected;
};

TEST_F(ActionPanelTest, ArrowKeysMoveReturnAndFocusBetweenTheButtons)
{
    // With two buttons both arrows lead to the other one. The rows run on one panel and build on
    // each other: the last one starts with Return at Pause, where the row before left it, and so
    // ends at Cancel.
    const KeyCase cases[] = {
        {"right from Pause", 0, Qt::Key_Right, 1}, {"left from Pause", 0, Qt::Key_Left, 1},
        {"right from Cancel", 1, Qt::Key_Right, 0}, {"left from Cancel", 1, Qt::Key_Left, 0},
        {"neither focused", -1, Qt::Key_Right, 1},
    };
    FakePanel* panel = startPanel();
    QPushButton* buttons[] = {panel->pauseButtonWidget(), panel->cancelButtonWidget()};
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* target = panel;
        if (c.focused >= 0) {
            buttons[c.focused]->setFocus();
            target = buttons[c.focused];
        } else {
            // The row before left the focus on a button, so there is one to clear; the key then
            // goes to the panel itself.
            panel->focusWidget()->clearFocus();
        }
        QTest::keyClick(target, c.key);
        EXPECT_EQ(panel->returnButton(), buttons[c.expected]);
        EXPECT_EQ(panel->focusWidget(), buttons[c.expected]);
        EXPECT_TRUE(buttons[c.expected]->isDefault());
        // Of the indexes 0 and 1, one minus the expected one is the other button; Return may
        // belong to only one of them.
        EXPECT_FALSE(buttons[1 - c.expected]->isDefault());
    }

    // Return presses the button that holds it, whichever has the focus.
    buttons[1]->setFocus();
    QTest::keyClick(buttons[1], Qt::Key_Right);
    ASSERT_EQ(panel->returnButton(), buttons[0]);
    // Moving the focus without an arrow key leaves Return at Pause. The key press on Cancel
    // therefore pauses the job and, pressed again, resumes it, instead of asking about a cancel.
    buttons[1]->setFocus();
    QTest::keyClick(buttons[1], Qt::Key_Return);
    EXPECT_TRUE(panel->isPaused());
    QTest::keyClick(buttons[1], Qt::Key_Return);
    EXPECT_FALSE(panel->isPaused());
}

TEST_F(ActionPanelTest, MinimisedPanelLeavesItsParentAndReturnsWhenActivated)
{
    FakePanel* panel = startPanel();
    ASSERT_EQ(panel->parentWindow(), &mainWindow);

    // A minimised panel must not stay tied to the main window, so both links are dropped: the
    // panel's own and the window system's.
    panel->showMinimized();
    EXPECT_EQ(panel->parentWindow(), nullptr);
    EXPECT_EQ(panel->windowHandle()->transientParent(), nullptr);

    // Clicked again after another window was active.
    mainWindow.activateWindow();
    ASSERT_TRUE(waitFor([&] { return mainWindow.isActiveWindow(); }));
    panel->showNormal();
    panel->activateWindow();
    // The link comes back in response to the activation, which may arrive later, hence the wait.
    EXPECT_TRUE(waitFor([&] { return panel->parentWindow() == &mainWindow; }));
    EXPECT_EQ(panel->windowHandle()->transientParent(), mainWindow.windowHandle());
}

TEST_F(ActionPanelTest, ReleasingAPanelEndsAWorkerThatWaitsForTheMainThread)
{
    QPointer<FakePanel> panel = startPanel([](FakePanel& p) { p.callMainAtFirstItem = true; });
    // Fetched while the panel still exists, as it cannot be asked once it is deleted.
    QThread* worker = panel->threadWork();
    panel->permits.release();
    // No events are handled from here on, so the worker's call stays pending.
    while (!panel->callingMain)
        QThread::yieldCurrentThread();
    QSignalSpy ended(worker, &QThread::finished);
    // The worker waits for the main thread, which is itself busy in this destructor waiting for
    // the worker to stop. The pending call has to be given up, or both would wait for each other
    // forever.
    delete panel.data();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(registry.panels.isEmpty());
    EXPECT_EQ(preventSleepHoldCount(), 0);
    EXPECT_TRUE(notifications.isEmpty());
}

TEST_F(ActionPanelTest, TwoPanelsRunSideBySide)
{
    QPointer<FakePanel> first = startPanel([](FakePanel& p) { p.items = 1; });
    QPointer<FakePanel> second = startPanel([](FakePanel& p) { p.items = 1; });
    EXPECT_EQ(registry.panels.size(), 2);
    // Each running panel takes its own hold, so the display may sleep only after the last one has
    // ended.
    EXPECT_EQ(preventSleepHoldCount(), 2);

    first->permits.release();
    ASSERT_TRUE(closedAndGone(first));
    EXPECT_EQ(registry.panels, QList<ActionPanel*>{second.data()});
    EXPECT_TRUE(preventSleepHeld());
    // The panels share no permits or counters: the second has not moved although the first is
    // finished.
    EXPECT_EQ(second->done, 0);

    second->permits.release();
    ASSERT_TRUE(closedAndGone(second));
    EXPECT_TRUE(registry.panels.isEmpty());
    EXPECT_FALSE(preventSleepHeld());
    EXPECT_EQ(notifications.size(), 2);
}

} // namespace
