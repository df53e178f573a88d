// Measuring a folder's size (calcDirectorySize) on the tree in
// FH_BENCH_FOLDER; folder_size_vs_du.sh makes a tree of 200 folders of 100
// files each and runs `du -s` on it in the same run.
#include "panes/DirectorySize.h"

#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

void BM_CalcDirectorySize(benchmark::State& state)
{
    const QByteArray folder = QFile::encodeName(qEnvironmentVariable("FH_BENCH_FOLDER"));
    DirectoryTotals totals;
    for (auto _ : state) {
        totals = DirectoryTotals();
        if (!calcDirectorySize(folder, totals, {}))
            state.SkipWithError("the folder could not be measured");
    }
    state.counters["files"] = double(totals.files);
    state.counters["folders"] = double(totals.folders);
    state.counters["bytes"] = double(totals.bytes);
}
BENCHMARK(BM_CalcDirectorySize)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
