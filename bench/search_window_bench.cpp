// The find window while it searches, on the offscreen platform:
//
//   search_window_bench <tree> <folder with a big file>
//
// 1. A 10 ms heartbeat timer on the main thread during a search of every
//    name and during a content search of the tree: how late it ever fires.
// 2. Clear, and closing the window, in the middle of reading the big file:
//    how long until the worker has ended.
// Run by bench/search_vs_find_grep.sh after the engine figures.
#include "dialogs/SearchPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {

class BenchHost : public SearchPanelHost {
public:
    FileViewController* fileViewController() override { return nullptr; }
    QImage iconForFile(const QString&) override { return QImage(); }
    void writeFileList(const QStringList&, bool) override {}
    bool hasQuickLook() override { return false; }
    void showQuickLookPath(const QString&, QWidget*) override {}
    void setQuickLookItemPath(const QString&) override {}
    void hideQuickLook() override {}
    QList<QKeySequence> shortcutsFor(const QString&) override { return {}; }
};

void start(SearchPanel& panel, const QString& location, const QString& masks, const QString& text)
{
    panel.cbFindItem->setEditText(masks);
    panel.cbLocation->setEditText(location);
    panel.chkText->setChecked(!text.isEmpty());
    panel.txtFindText->setText(text);
    panel.txtSearching->clear();
    panel.searchButton->click();
}

// The latest a 10 ms heartbeat fired, in ms, while the search ran.
double heartbeatDuring(SearchPanel& panel, const QString& location, const QString& masks, const QString& text,
                       qsizetype& results)
{
    QElapsedTimer clock;
    double worst = 0;
    qint64 last = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, double(now - last) / 1e6 - 10.0);
        last = now;
    });
    start(panel, location, masks, text);
    clock.start();
    beat.start();
    while (panel.txtSearching->text() != QLatin1String("[Search Completed !!]") || panel.isWorking())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    beat.stop();
    results = qsizetype(panel.listItems().size());
    return worst;
}

// ms from the stop to the worker's end, after reading the big file for 300 ms.
double endAfter(SearchPanel& panel, const QString& bigFolder, bool byClose)
{
    panel.showWindow();
    start(panel, bigFolder, QStringLiteral("*"), QStringLiteral("fernquartz"));
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!panel.isWorking())
        return -1; // the file was read before the stop
    QElapsedTimer clock;
    clock.start();
    if (byClose)
        panel.close();
    else
        panel.cmdClear();
    while (panel.isWorking())
        QThread::usleep(200);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <tree> <folder with a big file>\n", argv[0]);
        return 2;
    }
    const QString tree = QString::fromLocal8Bit(argv[1]);
    const QString big = QString::fromLocal8Bit(argv[2]);
    SearchPanel panel(std::make_unique<BenchHost>());
    panel.showWindow();
    qsizetype results = 0;
    const double byName = heartbeatDuring(panel, tree, QStringLiteral("*"), QString(), results);
    std::printf("heartbeat, every name:      latest %.1f ms late (%lld results)\n", byName, qlonglong(results));
    const double byContent = heartbeatDuring(panel, tree, QStringLiteral("*"), QStringLiteral("fernquartz"), results);
    std::printf("heartbeat, content:         latest %.1f ms late (%lld results)\n", byContent, qlonglong(results));
    std::printf("Clear mid-file:             worker ended after %.1f ms\n", endAfter(panel, big, false));
    std::printf("closing the window mid-file: worker ended after %.1f ms\n", endAfter(panel, big, true));
    return 0;
}
