// Timing program for the compare engine, driven by compare_vs_cmp.sh.
//
//   compare_bench compare FIRST SECOND   the engine as the compare job runs it: on a worker
//                                        thread, with a blocking hop to the main thread for
//                                        the prepare call and after every chunk
//   compare_bench floor FIRST SECOND     the same reads and memcmp in the same two buffers,
//                                        without the engine or any hop
//
// Each prints: seconds, the result (0 same, 1 different, 2 unreadable), the bytes this process
// read from its files, and how much its peak memory grew while comparing (KiB).
#include "ProcessCounters.h"

#include "jobs/CompareFiles.h"
#include "model/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class HopHost : public CompareHost {
public:
    void waitWhilePaused() override {}
    bool isCancelled() const override { return false; }
    void prepareCompare() override { hop(); }
    void updateTotal() override { hop(); }
    int hops = 0;

private:
    void hop()
    {
        QMetaObject::invokeMethod(qApp, [this] { ++hops; }, Qt::BlockingQueuedConnection);
    }
};

long peakKiB()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reads both files chunk by chunk into two buffers and compares them.
int floorCompare(const char* first, const char* second)
{
    const int a = ::open(first, O_RDONLY);
    const int b = ::open(second, O_RDONLY);
    if (a < 0 || b < 0)
        return 2;
    const size_t chunk = size_t(copyBufferBytes());
    std::unique_ptr<char[]> one(new char[chunk]);
    std::unique_ptr<char[]> two(new char[chunk]);
    int result = 0;
    for (;;) {
        const ssize_t x = ::read(a, one.get(), chunk);
        const ssize_t y = ::read(b, two.get(), chunk);
        if (x != y || x < 0) {
            result = x < 0 || y < 0 ? 2 : 1;
            break;
        }
        if (x == 0)
            break;
        if (std::memcmp(one.get(), two.get(), size_t(x)) != 0) {
            result = 1;
            break;
        }
    }
    ::close(a);
    ::close(b);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4 || (std::strcmp(argv[1], "compare") != 0 && std::strcmp(argv[1], "floor") != 0)) {
        std::fprintf(stderr, "usage: compare_bench compare|floor FIRST SECOND\n");
        return 2;
    }
    const long peakBefore = peakKiB();
    const long long readBefore = benchcounters::bytesRead();
    QElapsedTimer timer;
    int result = 0;
    if (std::strcmp(argv[1], "floor") == 0) {
        timer.start();
        result = floorCompare(argv[2], argv[3]);
    } else {
        HopHost host;
        std::atomic<quint64> count{0};
        std::atomic<quint64> size{0};
        const QString first = QString::fromLocal8Bit(argv[2]);
        const QString second = QString::fromLocal8Bit(argv[3]);
        timer.start();
        QThread* worker = QThread::create([&] {
            result = compareFileContents(first, second, count, size, host);
        });
        QObject::connect(worker, &QThread::finished, &app, &QCoreApplication::quit);
        worker->start();
        app.exec();
        worker->wait();
        delete worker;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%.4f %d %lld %ld\n", seconds, result, benchcounters::bytesRead() - readBefore, peakKiB() - peakBefore);
    return 0;
}
