// Views reload by themselves when their folder changes on disk.
#include "panes/FolderWatcher.h"
#include "panes/RefreshDebounce.h"

#include "RecordingFileView.h"
#include "platform/InotifyWatcher.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The kernel queues an event before the call that caused it returns.
void drain()
{
    platform::InotifyWatcher::instance()->readEvents();
}

const FileMonitor* recordOf(const QString& path)
{
    for (const auto& record : monitorList())
        if (record->path == path)
            return record.get();
    return nullptr;
}

size_t viewsOn(const QString& path)
{
    const FileMonitor* record = recordOf(path);
    return record ? record->listFViews.size() : 0;
}

bool hasRow(const FileViewController& view, const QString& fileName)
{
    for (const auto& row : view.listFiles())
        if (row->getFileName() == fileName)
            return true;
    return false;
}

class FolderWatching : public ::testing::Test {
protected:
    std::shared_ptr<RecordingFileView> openView(const QString& path)
    {
        auto view = FileViewController::create<RecordingFileView>();
        EXPECT_TRUE(view->chDir(path));
        views.push_back(view);
        return view;
    }
    void TearDown() override
    {
        for (const auto& view : views)
            view->uninstallFileMonitor();
        EXPECT_TRUE(monitorList().empty());
    }

    TempTree tree;
    std::vector<std::shared_ptr<RecordingFileView>> views;
};

TEST_F(FolderWatching, ViewsOfOneFolderShareOneRecord)
{
    tree.folder("Docs");
    tree.folder("docs");
    auto first = openView(tree.path("Docs"));
    auto second = openView(tree.path("Docs"));
    auto other = openView(tree.path("docs")); // another folder on Linux
    EXPECT_EQ(viewsOn(tree.path("Docs")), 2u);
    EXPECT_EQ(viewsOn(tree.path("docs")), 1u);
    EXPECT_EQ(first->monitoredPath(), tree.path("Docs"));

    first->uninstallFileMonitor();
    EXPECT_EQ(viewsOn(tree.path("Docs")), 1u);
    EXPECT_TRUE(first->monitoredPath().isNull());
    second->uninstallFileMonitor();
    EXPECT_FALSE(recordOf(tree.path("Docs")));
    EXPECT_TRUE(recordOf(tree.path("docs")));

    // A view that loads another folder moves to that folder's record.
    ASSERT_TRUE(other->chDir(tree.path()));
    EXPECT_FALSE(recordOf(tree.path("docs")));
    EXPECT_EQ(viewsOn(tree.path()), 1u);
}

TEST_F(FolderWatching, ChangeReloadsEveryViewAfterTheDebounce)
{
    auto first = openView(tree.path());
    auto second = openView(tree.path());
    const int loadsBefore = first->loads;

    tree.file("fresh.txt");
    drain();
    // Not at once: the change waits for the debounce.
    EXPECT_TRUE(first->isRefreshPending());
    EXPECT_TRUE(second->isRefreshPending());
    EXPECT_FALSE(hasRow(*first, "fresh.txt"));

    EXPECT_TRUE(waitFor([&] { return hasRow(*first, "fresh.txt") && hasRow(*second, "fresh.txt"); }, 3000));
    EXPECT_EQ(first->loads, loadsBefore + 1);
    EXPECT_EQ(first->dirHistory().size(), 1); // a reload records no visit
}

TEST_F(FolderWatching, BurstOfChangesReloadsEachViewOnce)
{
    auto first = openView(tree.path());
    auto second = openView(tree.path());
    first->loads = second->loads = 0;

    // A burst well inside the longest wait of a second (RefreshDebounce).
    for (int i = 0; i < 100; ++i)
        tree.file(QStringLiteral("burst-%1.txt").arg(i), "x");
    EXPECT_TRUE(waitFor([&] { return first->loads > 0 && second->loads > 0; }, 5000));
    EXPECT_EQ(first->listFiles().size(), 101u);
    EXPECT_EQ(second->listFiles().size(), 101u);

    // Every event was read before the reloads ran, and nothing is pending:
    // no second reload can follow.
    drain();
    QCoreApplication::processEvents();
    EXPECT_FALSE(first->isRefreshPending());
    EXPECT_FALSE(second->isRefreshPending());
    EXPECT_EQ(first->loads, 1);
    EXPECT_EQ(second->loads, 1);
}

TEST_F(FolderWatching, ChangeInsideSubfolderIsIgnored)
{
    tree.folder("sub");
    auto view = openView(tree.path());
    tree.file("sub/deep.txt");
    drain();
    EXPECT_FALSE(view->isRefreshPending());
}

TEST_F(FolderWatching, RefreshRequestGoesThroughTheDebounce)
{
    auto view = openView(tree.path());
    tree.folder("elsewhere");
    auto bystander = openView(tree.path("elsewhere"));
    refreshViewsMonitoringPath(tree.path());
    EXPECT_TRUE(view->isRefreshPending());
    EXPECT_FALSE(bystander->isRefreshPending());
    const int before = view->loads;
    EXPECT_TRUE(waitFor([&] { return view->loads == before + 1; }, 3000));

    refreshViewsMonitoringPath(tree.path("unwatched")); // no record: nothing
}

TEST_F(FolderWatching, DeletedFolderMovesTheWatchToTheAncestorShown)
{
    const QString doomed = tree.folder("parent/doomed");
    auto view = openView(doomed);
    ASSERT_TRUE(QDir(doomed).removeRecursively());
    drain();
    // The kernel dropped the watch: its record is gone at once.
    EXPECT_FALSE(recordOf(doomed));
    EXPECT_TRUE(view->monitoredPath().isNull());

    EXPECT_TRUE(waitFor([&] { return view->currentPath() == tree.path("parent"); }, 3000));
    EXPECT_EQ(view->monitoredPath(), tree.path("parent"));
    EXPECT_EQ(viewsOn(tree.path("parent")), 1u);

    // The ancestor is really watched now.
    tree.file("parent/after.txt");
    EXPECT_TRUE(waitFor([&] { return hasRow(*view, "after.txt"); }, 3000));

    // A folder made again under the old name gets a live record of its own.
    tree.folder("parent/doomed");
    auto again = openView(doomed);
    EXPECT_EQ(viewsOn(doomed), 1u);
    tree.file("parent/doomed/x.txt");
    EXPECT_TRUE(waitFor([&] { return hasRow(*again, "x.txt"); }, 3000));
}

TEST_F(FolderWatching, MovedFolderLeavesItsRecord)
{
    const QString before = tree.folder("before");
    auto view = openView(before);
    ASSERT_TRUE(QDir().rename(before, tree.path("after")));
    drain();
    EXPECT_FALSE(recordOf(before));
    EXPECT_TRUE(waitFor([&] { return view->currentPath() == tree.path(); }, 3000));
    EXPECT_EQ(view->monitoredPath(), tree.path());
}

TEST_F(FolderWatching, ClosedViewNeitherReloadsNorRegistersAgain)
{
    auto view = openView(tree.path());
    tree.file("late.txt");
    drain();
    ASSERT_TRUE(view->isRefreshPending());
    view->uninstallFileMonitor();
    EXPECT_FALSE(view->isRefreshPending());
    EXPECT_FALSE(recordOf(tree.path()));

    // Its last holder gone, the view is deleted on the event loop.
    bool destroyed = false;
    QObject::connect(view.get(), &QObject::destroyed, [&] { destroyed = true; });
    views.clear();
    view.reset();
    EXPECT_FALSE(destroyed);
    // (Outside a running event loop deferred deletions wait to be sent.)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(destroyed);
}

// The reload waits 0.5 s after the last change, but never longer than 1 s
// after the first change of its burst: a file written without pause cannot
// hold a folder's changes back.
TEST(RefreshDebounceTest, QuietHalfASecondButNeverMoreThanASecondInAll)
{
    const struct {
        const char* name;
        std::vector<qint64> changes; // ms; a change before the reload is due extends the burst
        std::vector<qint64> waits;
    } cases[] = {
        {"one change", {0}, {500}},
        {"changes close together", {0, 100, 200}, {500, 500, 500}},
        {"a change late in the burst", {0, 300, 600}, {500, 500, 400}},
        {"a burst that goes on", {0, 400, 800, 950, 990}, {500, 500, 200, 50, 10}},
        {"after the reload a new burst", {0, 450, 900, 1200}, {500, 500, 100, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefreshDebounce debounce;
        qint64 due = -1;
        for (size_t i = 0; i < c.changes.size(); ++i) {
            const qint64 now = c.changes[i];
            const bool waiting = due >= 0 && now < due;
            const qint64 wait = debounce.changed(now, waiting);
            EXPECT_EQ(wait, c.waits[i]) << "change at " << now;
            due = now + wait;
        }
    }
}

} // namespace
