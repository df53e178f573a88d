// The information window's count (folderSizeWalk) over the tree in
// FH_BENCH_FOLDER, as its size thread runs it: one path, progress on the
// windows' own clock. infosize_vs_du.sh makes the trees and runs
// `du -s --apparent-size` on them in the same run.
#include "dialogs/GetInfoSizeWalk.h"

#include "platform/NativeName.h"

#include <QString>

#include <benchmark/benchmark.h>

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

BENCHMARK_MAIN();
