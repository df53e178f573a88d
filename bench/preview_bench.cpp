// The preview: what a text file of 50 MB costs against one of 5 KB (bytes
// read, as the kernel counts them in rchar, and the time until the text
// shows), and a photo of 24 megapixels against decoding it at the same size
// with QImageReader::setScaledSize alone, with the longest stall of the main
// thread while the preview view reads it.
//
// FH_BENCH_PHOTO uses a photo of one's own in place of the one made here.
#include "ProcessCounters.h"

#include "panes/PreviewView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

QString g_bigText;
QString g_smallText;
QString g_photo;
const QSize kBox(1200, 900);

void writeText(const QString& path, qint64 bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const QByteArray line = QByteArray("The quick brown fox jumps over the lazy dog; ").repeated(2) + '\n';
    for (qint64 written = 0; written < bytes; written += line.size())
        file.write(line);
}

void writePhoto(const QString& path)
{
    // Gradients with noise: a photo's work for the decoder, not a flat field.
    QImage image(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(noise.bounded(24));
            line[x] = qRgb((x * 255 / 6000 + n) & 255, (y * 255 / 4000 + n) & 255, ((x + y) / 40 + n) & 255);
        }
    }
    image.save(path, "JPEG", 90);
}

// The preview view shows the path; answers the time until its content is on
// screen (painted) and the longest gap between the main thread's 1 ms ticks
// until then.
// One view for the run, as the preview window is.
PreviewView& sharedView()
{
    static PreviewView* view = [] {
        auto* made = new PreviewView;
        made->resize(kBox);
        made->show();
        QCoreApplication::processEvents();
        return made;
    }();
    return *view;
}

std::pair<double, double> showInView(const QString& path)
{
    PreviewView& view = sharedView();
    view.setItemPath(QString());
    view.repaint();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    bool shown = false;
    double elapsed = 0;
    const QMetaObject::Connection done = QObject::connect(&view, &PreviewView::contentShown, [&] {
        view.repaint();
        elapsed = double(clock.nsecsElapsed()) / 1e6;
        shown = true;
    });
    clock.start();
    ticker.start();
    view.setItemPath(path);
    while (!shown)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    longestGap = std::max(longestGap, clock.nsecsElapsed() - lastTick);
    QObject::disconnect(done);
    return {elapsed, double(longestGap) / 1e6};
}

void textPreview(benchmark::State& state, const QString& path)
{
    qint64 bytes = 0;
    double worstGap = 0;
    for (auto _ : state) {
        const qint64 before = benchcounters::bytesRead();
        const auto [ms, gap] = showInView(path);
        bytes = benchcounters::bytesRead() - before;
        worstGap = std::max(worstGap, gap);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["read_KiB"] = double(bytes) / 1024.0;
    state.counters["main_stall_ms"] = worstGap;
}

void BM_TextPreview50MB(benchmark::State& state) { textPreview(state, g_bigText); }
void BM_TextPreview5KB(benchmark::State& state) { textPreview(state, g_smallText); }

void BM_PhotoScaledDecodeAlone(benchmark::State& state)
{
    for (auto _ : state) {
        QImageReader reader(g_photo);
        reader.setAutoTransform(true);
        reader.setScaledSize(reader.size().scaled(kBox, Qt::KeepAspectRatio));
        benchmark::DoNotOptimize(reader.read());
    }
}

void BM_PhotoPreviewLoad(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(previewcontent::load(g_photo, kBox));
}

void BM_PhotoPreviewShown(benchmark::State& state)
{
    double worstGap = 0;
    for (auto _ : state) {
        const auto [ms, gap] = showInView(g_photo);
        worstGap = std::max(worstGap, gap);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["main_stall_ms"] = worstGap;
}

BENCHMARK(BM_TextPreview50MB)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TextPreview5KB)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PhotoScaledDecodeAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotoPreviewLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotoPreviewShown)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    benchcounters::offscreenUnlessChosen();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/fh-preview-bench-XXXXXX"));
    g_bigText = scratch.path() + QStringLiteral("/big.txt");
    g_smallText = scratch.path() + QStringLiteral("/small.txt");
    writeText(g_bigText, qint64(50) * 1024 * 1024);
    writeText(g_smallText, 5 * 1024);
    g_photo = qEnvironmentVariable("FH_BENCH_PHOTO");
    if (g_photo.isEmpty()) {
        g_photo = scratch.path() + QStringLiteral("/photo.jpg");
        writePhoto(g_photo);
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
