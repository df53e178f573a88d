// The information window's count (folderSizeWalk) over the tree in
// FH_BENCH_FOLDER, as its size thread runs it: one path, progress on the
// windows' own clock. As `infosize_bench once FOLDER`, one count in a
// process of its own, its totals and updates printed ("files folders bytes
// updates"), which infosize_vs_du.sh times in turns with
// `du -s --apparent-size` on the same trees.
#include "dialogs/GetInfoSizeWalk.h"

#include "platform/NativeName.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

namespace {

void BM_FolderSizeWalk(benchmark::State& state)
{
    const QString folder = qEnvironmentVariable("FH_BENCH_FOLDER");
    DirectoryTotals totals;
    int updates = 0;
    FolderSizeWalkHooks hooks;
    hooks.pathCounted = [&](const DirectoryTotals&) { ++updates; };
    hooks.progress = [&](const DirectoryTotals&) { ++updates; };
    int runs = 0;
    for (auto _ : state) {
        totals = DirectoryTotals();
        if (!folderSizeWalk({folder}, totals, hooks))
            state.SkipWithError("the count was cancelled");
        ++runs;
    }
    state.counters["files"] = double(totals.files);
    state.counters["folders"] = double(totals.folders);
    state.counters["bytes"] = double(totals.bytes);
    // Per run: one after the path, plus one a second while it walks.
    state.counters["updates_per_run"] = runs ? double(updates) / runs : 0;
}
BENCHMARK(BM_FolderSizeWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "once") == 0) {
        DirectoryTotals totals;
        int updates = 0;
        FolderSizeWalkHooks hooks;
        hooks.pathCounted = [&](const DirectoryTotals&) { ++updates; };
        hooks.progress = [&](const DirectoryTotals&) { ++updates; };
        if (!folderSizeWalk({platform::fromNative(QByteArray(argv[2]))}, totals, hooks))
            return 1;
        std::printf("%llu %llu %llu %d\n", (unsigned long long)totals.files, (unsigned long long)totals.folders,
                    (unsigned long long)totals.bytes, updates);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
