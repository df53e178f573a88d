// The compare panel with its real worker: the result box after the window
// has closed, the progress while it runs, and a cancel that shows no box.
#include "jobs/CompareFiles.h"
#include "jobs/CompareProgPanel.h"
#include "jobs/JobPanelRegistry.h"
#include "platform/FileOps.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TempTree.h"
#include "util/SystemHelpers.h"

#include <QLabel>
#include <QSemaphore>
#include <gtest/gtest.h>

namespace {

// Runs the compare panel with its worker on real files and checks its percentage and the message
// boxes it leads to. The fixture's start gives the panel an Action with two paths and sets it
// working; after that the panel goes away by itself, so the tests hold it through a QPointer and
// wait for null. MessageBoxAnswerer answers and records the boxes. GatedReads replaces the file
// operations to hold the worker at a chosen call, which gives the test a fixed moment to look at
// the progress.
constexpr quint64 MiB = 1024 * 1024;

// Lists the panels that are registered at the moment, so an empty list at the end shows that the
// panel removed itself.
class RecordingRegistry : public JobPanelRegistry {
public:
    void addFileJobPanel(ActionPanel* panel) override { panels.append(panel); }
    void removeFileJobPanel(ActionPanel* panel) override { panels.removeAll(panel); }
    QList<ActionPanel*> panels;
};

// Holds the worker in the chosen call until the test lets it go on.
class GatedReads : public platform::FileOps {
public:
    // 0 holds the first openSource; n above 0 holds the nth read, counted over both files
    // together. The object installs itself for the whole process, so create it before the job
    // starts and keep it until the worker is done.
    explicit GatedReads(int holdAtRead) : holdAtRead_(holdAtRead) { platform::setFileOps(this); }
    ~GatedReads() override { platform::setFileOps(nullptr); }
    int openSource(const QByteArray& path, int& fd, platform::FileInfo& info) override
    {
        // The exchange lets just one call stop here. Later opens pass straight through, so a
        // single release of the gate is enough.
        if (holdAtRead_ == 0 && !passed.exchange(true)) {
            // The flag is set before blocking; once the worker waits in acquire it could no longer
            // tell the test that it is held.
            holding = true;
            gate.acquire();
        }
        return FileOps::openSource(path, fd, info);
    }
    int read(int fd, char* buffer, qint64 length, qint64& got) override
    {
        if (++reads == holdAtRead_ && !passed.exchange(true)) {
            holding = true;
            gate.acquire();
        }
        return FileOps::read(fd, buffer, length, got);
    }
    // The worker and the test thread both touch these fields, hence the atomics and the semaphore.
    std::atomic<bool> passed{false};
    std::atomic<bool> holding{false};
    std::atomic<int> reads{0};
    QSemaphore gate;

private:
    int holdAtRead_;
};

class CompareProgPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setJobPanelRegistry(&registry);
        // These functions only return values, the id 7 and true, so a job in a test does not
        // change whether the machine may sleep.
        setSleepInhibitorForTesting({[] { return std::optional<quint32>(7); }, [](quint32) { return true; }});
        mainWindow.resize(800, 600);
        mainWindow.show();
    }
    void TearDown() override
    {
        // The registry is a member of the fixture and dies with it, so the global pointer must be
        // cleared first.
        setJobPanelRegistry(nullptr);
        setSleepInhibitorForTesting({});
    }

    // The action must be set before doWork, since it carries the two paths to compare. The result
    // is a QPointer because the panel may delete itself as soon as events are handled.
    QPointer<CompareProgPanel> start(const QString& first, const QString& second)
    {
        auto action = std::make_shared<Action>();
        action->sourcePath = first;
        action->targetPath = second;
        QPointer<CompareProgPanel> panel = new CompareProgPanel(&mainWindow);
        panel->showAttached();
        panel->setAction(action);
        panel->doWork();
        return panel;
    }

    QWidget mainWindow;
    RecordingRegistry registry;
    TempTree tree;
};

struct ResultCase {
    const char* name;
    QByteArray second; // the first file holds "same bytes"
    // When true, the second path is never created and the second field is not used.
    bool missing;
    QString title;
    QString message; // %1, %2: the two paths
};

class CompareResultTest : public CompareProgPanelTest, public ::testing::WithParamInterface<ResultCase> {};

} // namespace

TEST_P(CompareResultTest, TheBoxShowsOnceTheWindowHasClosed)
{
    const ResultCase& c = GetParam();
    const QString first = tree.file(QStringLiteral("one"), "same bytes");
    const QString second =
        c.missing ? tree.path(QStringLiteral("gone")) : tree.file(QStringLiteral("t\xe2\x80\x99wo"), c.second);
    // Starts as true so that the test fails if the callback never runs.
    bool panelOpenWhileShown = true;
    MessageBoxAnswerer answerer(MessageBoxAnswerer::Answer::PressReturn);
    QPointer<CompareProgPanel> panel = start(first, second);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Compare"));
    EXPECT_EQ(panel->txtFile2->text(), second);
    // A deleted panel and a hidden one both count as closed.
    answerer.whileShown = [&] { panelOpenWhileShown = !panel.isNull() && panel->isVisible(); };
    ASSERT_TRUE(waitFor([&] { return answerer.count() == 1; }, 20000));
    EXPECT_EQ(answerer.titles.at(0), c.title);
    // The two-argument form of arg fills both places in one pass, so a percent sign in the first
    // path is not taken for a marker. The error text has no markers and is compared as it stands.
    EXPECT_EQ(answerer.messages.at(0), c.message.contains(QLatin1Char('%')) ? c.message.arg(first, second) : c.message);
    EXPECT_FALSE(panelOpenWhileShown);
    EXPECT_TRUE(registry.panels.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Results, CompareResultTest,
    ::testing::Values(ResultCase{"same", "same bytes", false, QStringLiteral("Same"),
                                 QStringLiteral("These 2 files are identical.\n\n%1\n\n%2")},
                      ResultCase{"different", "same bytez", false, QStringLiteral("Different"),
                                 QStringLiteral("These 2 files are different.\n\n%1\n\n%2")},
                      ResultCase{"unreadable", "", true, QStringLiteral("ERROR"),
                                 QStringLiteral("Failed to compare files.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompareProgPanelTest, StandsAtZeroUntilTheSizeIsKnown)
{
    const QString first = tree.file(QStringLiteral("one"), QByteArray(10 * MiB, 'x'));
    const QString second = tree.file(QStringLiteral("two"), QByteArray(10 * MiB, 'x'));
    MessageBoxAnswerer answerer = MessageBoxAnswerer::always(true);
    // Before the size is known the panel stands at 0 (no division by zero).
    GatedReads gated(0);
    QPointer<CompareProgPanel> panel = start(first, second);
    // The percentage is read only once the worker reports that it is held; otherwise it could
    // change during the check.
    ASSERT_TRUE(waitFor([&] { return gated.holding.load(); }));
    EXPECT_EQ(panel->percentOfJob(), 0.0);
    gated.gate.release();
    ASSERT_TRUE(waitFor([&] { return panel.isNull() && answerer.count() == 1; }, 20000));
    EXPECT_EQ(answerer.titles, QStringList{QStringLiteral("Same")});
}

TEST_F(CompareProgPanelTest, ACancelInTheMiddleShowsNoBox)
{
    const QString first = tree.file(QStringLiteral("one"), QByteArray(10 * MiB, 'x'));
    const QString second = tree.file(QStringLiteral("two"), QByteArray(10 * MiB, 'x'));
    MessageBoxAnswerer answerer = MessageBoxAnswerer::always(true);
    // Held in the second chunk: 4 of 10 MiB compared.
    GatedReads gated(3);
    QPointer<CompareProgPanel> panel = start(first, second);
    ASSERT_TRUE(waitFor([&] { return gated.holding.load(); }, 20000));
    // Reads 1 and 2 fetch the first chunk of each file, so read 3 opens the second round with 4 of
    // 10 MiB counted, which is 40 percent.
    EXPECT_DOUBLE_EQ(panel->percentOfJob(), 40.0);
    panel->cmdCancel();
    // The question is answered inside cmdCancel, so its box is already recorded when the call
    // returns.
    ASSERT_EQ(answerer.count(), 1);
    EXPECT_EQ(answerer.titles.at(0), QStringLiteral("CANCEL"));
    // The held worker cannot notice the cancel until the gate opens, so the release must come
    // before the wait for the panel to go.
    gated.gate.release();
    ASSERT_TRUE(waitFor([&] { return panel.isNull(); }, 20000));
    // The result would have been posted as the window closed.
    QCoreApplication::processEvents();
    // A second turn handles what the first one may itself have posted.
    QCoreApplication::processEvents();
    // The one box is the cancel question; a result box would make it two.
    EXPECT_EQ(answerer.count(), 1);
}
