// How long a file view takes to show a large folder: the names read on the
// loader thread, then one status query per entry and the rows built on the
// main thread, as the user waits for them. In-process figures for profiling
// the load; the comparison with ls -l, both as whole processes, is
// folder_scale.py's.
//
// The folder is FH_BENCH_FOLDER when set, else a temporary folder of
// FH_BENCH_ENTRIES entries (100,000 by default) made here: mostly files of
// assorted kinds, some folders and some symbolic links.
#include "model/FileData.h"
#include "model/Settings.h"
#include "panes/FileListSort.h"
#include "panes/FileViewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

QString g_folder;
QString g_smallFolder;
double g_rssBeforeMiB = 0;

void makeFolder(const QString& folder, int entries)
{
    static const char* const kExtensions[] = {"txt", "jpg", "png", "pdf", "cpp", "h", "mp4", "zip", "md", "json"};
    const int folders = entries / 25;
    const int links = entries / 100;
    const int files = entries - folders - links;
    for (int i = 0; i < files; ++i) {
        const QByteArray path = QFile::encodeName(
            QStringLiteral("%1/file-%2.%3").arg(folder).arg(i).arg(QLatin1String(kExtensions[i % 10])));
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    for (int i = 0; i < folders; ++i)
        QDir(folder).mkdir(QStringLiteral("folder-%1").arg(i));
    for (int i = 0; i < links; ++i) {
        const QString target = i % 2 ? QStringLiteral("folder-%1").arg(i % folders) : QStringLiteral("file-%1.txt").arg(i * 10);
        ::symlink(QFile::encodeName(target).constData(),
                  QFile::encodeName(QStringLiteral("%1/link-%2").arg(folder).arg(i)).constData());
    }
}

long statusField(const char* key)
{
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file)
        return 0;
    char line[256];
    long value = 0;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, key, keyLength) == 0)
            value = std::atol(line + keyLength + 1);
    std::fclose(file);
    return value; // kB
}

// The deferred deletions of the loader threads, outside the measured time.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class BenchView : public FileViewController {
public:
    bool sortByName = false;

protected:
    // What the sort after a load will do: the rows by name, ascending.
    void sortByColumn(const QString&, bool) override
    {
        if (!sortByName)
            return;
        filelist::sortRows(listFilesForUpdate(), filelist::NameColumn, true,
                           SortContext::current(appSettings->justAddedFirst()));
    }
};

void loadFolder(benchmark::State& state, bool sorted)
{
    auto view = FileViewController::create<BenchView>();
    view->sortByName = sorted;
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view->chDir(g_smallFolder); // so that every measured load is a new folder
        settle();
        state.ResumeTiming();
        if (!view->chDir(g_folder))
            state.SkipWithError("the folder could not be loaded");
        rows = view->listFiles().size();
    }
    state.counters["rows"] = double(rows);
    state.counters["peak_rss_MiB"] = double(statusField("VmHWM")) / 1024.0;
    state.counters["rss_before_MiB"] = g_rssBeforeMiB;
    view->uninstallFileMonitor();
}

void BM_LoadFolder(benchmark::State& state)
{
    loadFolder(state, false);
}

void BM_LoadFolderSortedByName(benchmark::State& state)
{
    loadFolder(state, true);
}

void BM_ReloadFolder(benchmark::State& state)
{
    auto view = FileViewController::create<BenchView>();
    view->chDir(g_folder);
    for (auto _ : state) {
        view->refresh();
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(view->listFiles().size());
    view->uninstallFileMonitor();
}

BENCHMARK(BM_LoadFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFolderSortedByName)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReloadFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/fh-folder-bench-XXXXXX"));
    g_folder = qEnvironmentVariable("FH_BENCH_FOLDER");
    if (g_folder.isEmpty()) {
        const int entries = qEnvironmentVariableIsSet("FH_BENCH_ENTRIES") ? qEnvironmentVariableIntValue("FH_BENCH_ENTRIES")
                                                                         : 100000;
        g_folder = scratch.path() + QStringLiteral("/big");
        QDir().mkpath(g_folder);
        makeFolder(g_folder, entries);
    }
    g_smallFolder = scratch.path() + QStringLiteral("/small");
    QDir().mkpath(g_smallFolder);

    g_rssBeforeMiB = double(statusField("VmHWM")) / 1024.0;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
