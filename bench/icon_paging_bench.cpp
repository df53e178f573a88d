// Paging through a folder of 10,000 photos (640 x 480 JPEGs) in list mode:
// first one page every 50 ms for 10 s, faster than the icon worker's 0.25 s
// delay, then one page every 0.4 s for 10 s, so an icon run fills each page
// in between. Reports, per part, the thumbnail requests, the icons made and
// the longest main-thread time any one frame spent on icon work (the
// workers' hops to the main thread, starting and stopping them, and the row
// redraws they asked for), against the 16 ms of a frame.
//
// The folder is FH_BENCH_FOLDER when set, else a temporary folder made here;
// the thumbnail cache is a fresh temporary one either way, so every photo is
// decoded once.
//
// usage: icon_paging_bench [seconds per part, default 10]
#include "panes/FileListView.h"
#include "panes/FileViewController.h"
#include "util/BackgroundWorkers.h"
#include "util/FilePreview.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

constexpr int kPhotos = 10000;

// Whether a handler now running on the main thread is icon work, and how
// long the current frame has spent on such work.
qint64 g_frameIconNanoseconds = 0;
QObject* g_view = nullptr;

class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        // The workers' hops arrive as calls posted to the application; the
        // redraws they ask for as calls posted to the view.
        const bool iconWork = event->type() == QEvent::MetaCall && (receiver == this || receiver == g_view);
        if (!iconWork)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const bool result = QApplication::notify(receiver, event);
        g_frameIconNanoseconds += clock.nsecsElapsed();
        return result;
    }
};

class PagingView : public FileViewController {
public:
    int iconRuns = 0;

protected:
    friend class FileViewController;
    PagingView() = default;
    bool isShownInPane() override { return true; }
    void loadIcons() override
    {
        QElapsedTimer clock;
        clock.start();
        ++iconRuns;
        FileViewController::loadIcons();
        g_frameIconNanoseconds += clock.nsecsElapsed();
    }
    void calcSubDirs() override
    {
        QElapsedTimer clock;
        clock.start();
        FileViewController::calcSubDirs();
        g_frameIconNanoseconds += clock.nsecsElapsed();
    }
};

void makePhotos(const QString& folder)
{
    for (int i = 0; i < kPhotos; ++i) {
        QImage photo(640, 480, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient gradient(0, 0, 640, 480);
        gradient.setColorAt(0, QColor::fromHsv(i % 360, 200, 230));
        gradient.setColorAt(1, QColor::fromHsv((i * 7) % 360, 255, 90));
        painter.fillRect(photo.rect(), gradient);
        painter.end();
        photo.save(QStringLiteral("%1/photo-%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0')), "JPEG", 80);
    }
}

struct PartResult {
    int pages = 0;
    int frames = 0;
    int thumbnailRequests = 0;
    int iconRuns = 0;
    qint64 longestIconFrameNs = 0;
    qint64 longestFrameNs = 0;
};

std::atomic<int> g_thumbnailRequests{0};

PartResult page(PagingView& view, FileListView& list, int intervalMs, int seconds)
{
    PartResult result;
    const int requestsBefore = g_thumbnailRequests.load();
    const int runsBefore = view.iconRuns;
    QElapsedTimer clock;
    clock.start();
    qint64 nextPage = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        QElapsedTimer frame;
        frame.start();
        g_frameIconNanoseconds = 0;
        if (clock.elapsed() >= nextPage) {
            QScrollBar* bar = list.verticalScrollBar();
            bar->setValue(bar->value() + bar->pageStep());
            ++result.pages;
            nextPage += intervalMs;
        }
        QCoreApplication::processEvents();
        result.longestIconFrameNs = std::max(result.longestIconFrameNs, g_frameIconNanoseconds);
        result.longestFrameNs = std::max(result.longestFrameNs, frame.nsecsElapsed());
        ++result.frames;
        QThread::msleep(2);
    }
    result.thumbnailRequests = g_thumbnailRequests.load() - requestsBefore;
    result.iconRuns = view.iconRuns - runsBefore;
    return result;
}

void print(const char* name, const PartResult& r)
{
    std::printf("%-22s pages %4d  frames %5d  icon runs %3d  thumbnail requests %5d  "
                "longest icon work in a frame %6.2f ms  longest frame %6.2f ms\n",
                name, r.pages, r.frames, r.iconRuns, r.thumbnailRequests, double(r.longestIconFrameNs) / 1e6,
                double(r.longestFrameNs) / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir cache(QStringLiteral("/tmp/fh-icon-bench-cache-XXXXXX"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    QTemporaryDir made(QStringLiteral("/tmp/fh-icon-bench-XXXXXX"));
    QString folder = qEnvironmentVariable("FH_BENCH_FOLDER");
    if (folder.isEmpty()) {
        folder = made.path();
        std::printf("making %d photos in %s\n", kPhotos, qPrintable(folder));
        makePhotos(folder);
    }

    filepreview::setSourceForTesting([](const QString& path, const QSize& size) {
        ++g_thumbnailRequests;
        return filepreview::thumbnailOfFile(path, size);
    });
    auto view = FileViewController::create<PagingView>();
    g_view = view.get();
    FileListView* list = view->fileView();
    list->resize(900, 700);
    list->show();
    view->chDir(folder);
    QCoreApplication::processEvents();
    std::printf("%zu rows, %d visible\n", view->listFiles().size(),
                int(list->visibleRows().second - list->visibleRows().first));

    // The first screen is filled before paging starts, as a user would see it.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    print("every 50 ms (fast):", page(*view, *list, 50, seconds));
    print("every 0.4 s (slow):", page(*view, *list, 400, seconds));
    backgroundworkers::stopAll();
    view->uninstallFileMonitor();
    return 0;
}
