// The folder tree: opening a folder of 10,000 subfolders (read, rows made,
// first paint) against the list's chDir of the same folder, the walk to a
// folder ten levels down, and the synchronisation thread's wake-ups while the
// tree is hidden and while it is shown (counted by the kernel).
//
// FH_BENCH_ENTRIES sets the number of subfolders (10,000 by default);
// FH_BENCH_IDLE_SECONDS the length of each wake-up count (5 by default).
#include "ProcessCounters.h"

#include "model/Settings.h"
#include "panes/DirData.h"
#include "panes/DirTreeModel.h"
#include "panes/FileViewController.h"
#include "panes/TreePaneController.h"
#include "panes/TreeView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

QString g_big;
QString g_deep;

void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A tree in its own window over its own root, walked to the parent of the
// big folder, which is left unread.
struct ShownTree {
    DirData root{QStringLiteral("/"), nullptr};
    TreePaneHost host;
    std::unique_ptr<TreePaneContoller> pane;
    QWidget window;

    explicit ShownTree(const QString& walkTo)
    {
        pane = std::make_unique<TreePaneContoller>(&host, &root);
        pane->treeView()->setParent(&window);
        pane->treeView()->resize(300, 800);
        window.resize(300, 800);
        window.show();
        // The folder's children are read, not theirs.
        pane->refresh(walkTo);
        QCoreApplication::processEvents();
    }
    DirData* nodeOf(const QString& path)
    {
        DirData* node = &root;
        for (const QString& part : path.split('/', Qt::SkipEmptyParts))
            node = node ? node->childNamed(part) : nullptr;
        return node;
    }
};

void BM_TreeOpensTenThousandFolders(benchmark::State& state)
{
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<ShownTree>(QFileInfo(g_big).path());
        DirData* big = tree->nodeOf(g_big);
        state.ResumeTiming();
        tree->pane->model()->readNode(big);
        tree->pane->treeView()->expand(tree->pane->model()->indexForNode(big));
        tree->pane->selectItem(big->childAtIndex(0));
        tree->pane->treeView()->viewport()->repaint();
        state.PauseTiming();
        rows = big->numberOfChildren();
        tree.reset();
        settle();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

void BM_ListOpensTheSameFolder(benchmark::State& state)
{
    auto view = FileViewController::create();
    const QString elsewhere = QFileInfo(g_big).path();
    for (auto _ : state) {
        state.PauseTiming();
        view->chDir(elsewhere);
        settle();
        state.ResumeTiming();
        view->chDir(g_big);
    }
    state.counters["rows"] = double(view->listFiles().size());
    view->uninstallFileMonitor();
}

void BM_WalkTenLevelsDown(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<ShownTree>(QStringLiteral("/"));
        state.ResumeTiming();
        if (!tree->pane->gotoPath(g_deep, false))
            state.SkipWithError("the walk did not arrive");
        state.PauseTiming();
        tree.reset();
        settle();
        state.ResumeTiming();
    }
}

// Runs the event loop for that long and counts the thread's wake-ups.
double wakeupsPerSecond(int seconds)
{
    const long before = benchcounters::wakeupsOfThread("TreeSync");
    QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return double(benchcounters::wakeupsOfThread("TreeSync") - before) / seconds;
}

void BM_SyncThreadWakeups(benchmark::State& state)
{
    const int seconds = qEnvironmentVariableIsSet("FH_BENCH_IDLE_SECONDS")
        ? qEnvironmentVariableIntValue("FH_BENCH_IDLE_SECONDS")
        : 5;
    double hidden = 0;
    double shown = 0;
    quint64 passes = 0;
    for (auto _ : state) {
        appSettings->setIsShowingTree(false);
        ShownTree tree(QStringLiteral("/"));
        tree.pane->initSync();
        wakeupsPerSecond(1); // the thread reaches its sleep
        hidden = wakeupsPerSecond(seconds);
        appSettings->setIsShowingTree(true);
        tree.pane->treeVisibilityChanged();
        const quint64 before = tree.pane->passesRequested();
        shown = wakeupsPerSecond(seconds);
        passes = tree.pane->passesRequested() - before;
        tree.pane->stopSync();
        appSettings->setIsShowingTree(false);
    }
    state.counters["wakeups_per_s_hidden"] = hidden;
    state.counters["wakeups_per_s_shown"] = shown;
    state.counters["passes_per_s_shown"] = double(passes) / seconds;
}

BENCHMARK(BM_TreeOpensTenThousandFolders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListOpensTheSameFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WalkTenLevelsDown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SyncThreadWakeups)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchcounters::offscreenUnlessChosen();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    appSettings->setIsShowingHiddenItems(false);

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/fh-tree-bench-XXXXXX"));
    const int entries = qEnvironmentVariableIsSet("FH_BENCH_ENTRIES") ? qEnvironmentVariableIntValue("FH_BENCH_ENTRIES")
                                                                     : 10000;
    g_big = scratch.path() + QStringLiteral("/big");
    QDir().mkpath(g_big);
    for (int i = 0; i < entries; ++i)
        QDir(g_big).mkdir(QStringLiteral("folder-%1").arg(i));
    g_deep = scratch.path() + QStringLiteral("/l1/l2/l3/l4/l5/l6/l7/l8/l9/l10");
    QDir().mkpath(g_deep);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
