// Two costs the preferences and the information window put on the main
// thread:
// - reloadConfigAll, which the preferences send after a change of the
//   theme, with both panes of the real program showing 10,000 rows: the
//   call, and the call with the repaint of the main window it causes;
// - refresh of an information window over five pictures whose thumbnails
//   are in the desktop's cache ("warm"): the first refresh over them makes
//   and stores the thumbnails, the measured ones read them back.
// Each is the median and the worst of its runs, against one frame (16 ms)
// and 150 ms.
//
// usage: prefs_info_bench [runs, default 30]
#include "app/AppController.h"
#include "app/AppPanes.h"
#include "app/MainWindow.h"
#include "dialogs/GetInfoPanel.h"
#include "model/ColorFont.h"
#include "panes/FileViewController.h"
#include "util/BackgroundWorkers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kPictures = 5;

void isolate(const QString& home)
{
    qputenv("HOME", QFile::encodeName(home));
    for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "/.config"},
                                           std::pair{"XDG_STATE_HOME", "/.local/state"},
                                           std::pair{"XDG_CACHE_HOME", "/.cache"},
                                           std::pair{"XDG_DATA_HOME", "/.local/share"}}) {
        QDir().mkpath(home + QLatin1String(folder));
        qputenv(variable, QFile::encodeName(home + QLatin1String(folder)));
    }
}

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.back()};
}

void print(const char* what, const Figures& f, double limit)
{
    std::printf("%-44s median %7.2f ms  worst %7.2f ms  (limit %.0f ms)\n", what, f.median, f.worst, limit);
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void makeFiles(const QString& folder)
{
    QDir().mkpath(folder);
    for (int i = 0; i < kRows; ++i) {
        QFile file(folder + QStringLiteral("/item %1.txt").arg(i, 5, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
    }
}

QStringList makePictures(const QString& folder)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < kPictures; ++i) {
        QImage picture(1600, 1200, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 1600, 1200);
        gradient.setColorAt(0, QColor::fromHsv(i * 60, 200, 230));
        gradient.setColorAt(1, Qt::black);
        painter.fillRect(picture.rect(), gradient);
        painter.end();
        const QString path = folder + QStringLiteral("/photo %1.jpg").arg(i);
        picture.save(path, "JPEG", 85);
        paths << path;
    }
    return paths;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QStringLiteral("/tmp/fh-prefs-bench-XXXXXX"));
    isolate(home.path());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(5, atoi(argv[1])) : 30;

    const QString rows = home.path() + QStringLiteral("/rows");
    makeFiles(rows);
    AppController::initialize();
    AppController controller(appPanesFactory());
    controller.awakeFromNib();
    controller.window->resize(1400, 900);
    controller.window->show();
    for (PaneAccess* pane : {controller.leftPane.get(), controller.rightPane.get()})
        pane->fileViewController()->chDir(rows);
    settle(1500);
    std::printf("%zu and %zu rows\n", controller.leftPane->fileViewController()->listFiles().size(),
                controller.rightPane->fileViewController()->listFiles().size());

    // What the theme reaches: the two lists, drawn again.
    QList<QWidget*> lists;
    for (PaneAccess* pane : {controller.leftPane.get(), controller.rightPane.get()})
        lists << pane->fileViewController()->fileView()->viewport();
    const auto repaintLists = [&] {
        for (QWidget* list : lists)
            list->repaint();
    };
    std::vector<double> call;
    std::vector<double> withPaint;
    std::vector<double> paintAlone;
    for (int i = 0; i < runs; ++i) {
        // A change for the panes to take, as a colour well sends one.
        appColorFont->setTextColor(i % 2 ? Qt::black : QColor(20, 20, 20));
        QElapsedTimer clock;
        clock.start();
        controller.reloadConfigAll();
        call.push_back(clock.nsecsElapsed() / 1e6);
        repaintLists();
        withPaint.push_back(clock.nsecsElapsed() / 1e6);
        settle(20);
        clock.restart();
        repaintLists();
        paintAlone.push_back(clock.nsecsElapsed() / 1e6);
        settle(20);
    }
    print("reloadConfigAll, two panes of 10,000 rows", figures(call), 16);
    print("  with the repaint of both lists", figures(withPaint), 16);
    print("  (the repaint of both lists alone)", figures(paintAlone), 16);

    const QStringList pictures = makePictures(home.path() + QStringLiteral("/pictures"));
    const auto refreshOnce = [&] {
        auto* panel = new GetInfoPanel(GetInfoPanelHost{});
        panel->filePaths() << pictures;
        QElapsedTimer clock;
        clock.start();
        panel->refresh();
        const double ms = clock.nsecsElapsed() / 1e6;
        settle(50);
        panel->close();
        return ms;
    };
    std::printf("first refresh (makes the thumbnails): %.1f ms\n", refreshOnce());
    settle(500);
    std::vector<double> refreshes;
    for (int i = 0; i < runs; ++i)
        refreshes.push_back(refreshOnce());
    print("refresh of five warm pictures", figures(refreshes), 150);

    backgroundworkers::stopAll();
    settle(100);
    return 0;
}
