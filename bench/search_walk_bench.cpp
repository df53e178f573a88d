// One run of the search walk, timed inside the process, for
// bench/search_vs_find_grep.sh, which alternates it with find and grep:
//
//   search_walk_bench name <folder> <mask>        like find <folder> -name <mask>
//   search_walk_bench content <folder> <text>     like grep -r -l -F <text> <folder>
//   search_walk_bench content-i <folder> <text>   like LC_ALL=C grep -r -l -i -F
//
// Prints the seconds, the number of results and the peak resident memory in
// KiB before and after the walk.
#include "dialogs/SearchWalk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

class CountingHost : public SearchWalkHost {
public:
    FolderOptions options;
    std::vector<std::shared_ptr<FileData>> results;
    bool isPaused() const override { return false; }
    void waitWhilePaused() override {}
    bool isCancelled() const override { return false; }
    FolderOptions folderOptions() override { return options; }
    void itemSearching(const QString&) override {}
    void itemAdded() override {}
    void addResult(std::shared_ptr<FileData> result) override { results.push_back(std::move(result)); }
};

long peakKiB()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s name|content|content-i <folder> <mask or text>\n", argv[0]);
        return 2;
    }
    const bool byName = std::strcmp(argv[1], "name") == 0;
    SearchCriteria criteria;
    CountingHost host;
    host.options.includeHidden = true;
    if (byName)
        criteria.filters = QStringList{QString::fromLocal8Bit(argv[3])};
    else
        criteria.findText = QString::fromLocal8Bit(argv[3]);
    host.options.caseSensitive = std::strcmp(argv[1], "content") == 0;

    const long before = peakKiB();
    QElapsedTimer timer;
    timer.start();
    searchDirectory(QString::fromLocal8Bit(argv[2]), criteria, host);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%.6f %zu %ld %ld\n", seconds, host.results.size(), before, peakKiB());
    return 0;
}
