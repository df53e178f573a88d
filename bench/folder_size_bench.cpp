// Measuring a folder's size (calcDirectorySize) on the tree in
// FH_BENCH_FOLDER; or, as `folder_size_bench once FOLDER`, one measurement
// in a process of its own, its totals printed ("files folders bytes"), which
// folder_size_vs_du.sh times in turns with `du -s` on the same tree.
#include "panes/DirectorySize.h"

#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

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

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "once") == 0) {
        DirectoryTotals totals;
        if (!calcDirectorySize(QByteArray(argv[2]), totals, {}))
            return 1;
        std::printf("%llu %llu %llu\n", (unsigned long long)totals.files, (unsigned long long)totals.folders,
                    (unsigned long long)totals.bytes);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
