// The console window over real programs: closing by itself after success,
// staying open with the error after a failure, the cancel question with the
// program suspended, and the refresh of the folder at the end.
#include "jobs/ConsolePanel.h"
#include "jobs/JobShell.h"
#include "model/GlobalSettings.h"
#include "platform/ProcessGroup.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ProcessState.h"
#include "support/TempTree.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class RecordingShell : public JobShell {
public:
    void refreshViewsMonitoringPath(const QString& folder) override { refreshed << folder; }
    QStringList refreshed;
};

class ConsolePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setJobShell(&shell);
        GlobalSettings::standardUserDefaults()->setBool(true, QStringLiteral("_closeConsolePanelWhenSuccess"));
    }
    void TearDown() override { setJobShell(nullptr); }

    // A console running sh with the script; it stays reachable while open.
    QPointer<ConsolePanel> start(const QString& script)
    {
        QPointer<ConsolePanel> console = new ConsolePanel(nullptr);
        console->setTitle(QStringLiteral("Compress"), QStringLiteral("sh -c ..."));
        console->setUpdateDir(tree.path());
        console->showAttached();
        console->command(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, tree.path());
        return console;
    }

    TempTree tree;
    RecordingShell shell;
};

} // namespace

TEST_F(ConsolePanelTest, ClosesByItselfWhenTheProgramSucceeds)
{
    QPointer<ConsolePanel> console = start(QStringLiteral("echo done"));
    EXPECT_EQ(console->windowTitle(), QStringLiteral("Compress"));
    EXPECT_TRUE(console->chkCloseWhenSuccess->isChecked());
    ASSERT_TRUE(waitFor([&] { return console.isNull(); }, 20000));
    EXPECT_EQ(shell.refreshed, QStringList{tree.path()});
}

TEST_F(ConsolePanelTest, AFailureStaysOpenWithItsErrorInTheSameText)
{
    QPointer<ConsolePanel> console = start(QStringLiteral("echo working; echo 'zip error: nothing to do' >&2; exit 12"));
    ASSERT_TRUE(waitFor([&] { return !console->bWorking; }, 20000));
    EXPECT_EQ(console->resultsTextField->toPlainText(), QStringLiteral("working\nzip error: nothing to do\n"));
    EXPECT_EQ(console->buttonCancel->text(), QStringLiteral("Close"));
    EXPECT_TRUE(console->isVisible());
    EXPECT_EQ(shell.refreshed, QStringList{tree.path()});
    console->buttonCancel->click();
    EXPECT_TRUE(waitFor([&] { return console.isNull(); }));
}

TEST_F(ConsolePanelTest, TheBoxOffKeepsASuccessfulRunOpenAndIsStored)
{
    GlobalSettings::standardUserDefaults()->setBool(false, QStringLiteral("_closeConsolePanelWhenSuccess"));
    QPointer<ConsolePanel> console = start(QStringLiteral("true"));
    EXPECT_FALSE(console->chkCloseWhenSuccess->isChecked());
    ASSERT_TRUE(waitFor([&] { return !console->bWorking; }, 20000));
    EXPECT_TRUE(console->isVisible());
    console->chkCloseWhenSuccess->click();
    EXPECT_EQ(GlobalSettings::standardUserDefaults()->boolForKey(QStringLiteral("_closeConsolePanelWhenSuccess")),
              true);
    console->close();
    EXPECT_TRUE(waitFor([&] { return console.isNull(); }));
}

TEST_F(ConsolePanelTest, NoToTheCancelQuestionLetsTheSuspendedProgramGoOn)
{
    QPointer<ConsolePanel> console = start(QStringLiteral("sleep 30; echo late"));
    ASSERT_TRUE(waitFor([&] { return console->task && console->task->processId() > 0; }));
    const qint64 pid = console->task->processId();
    bool stoppedWhileAsked = false;
    MessageBoxAnswerer answerer(MessageBoxAnswerer::Answer::PressReturn);
    // The stop takes effect when the kernel next schedules the program.
    answerer.whileShown = [&] {
        stoppedWhileAsked = waitFor([&] { return processState(pid) == 'T'; }, 20000);
    };
    // The close box asks the same question as Cancel; Return answers No.
    console->close();
    ASSERT_TRUE(waitFor([&] { return answerer.count() == 1; }));
    EXPECT_EQ(answerer.titles, QStringList{QStringLiteral("CANCEL")});
    EXPECT_EQ(answerer.messages, QStringList{QStringLiteral("Do you really want to cancel this job ?")});
    EXPECT_TRUE(stoppedWhileAsked);
    EXPECT_TRUE(waitFor([&] { return processState(pid) == 'S' || processState(pid) == 'R'; }));
    EXPECT_TRUE(console->isVisible());
    EXPECT_TRUE(console->bWorking);
    // Releasing the window stops what it runs.
    delete console.data();
    EXPECT_TRUE(waitFor([&] { return !platform::processGroupExists(pid); }));
}

TEST_F(ConsolePanelTest, YesToTheCancelQuestionEndsTheGroupAndCloses)
{
    QPointer<ConsolePanel> console = start(QStringLiteral("sleep 30 & sleep 30; echo late"));
    ASSERT_TRUE(waitFor([&] { return console->task && console->task->processId() > 0; }));
    const qint64 pid = console->task->processId();
    MessageBoxAnswerer answerer = MessageBoxAnswerer::always(true);
    // Escape asks as the button and the close box do.
    QTest::keyClick(console.data(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return console.isNull(); }, 20000));
    EXPECT_EQ(answerer.count(), 1);
    EXPECT_TRUE(waitFor([&] { return !platform::processGroupExists(pid); }));
    // A cancelled run still refreshes its folder.
    EXPECT_EQ(shell.refreshed, QStringList{tree.path()});
}

TEST_F(ConsolePanelTest, QuittingEndsTheProgram)
{
    QPointer<ConsolePanel> console = start(QStringLiteral("sleep 30"));
    ASSERT_TRUE(waitFor([&] { return console->task && console->task->processId() > 0; }));
    const qint64 pid = console->task->processId();
    MessageBoxAnswerer answerer = MessageBoxAnswerer::always(false);
    // One turn of a main loop that is told to quit at once: quitting closes
    // every window, and the console closes without asking.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_EQ(answerer.count(), 0);
    EXPECT_TRUE(console.isNull() || !console->isVisible());
    EXPECT_TRUE(waitFor([&] { return !platform::processGroupExists(pid); }));
    delete console.data();
}
