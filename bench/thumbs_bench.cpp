// The thumbnail grid over a folder of 10,000 photos (20 photos of 2048 x 1536,
// each linked 500 times), in a real window: run it under an X server (see
// thumbs.sh). Reports:
//   - the first screen final: from the grid's first paint, once its cells are
//     laid out, until every cell on screen shows its final picture, with an empty thumbnail cache (cold)
//     and again with the cache the cold run wrote (cached), against a floor
//     that decodes the same files on as many threads: the JPEGs with
//     QImageReader::setScaledSize (cold) and the cache's PNGs (cached);
//   - main-thread stalls while the grid scrolls at 60 wheel steps a second,
//     then a page every 0.4 s: a probe timer asks for every 2 ms, and each
//     gap beyond that is a stall (p99 and max, against the 16 ms of a frame),
//     beside the same probe while the grid stands still (the machine's own);
//   - the resident memory beyond the program's start and the pictures' cache,
//     against the cache's 128 MiB budget, and the most threads at once.
//
// The folder is FH_BENCH_FOLDER when set (the photos are made there when it
// is empty), else a temporary folder made here.
//
// usage: thumbs_bench [seconds of wheel scrolling, default 20] [seconds of paging, default 10]
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "panes/GridPictures.h"
#include "panes/ImageBrowserView.h"
#include "platform/ThreadPriority.h"
#include "platform/ThumbnailCache.h"
#include "util/BackgroundWorkers.h"
#include "util/FilePreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDistinctPhotos = 20;
constexpr int kLinksEach = 500;
constexpr int kPoolThreads = 4;

void makePhotos(const QString& folder)
{
    QRandomGenerator random(20);
    for (int i = 0; i < kDistinctPhotos; ++i) {
        // Smooth shapes under fine grain, so the decoder works as on a photo.
        QImage photo(2048, 1536, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient sky(0, 0, 0, 1536);
        sky.setColorAt(0, QColor::fromHsv((i * 37) % 360, 120, 240));
        sky.setColorAt(1, QColor::fromHsv((i * 37 + 90) % 360, 200, 80));
        painter.fillRect(photo.rect(), sky);
        for (int shape = 0; shape < 60; ++shape) {
            painter.setBrush(QColor::fromHsv(random.bounded(360), 150 + random.bounded(100), 60 + random.bounded(190)));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint(random.bounded(2048), random.bounded(1536)), 40 + random.bounded(300),
                                40 + random.bounded(200));
        }
        painter.end();
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                const int grain = int(random.bounded(24)) - 12;
                const QRgb p = line[x];
                line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                               std::clamp(qBlue(p) + grain, 0, 255));
            }
        }
        const QString first = QStringLiteral("%1/photo-%2.jpg").arg(folder).arg(i * kLinksEach, 5, 10, QLatin1Char('0'));
        photo.save(first, "JPEG", 90);
        for (int copy = 1; copy < kLinksEach; ++copy) {
            const QString link =
                QStringLiteral("%1/photo-%2.jpg").arg(folder).arg(i * kLinksEach + copy, 5, 10, QLatin1Char('0'));
            ::link(QFile::encodeName(first).constData(), QFile::encodeName(link).constData());
        }
    }
}

qint64 statusValue(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').first().toLongLong();
    return 0;
}

qint64 residentKiB() { return statusValue("VmRSS:"); }
qint64 threadCount() { return statusValue("Threads:"); }

// Runs the work on as many threads as the pool has, as nice as the pool's,
// and answers the wall time.
double onThreads(const QStringList& paths, const std::function<void(const QString&)>& work)
{
    QElapsedTimer clock;
    clock.start();
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kPoolThreads; ++t)
        threads.emplace_back([&] {
            platform::lowerCurrentThreadPriority(filepreview::kPoolNiceIncrement);
            for (int i = next++; i < paths.size(); i = next++)
                work(paths.at(i));
        });
    for (std::thread& thread : threads)
        thread.join();
    return double(clock.nsecsElapsed()) / 1e6;
}

// The main thread's stalls: a probe asks every 2 ms.
class StallProbe {
public:
    StallProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0)
                gaps_.push_back(std::max<qint64>(0, now - last_ - 2'000'000));
            last_ = now;
            maxThreads_ = std::max(maxThreads_, threadCount());
        });
    }
    void start()
    {
        gaps_.clear();
        last_ = -1;
        clock_.start();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    double percentileMs(double p) const
    {
        if (gaps_.empty())
            return 0;
        std::vector<qint64> sorted = gaps_;
        std::sort(sorted.begin(), sorted.end());
        return double(sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))]) / 1e6;
    }
    double maxMs() const { return gaps_.empty() ? 0 : double(*std::max_element(gaps_.begin(), gaps_.end())) / 1e6; }
    qint64 maxThreads() const { return maxThreads_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    std::vector<qint64> gaps_;
    qint64 maxThreads_ = 0;
};

void runFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double g_layoutMs = 0;

struct Shown {
    std::shared_ptr<FileViewController> view;
    std::unique_ptr<QWidget> window;
};

// A grid of the folder in a window; answers once its first screen is final,
// with the milliseconds from its first paint.
double showGrid(Shown& shown, const QString& folder)
{
    FileViewController::folderViewModes().insert(folder, true);
    shown.view = FileViewController::create();
    shown.window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(shown.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shown.view->viewStack());
    shown.window->resize(1400, 900);
    shown.window->show();
    runFor(200);
    shown.view->chDir(folder);
    ImageBrowserView* grid = shown.view->imageView();
    // The cells' layout, which the grid makes once per folder and size.
    QElapsedTimer laying;
    laying.start();
    grid->doItemsLayout();
    g_layoutMs = double(laying.nsecsElapsed()) / 1e6;
    QElapsedTimer clock;
    clock.start();
    grid->viewport()->repaint();
    while (!grid->visibleCellsReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return double(clock.nsecsElapsed()) / 1e6;
}

QStringList firstScreenFiles(FileViewController& view)
{
    const auto [first, last] = view.imageView()->visibleItemIndexes();
    QStringList paths;
    for (qint64 i = std::max<qint64>(first, 0); i <= last; ++i)
        if (!view.listFiles()[size_t(i)]->isDirectory())
            paths << view.listFiles()[size_t(i)]->getFullPath();
    return paths;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir cache(QStringLiteral("/tmp/fh-thumbs-bench-cache-XXXXXX"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QApplication app(argc, argv);
    const int wheelSeconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int pageSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    appSettings->setSizeOfThumbnail(0.333);

    QTemporaryDir made(QStringLiteral("/tmp/fh-thumbs-bench-XXXXXX"));
    QString folder = qEnvironmentVariable("FH_BENCH_FOLDER");
    if (folder.isEmpty())
        folder = made.path();
    QDir().mkpath(folder);
    if (QDir(folder).isEmpty()) {
        std::printf("making %d photos (%d distinct) in %s\n", kDistinctPhotos * kLinksEach, kDistinctPhotos,
                    qPrintable(folder));
        makePhotos(folder);
    }
    runFor(100);
    const qint64 startKiB = residentKiB();

    // Cold: nothing cached anywhere.
    Shown shown;
    const double cold = showGrid(shown, folder);
    const QStringList files = firstScreenFiles(*shown.view);
    const qint64 shownKiB = residentKiB();
    const int edge = shown.view->imageView()->cellLayout().edge;
    const int classSize = platform::thumbnailClassFor(edge);
    const double coldFloor = onThreads(files, [classSize](const QString& path) {
        QImageReader reader(path);
        const QSize size = reader.size().scaled(classSize, classSize, Qt::KeepAspectRatio);
        reader.setScaledSize(size);
        reader.read();
    });
    // Cached: the desktop's cache as the cold run wrote it; the pictures in
    // memory forgotten.
    shown.view->uninstallFileMonitor();
    shown = Shown();
    GridPictures::shared().clear();
    const double cached = showGrid(shown, folder);
    const double cachedFloor = onThreads(files, [classSize](const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        QImageReader reader(QString::fromUtf8(
            platform::thumbnailFilePath(platform::thumbnailUri(native), classSize)));
        reader.read();
    });
    std::printf("first screen of %lld pictures at edge %d (cache class %d), after the layout of the %zu cells "
                "(%.1f ms):\n",
                qlonglong(files.size()), edge, classSize, shown.view->listFiles().size(), g_layoutMs);
    std::printf("  cold   %7.1f ms   floor %7.1f ms   ratio %.2f\n", cold, coldFloor, cold / coldFloor);
    std::printf("  cached %7.1f ms   floor %7.1f ms   ratio %.2f\n", cached, cachedFloor, cached / cachedFloor);

    ImageBrowserView* grid = shown.view->imageView();
    QScrollBar* bar = grid->verticalScrollBar();
    StallProbe probe;

    // The machine's own noise: the probe alone, the grid still.
    probe.start();
    runFor(3000);
    probe.stop();
    std::printf("still, 3 s: stalls p99 %6.2f ms  max %6.2f ms\n", probe.percentileMs(0.99), probe.maxMs());

    // Wheel steps at 60 a second: each notch three steps.
    QTimer wheel;
    wheel.setTimerType(Qt::PreciseTimer);
    wheel.setInterval(16);
    QObject::connect(&wheel, &QTimer::timeout, [bar] { bar->setValue(bar->value() + 3 * bar->singleStep()); });
    probe.start();
    wheel.start();
    runFor(wheelSeconds * 1000);
    wheel.stop();
    probe.stop();
    std::printf("wheel, 60 steps/s for %d s: stalls p99 %6.2f ms  max %6.2f ms  (at row %d of %d)\n", wheelSeconds,
                probe.percentileMs(0.99), probe.maxMs(), bar->value() / grid->gridSize().height(),
                int(grid->numberOfRows()));
    const qint64 threadsWheel = probe.maxThreads();

    QTimer pages;
    pages.setInterval(400);
    QObject::connect(&pages, &QTimer::timeout, [bar] { bar->setValue(bar->value() + bar->pageStep()); });
    probe.start();
    pages.start();
    runFor(pageSeconds * 1000);
    pages.stop();
    runFor(1000);
    probe.stop();
    std::printf("pages every 0.4 s for %d s: stalls p99 %6.2f ms  max %6.2f ms\n", pageSeconds,
                probe.percentileMs(0.99), probe.maxMs());

    const qint64 endKiB = residentKiB();
    std::printf("resident memory: %lld MiB at start, %lld MiB with the first screen, %lld MiB at the end: +%lld MiB "
                "while scrolling, with %lld MiB of pictures kept (the budget: %lld MiB)\n",
                startKiB / 1024, shownKiB / 1024, endKiB / 1024, (endKiB - shownKiB) / 1024,
                qlonglong(GridPictures::shared().bytes() >> 20), qlonglong(GridPictures::kBudgetBytes >> 20));
    std::printf("threads at most: %lld while wheeling, %lld while paging; thumbnail pool %d\n",
                qlonglong(threadsWheel), qlonglong(probe.maxThreads()), filepreview::threadCount());
    backgroundworkers::stopAll();
    shown.view->uninstallFileMonitor();
    return 0;
}
