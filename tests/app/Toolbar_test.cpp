// The main window's toolbar over fixture /proc files and real job panels:
// its items, the gauges' ticks and the file-job indicator.
#include "FakePanes.h"

#include "app/MainWindow.h"
#include "app/Toolbar.h"
#include "app/ToolbarItems.h"
#include "panes/FileViewController.h"
#include "jobs/ActionPanel.h"
#include "jobs/ActionProgress.h"
#include "jobs/JobPanelRegistry.h"
#include "platform/CpuInfo.h"
#include "platform/SingleInstance.h"
#include "platform/SystemInfo.h"
#include "support/TempTree.h"
#include "util/LevelIndicator.h"
#include "util/SystemHelpers.h"
#include "util/TextHelpers.h"

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// A job panel that stands open at a given progress.
class JobStandIn : public ActionPanel {
public:
    using ActionPanel::ActionPanel;
    // A test sets this directly; the indicator's mean is taken over these figures.
    double percent = 0.0;
    double percentOfJob() const override { return percent; }

protected:
    // With no work to do, the panel stays open until the test closes it.
    void runJob() override {}
};

// The overrides are process-wide and are read through the platform functions, so every test sets
// them up before the controller is made and takes them back afterwards.
class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test programs that run at the same time from meeting
        // each other as instances of one application.
        platform::SingleInstance::setServiceNameForTesting(
            QStringLiteral("com.pelmarsh.Fernhollow.Test%1").arg(QCoreApplication::applicationPid()));
        // This is the divisor of the CPU gauge, whatever machine the tests run on and however many
        // processors a stat text lists.
        platform::setProcessorCountForTesting(4);
        // This sets just the path; the stat file does not exist until a test calls writeStat().
        platform::setProcStatPathForTesting(tree.path("stat"));
        platform::setMeminfoPathForTesting(tree.path("meminfo"));
        // Unlike the two files above, this one must have its text before the controller starts,
        // because the CPU gauge's tool tip shows the model name without any tick.
        platform::setCpuinfoPathForTesting(tree.file("cpuinfo", "processor\t: 0\nmodel name\t: Acme Quad 3000\n"));
        AppController::initialize();
        controller = std::make_unique<AppController>(fakes.factory());
        controller->awakeFromNib();
        toolbar = controller->mainToolbar();
    }
    void TearDown() override
    {
        // The panels were made on the controller's window, so they go first. A Qt parent deletes
        // its children, and the unique_ptrs would then free them a second time.
        panels.clear();
        controller.reset();
        platform::setProcessorCountForTesting(0);
        platform::setProcStatPathForTesting(QString());
        platform::setMeminfoPathForTesting(QString());
        platform::setCpuinfoPathForTesting(QString());
        platform::SingleInstance::setServiceNameForTesting(QString());
    }

    // Each call replaces the whole file and so stands for the next reading of the counters.
    void writeStat(const char* text) { tree.file("stat", text); }

    // The fixture owns the panel; the returned pointer is good until closeJob() or TearDown(). The
    // indicator is not refreshed here, so a test must call updateFileJobIndicator() itself.
    JobStandIn* openJob(double percent)
    {
        panels.push_back(std::make_unique<JobStandIn>(controller->window));
        JobStandIn* panel = panels.back().get();
        panel->percent = percent;
        panel->showAttached();
        return panel;
    }
    void closeJob(JobStandIn* panel)
    {
        // The registry has to let go of the pointer before the erase below frees the panel, or the
        // refresh at the end could reach a deleted object.
        jobPanelRegistry().removeFileJobPanel(panel);
        for (auto it = panels.begin(); it != panels.end(); ++it)
            if (it->get() == panel) {
                panels.erase(it);
                // The erase invalidates the iterator, so the loop must not go on.
                break;
            }
        controller->updateFileJobIndicator();
    }
    // The result is -1 while the item is not in the toolbar.
    int jobItemIndex() const { return toolbar->indexOfItem(controller->progressToolItem); }

    TempTree tree;
    // Declared before the controller, which is built from this factory, and therefore destroyed
    // after it.
    FakePanesFactory fakes;
    std::unique_ptr<AppController> controller;
    Toolbar* toolbar = nullptr;
    std::vector<std::unique_ptr<JobStandIn>> panels;
};

TEST_F(ToolbarTest, DefaultItemsTheirLabelsPicturesAndCommands)
{
    const QString space = ToolbarSpaceItemIdentifier;
    const QString flexible = ToolbarFlexibleSpaceItemIdentifier;
    // The two flexible spaces side by side matter to the job indicator, whose item is later put
    // between them.
    EXPECT_EQ(toolbar->itemIdentifiers(),
              (QStringList{"Refresh", "Back", "Next", space, "List", "Thumbnail", space, "Search", "Bookmark", flexible,
                           flexible, "Preference", "Terminal", space, "CPU Usage", "RAM Usage", "About"}));
    EXPECT_EQ(controller->toolBar->iconSize(), QSize(16, 16));

    // Every item the toolbar allows: its label is its identifier, palette
    // label and tool tip, and every picture exists.
    toolbar->setItemIdentifiers(toolbarAllowedItemIdentifiers());
    EXPECT_EQ(toolbar->itemIdentifiers(), toolbarAllowedItemIdentifiers());
    int images = 0;
    for (ToolbarItem* item : toolbar->items()) {
        SCOPED_TRACE(item->itemIdentifier().toStdString());
        const auto entry = toolbarImageItemForIdentifier(item->itemIdentifier());
        // Spaces and other items without an entry in the picture table have no command or picture
        // to compare.
        if (!entry)
            continue;
        ++images;
        EXPECT_EQ(item->label(), item->itemIdentifier());
        EXPECT_EQ(item->paletteLabel(), item->itemIdentifier());
        EXPECT_EQ(item->toolTip(), item->itemIdentifier());
        EXPECT_EQ(item->action()->objectName(), QString::fromLatin1(entry->action));
        EXPECT_FALSE(item->action()->icon().isNull());
    }
    // The count shows that the loop did not pass by skipping items.
    EXPECT_EQ(images, 21);
    // The loop compares items with the table they are looked up in, so these fixed pairs check the
    // table itself.
    EXPECT_EQ(toolbar->itemWithIdentifier("Copy")->action()->objectName(), "copy:");
    EXPECT_EQ(toolbar->itemWithIdentifier("Bookmark")->action()->objectName(), "cmdEditBookmark:");
    EXPECT_EQ(toolbar->itemWithIdentifier("Network")->action()->objectName(), "cmdNetwork:");

    // "Navigate" and anything unknown make no item.
    toolbar->setItemIdentifiers({"Navigate", "Refresh", "Nonsense"});
    // Rejected identifiers leave no gap: three go in and one item comes out.
    EXPECT_EQ(toolbar->itemIdentifiers(), QStringList{"Refresh"});
}

TEST_F(ToolbarTest, CommandsOnlyWhereTheyWorkAndOneSelectedItem)
{
    // Enabled states are settled by this pass, so it has to come before they are read.
    controller->validateAll();
    // About works everywhere; Back needs a folder to go back to.
    EXPECT_TRUE(toolbar->itemWithIdentifier("About")->action()->isEnabled());
    EXPECT_FALSE(toolbar->itemWithIdentifier("Back")->action()->isEnabled());

    toolbar->setSelectedItemIdentifier("Thumbnail");
    EXPECT_TRUE(toolbar->itemWithIdentifier("Thumbnail")->action()->isChecked());
    EXPECT_FALSE(toolbar->itemWithIdentifier("List")->action()->isChecked());
    toolbar->setSelectedItemIdentifier("List");
    EXPECT_EQ(toolbar->selectedItemIdentifier(), "List");
    EXPECT_FALSE(toolbar->itemWithIdentifier("Thumbnail")->action()->isChecked());
    // Only the selectable items can be selected.
    toolbar->setSelectedItemIdentifier("Search");
    // A refused selection also clears the earlier one, so List does not stay selected.
    EXPECT_EQ(toolbar->selectedItemIdentifier(), QString());
}

TEST_F(ToolbarTest, GaugesTakeEachTicksFiguresAndLabels)
{
    EXPECT_EQ(controller->memLevel->strPrefix(), "RAM ");
    EXPECT_EQ(controller->cpuLevel->strPrefix(), "CPU ");
    EXPECT_EQ(controller->cpuLevel->toolTip(), "Acme Quad 3000");

    // First tick: the counters since boot; the label names the count once.
    writeStat("cpu  0 0 0 0\ncpu0 10 0 0 30\ncpu1 20 0 0 20\ncpu2 0 0 0 40\ncpu3 40 0 0 0\n");
    // MemAvailable counts as free, not MemFree: 1048576 of 4194304 kB is 25 percent, so 75 are
    // used. MemFree would have given 99.
    tree.file("meminfo", "MemTotal:  4194304 kB\nMemFree:  100 kB\nMemAvailable: 1048576 kB\n");
    controller->updateCpuInfo();
    controller->updateMemInfo();
    // The exact mean is 43.75 and the gauge drops the fraction. The summary line "cpu" with its
    // zeros takes no part in it.
    EXPECT_EQ(controller->cpuLevel->value(), 43); // (0.25 + 0.5 + 0 + 1) / 4
    EXPECT_EQ(toolbar->itemWithIdentifier("CPU Usage")->label(), "4 Core");
    EXPECT_EQ(controller->memLevel->value(), 75);
    EXPECT_EQ(controller->memLevel->text(), "RAM 75%");
    EXPECT_EQ(controller->memLevel->toolTip(),
              stringFromFileSize(1024.0 * 1024 * 1024) + " Free / " + stringFromFileSize(4.0 * 1024 * 1024 * 1024));
    EXPECT_EQ(toolbar->itemWithIdentifier("RAM Usage")->label(), stringFromFileSize(4.0 * 1024 * 1024 * 1024));

    // Second tick: only what moved since; a still processor adds 0.
    toolbar->itemWithIdentifier("CPU Usage")->setLabel("renamed");
    // Against the first tick, cpu0 gains 10 busy and no idle, cpu3 gains 10 of each, and the other
    // two stand still. The mean of 37.5 again loses its fraction.
    writeStat("cpu0 20 0 0 30\ncpu1 20 0 0 20\ncpu2 0 0 0 40\ncpu3 50 0 0 10\n");
    controller->updateCpuInfo();
    EXPECT_EQ(controller->cpuLevel->value(), 37); // (1 + 0 + 0 + 0.5) / 4
    // The count was written on the first tick, so a later one leaves a changed label alone.
    EXPECT_EQ(toolbar->itemWithIdentifier("CPU Usage")->label(), "renamed");

    // A failed read shows 0.
    QFile::remove(tree.path("stat"));
    controller->updateCpuInfo();
    // The gauge falls to 0 and does not keep the 37 of the tick before.
    EXPECT_EQ(controller->cpuLevel->value(), 0);
}

TEST_F(ToolbarTest, GaugesWithoutTheirItemsWriteNoLabels)
{
    // This takes away both gauge items, but the level views belong to the controller's state and
    // go on taking values.
    toolbar->setItemIdentifiers({"Refresh", "About"});
    writeStat("cpu0 1 0 0 1\n");
    tree.file("meminfo", "MemTotal:  1000 kB\nMemAvailable: 500 kB\n");
    controller->updateCpuInfo();
    controller->updateMemInfo();
    // One processor at 50 percent is still divided by the count of 4, which gives 12.5 and shows
    // as 12.
    EXPECT_EQ(controller->cpuLevel->value(), 12);
    EXPECT_EQ(controller->memLevel->value(), 50);
    EXPECT_EQ(controller->memLevel->toolTip(), QString());
}

TEST_F(ToolbarTest, JobIndicatorShowsWhileAPanelIsMinimised)
{
    JobStandIn* first = openJob(20.0);
    JobStandIn* second = openJob(60.0);
    controller->updateFileJobIndicator();
    // Panels on the main window need no indicator.
    EXPECT_EQ(jobItemIndex(), -1);

    // A minimised panel leaves the main window: the item comes in just before
    // the last flexible space, with the mean progress and the job count.
    second->showMinimized();
    // Having no parent window is what makes a panel count as away from the main window.
    EXPECT_EQ(second->parentWindow(), nullptr);
    controller->updateFileJobIndicator();
    // The index is read after the insertion. The last flexible space stood at 10, the new item
    // took that place and pushed it to 11, so the item is at 11 - 1.
    const int lastFlexible = int(toolbar->itemIdentifiers().lastIndexOf(ToolbarFlexibleSpaceItemIdentifier));
    ASSERT_EQ(jobItemIndex(), lastFlexible - 1);
    EXPECT_EQ(toolbar->itemIdentifiers().at(lastFlexible - 1), "File Job Running");
    // The mean covers all open jobs, including the one still attached: (20 + 60) / 2.
    EXPECT_DOUBLE_EQ(controller->fileJobIndicatorBar->doubleValue(), 40.0);
    EXPECT_EQ(controller->progressToolItem->label(), "2 File Job Running...");
    // A repeated refresh must find the item already there and not insert another.
    controller->updateFileJobIndicator();
    EXPECT_EQ(toolbar->itemIdentifiers().count("File Job Running"), 1);

    // A click on the bar brings the panels back.
    QTest::mouseClick(controller->fileJobIndicatorBar, Qt::LeftButton);
    EXPECT_FALSE(second->isMinimized());

    // The last job closing takes the item away and resets the bar.
    closeJob(first);
    closeJob(second);
    EXPECT_EQ(jobItemIndex(), -1);
    EXPECT_FALSE(toolbar->itemIdentifiers().contains("File Job Running"));
    EXPECT_DOUBLE_EQ(controller->fileJobIndicatorBar->doubleValue(), 0.0);
    EXPECT_EQ(controller->fileJobIndicator().label, QString());
}

TEST_F(ToolbarTest, WithoutFlexibleSpaceTheJobItemComesFirst)
{
    toolbar->setItemIdentifiers({"Refresh", ToolbarSpaceItemIdentifier, "About"});
    JobStandIn* job = openJob(10.0);
    // Detaching without minimising is enough to bring the item in.
    job->detachFromParentWindow();
    controller->updateFileJobIndicator();
    EXPECT_EQ(toolbar->itemIdentifiers(),
              (QStringList{"File Job Running", "Refresh", ToolbarSpaceItemIdentifier, "About"}));
    EXPECT_EQ(controller->progressToolItem->label(), "1 File Job Running...");
    closeJob(job);
    // Removal gives back exactly the list from before, with no space left behind.
    EXPECT_EQ(toolbar->itemIdentifiers(), (QStringList{"Refresh", ToolbarSpaceItemIdentifier, "About"}));
}

TEST_F(ToolbarTest, NavigateGoesBackOrNextByTheSegment)
{
    TempTree folders;
    folders.folder("sub");
    FileViewController* view = fakes.left->tabs.at(0).get();
    // Two moves build the history that the command walks: from "sub" back to its parent, then
    // forward again.
    ASSERT_TRUE(view->chDir(folders.path()));
    ASSERT_TRUE(view->chDir(folders.path("sub")));
    controller->window->show();
    controller->window->activateWindow();
    // Qt gives keyboard focus to a widget in an active window, so the test waits for activation
    // before it puts the focus on the left list.
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window));
    ASSERT_TRUE(giveFocus(fakes.left->lists.at(0)));

    // A plain object with a dynamic property is enough as sender, since the command reads the
    // segment by property name: 0 goes back, 1 goes to the next folder.
    QObject control;
    control.setProperty("selectedSegment", 0);
    controller->performCommand("cmdNavigate:", &control);
    EXPECT_EQ(view->currentPath(), folders.path());
    control.setProperty("selectedSegment", 1);
    controller->performCommand("cmdNavigate:", &control);
    EXPECT_EQ(view->currentPath(), folders.path("sub"));
}

} // namespace
