// The console's program runner: UTF-8 decoding across reads, what reaches
// the controller, and suspend, resume and stop on the whole process group.
#include "jobs/TaskWrapper.h"
#include "platform/ProcessGroup.h"
#include "support/ProcessState.h"
#include "support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Runs real shell programs through TaskWrapper and records what it reports to its controller, and
// feeds the UTF-8 decoder by itself with bytes cut at every position. Recorder joins the output
// and counts the start and finish calls, so a test can wait for the finish and then compare the
// whole text. The process tests need a POSIX shell, and waitFor gives them time because output and
// exit arrive after startProcess has returned. A Recorder must outlive the wrapper that points to
// it.
class Recorder : public TaskWrapperController {
public:
    void appendOutput(const QString& text) override { output += text; }
    void processStarted() override { ++started; }
    void processFinished() override { ++finished; }
    QString output;
    int started = 0;
    int finished = 0;
};

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};

class Utf8StreamDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

} // namespace

// Every way of cutting the bytes into two reads gives the same text.
TEST_P(Utf8StreamDecoderTest, AnySplitGivesTheWholeText)
{
    const DecodeCase& c = GetParam();
    // The cut runs from 0 to the full size, so an empty first read and an empty second read are
    // covered too. The three bytes of the cut-off case give four rounds.
    for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
        Utf8StreamDecoder decoder;
        QString text = decoder.decode(c.bytes.left(cut));
        text += decoder.decode(c.bytes.mid(cut));
        // Bytes that begin a character may still be completed by the next read, so only finish can
        // settle that x e2 82 ends in U+FFFD.
        text += decoder.finish();
        EXPECT_EQ(text, c.expected) << c.name << " cut at " << cut;
    }
}

// Test names may hold only letters, digits and underscores, so the index names the test and the
// descriptive text goes into the failure message.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8StreamDecoderTest,
    ::testing::Values(
        DecodeCase{"ascii", "inflating: a.txt\n", QStringLiteral("inflating: a.txt\n")},
        DecodeCase{"two-, three- and four-byte characters", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
                   QString::fromUtf8("\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80")},
        DecodeCase{"a byte that is not UTF-8 shows as U+FFFD, the rest stays", "a\xff" "b\n",
                   QStringLiteral("a\uFFFDb\n")},
        DecodeCase{"a character cut off at the end", "x\xe2\x82", QStringLiteral("x\uFFFD")},
        DecodeCase{"a lone continuation byte", "\x82z", QStringLiteral("\uFFFDz")}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TaskWrapper, OutputAndStatusReachTheController)
{
    TempTree tree;
    Recorder recorder;
    TaskWrapper task(&recorder,
                     {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                      QStringLiteral("printf 'caf\\303'; printf '\\251\\n'; pwd; echo oops >&2; exit 3")},
                     tree.path());
    task.startProcess();
    // No waiting happens in between, so processStarted must have been called before startProcess
    // returned.
    EXPECT_EQ(recorder.started, 1);
    ASSERT_TRUE(waitFor([&] { return recorder.finished == 1; }, 20000));
    // The octal bytes 303 and 251 are c3 a9, one é split over two printf calls. The line from pwd
    // proves the working folder, and "oops" proves that standard error reaches the same output.
    EXPECT_EQ(recorder.output, QString::fromUtf8("caf\xc3\xa9\n") + tree.path() + QStringLiteral("\noops\n"));
    EXPECT_EQ(task.terminationStatus(), 3);
    EXPECT_FALSE(task.isRunning());
}

TEST(TaskWrapper, AToolOutsideTheStandardFoldersDoesNotStart)
{
    TempTree tree;
    // The script is executable and lies in the working folder, so only the rule about where tools
    // are looked up keeps it from running.
    tree.file(QStringLiteral("zz-not-a-tool"), "#!/bin/sh\ntouch PWNED\n", 0755);
    Recorder recorder;
    TaskWrapper task(&recorder, {QStringLiteral("zz-not-a-tool")}, tree.path());
    task.startProcess();
    // A failed start still reports a finish, and does so before startProcess returns, so a
    // controller waiting for the end is not left hanging.
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_EQ(task.terminationStatus(), -1);
    EXPECT_TRUE(recorder.output.startsWith(QStringLiteral("Cannot run zz-not-a-tool: "))) << recorder.output.toStdString();
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("PWNED"))));
}

TEST(TaskWrapper, SuspendResumeAndStopActOnTheWholeGroup)
{
    TempTree tree;
    Recorder recorder;
    // The child ignores SIGTERM, so only the SIGKILL that follows ends it.
    TaskWrapper task(&recorder,
                     {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                      QStringLiteral("trap '' TERM; sleep 60 & echo $!; wait")},
                     tree.path());
    task.startProcess();
    ASSERT_TRUE(waitFor([&] { return recorder.output.endsWith(QLatin1Char('\n')); }, 20000));
    // The shell prints the process number of its background sleep. Waiting for the newline first
    // makes sure the number is complete.
    const qint64 sleeper = recorder.output.trimmed().toLongLong();
    ASSERT_GT(sleeper, 0);

    task.suspendProcess();
    // State T means stopped. Both the shell and its child are checked, since a signal sent to the
    // shell alone would leave the sleep running.
    EXPECT_TRUE(waitFor([&] { return processState(sleeper) == 'T' && processState(task.processId()) == 'T'; }));
    task.resumeProcess();
    EXPECT_TRUE(waitFor([&] { return processState(sleeper) != 'T' && processState(task.processId()) != 'T'; }));

    task.stopProcess();
    // The wait has to exceed killDelayMs, because the program ignores the first signal and ends
    // only with the later one.
    ASSERT_TRUE(waitFor([&] { return recorder.finished == 1; }, TaskWrapper::killDelayMs + 10000));
    // A program ended by a signal reports 128 plus the signal number, so SIGKILL, 9, gives 137.
    EXPECT_EQ(task.terminationStatus(), 128 + 9);
    EXPECT_FALSE(platform::processGroupExists(task.processId()));
}

TEST(TaskWrapper, ReleasingARunningWrapperEndsItsProgram)
{
    Recorder recorder;
    // Kept outside the block so that the group can still be looked up after the wrapper is
    // destroyed.
    qint64 group = -1;
    {
        TaskWrapper task(&recorder, {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("sleep 60")},
                         QString());
        task.startProcess();
        group = task.processId();
        ASSERT_GT(group, 0);
    }
    EXPECT_TRUE(waitFor([&] { return !platform::processGroupExists(group); }));
    // Destroying the wrapper ends the program without calling the controller, which may itself be
    // going away at that point.
    EXPECT_EQ(recorder.finished, 0);
}
