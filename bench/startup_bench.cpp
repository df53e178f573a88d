// The start of the program as main() runs it, watched from inside: when the
// main window is first exposed (mapped by the window manager) and when each
// pane's list has been drawn in its final form, that is the first paint
// after which neither its rows nor its columns change again. Run by
// startup.sh on a display of its own with a fresh home folder (a new user).
//
// Prints "map_ms", the time from main() to the first expose, and one
// "pane_drawn_after_map_ms" per list shown, then exits without quitting
// (nothing of the new user's settings is written).
#include "app/AppController.h"
#include "app/AppPanes.h"
#include "panes/FileListView.h"
#include "util/SystemHelpers.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// What a list looks like when it paints: its row count and column widths.
using Look = std::vector<int>;

Look lookOf(const FileListView* list)
{
    Look look{list->model() ? list->model()->rowCount() : 0};
    const QHeaderView* header = list->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        look.push_back(header->isSectionHidden(header->logicalIndex(visual))
                           ? 0
                           : header->sectionSize(header->logicalIndex(visual)));
    return look;
}

class StartWatch : public QObject {
public:
    explicit StartWatch(const QElapsedTimer& clock)
        : clock_(clock)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && mapMs_ < 0) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed()) {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (qobject_cast<QMainWindow*>(top) && top->windowHandle() == window)
                        mapMs_ = ms();
            }
        } else if (event->type() == QEvent::Paint) {
            if (auto* list = qobject_cast<FileListView*>(watched->parent());
                list && watched == list->viewport())
                paints_[list].push_back({ms(), lookOf(list)});
        }
        return false;
    }

    [[noreturn]] void report()
    {
        std::printf("map_ms %.1f\n", mapMs_);
        for (const auto& [list, paints] : paints_) {
            if (!list->isVisible() || paints.empty())
                continue;
            // The first paint of the trailing run that shows the final look.
            const Look& final = paints.back().look;
            size_t first = paints.size() - 1;
            while (first > 0 && paints[first - 1].look == final)
                --first;
            std::printf("pane_drawn_after_map_ms %.1f\n", paints[first].ms - mapMs_);
        }
        std::fflush(stdout);
        std::_Exit(0);
    }

private:
    struct Paint {
        double ms;
        Look look;
    };

    double ms() const { return double(clock_.nsecsElapsed()) / 1e6; }

    const QElapsedTimer& clock_;
    double mapMs_ = -1;
    std::map<const FileListView*, std::vector<Paint>> paints_;
};

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    StartWatch watch(clock);
    app.installEventFilter(&watch);
    QGuiApplication::setDesktopFileName(QStringLiteral("fernhollow"));

    // As main() does, without a second instance's hand-over.
    applyApplicationAppearance();
    AppController::initialize();
    AppController controller(appPanesFactory());
    controller.awakeFromNib();
    QTimer::singleShot(0, &controller, &AppController::applicationDidFinishLaunching);
    // Long enough for any timer of the start to have fired.
    const int watchMs = argc > 1 ? std::atoi(argv[1]) : 3000;
    QTimer::singleShot(watchMs, [&watch] { watch.report(); });
    return app.exec();
}
