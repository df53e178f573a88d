// One file view at the scale of a large folder, as folder_scale.sh drives it:
//
//   folder_scale_bench load FOLDER        loads the folder into a shown list (sorted by name,
//                                         as every load is) and draws it, then exits at once;
//                                         the script times the whole process, as it times ls
//   folder_scale_bench kind FOLDER        the same load, then the first sort by Kind (a click
//                                         on its header) drawn, then exits
//   folder_scale_bench sorts FOLDER RUNS  the load, then RUNS rounds of a click on each sort
//                                         column's header, each drawn; the first click on
//                                         Kind, which works out the kind texts, is its own
//                                         figure
//
// Every mode prints its in-process times in milliseconds on stdout, one
// "name value" per line, and the peak resident memory ("peak_rss_kb").
// Widgets draw offscreen unless QT_QPA_PLATFORM says otherwise.
#include "ProcessCounters.h"

#include "panes/FileListSort.h"
#include "panes/FileListView.h"
#include "panes/FileViewController.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

long peakResidentKb()
{
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file)
        return 0;
    char line[256];
    long value = 0;
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            value = std::atol(line + 6);
    std::fclose(file);
    return value;
}

double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// A list the size of a pane, shown and drawn once before the load, as the
// pane's list is when the user opens a folder.
struct ShownList {
    std::shared_ptr<FileViewController> view = FileViewController::create();
    FileListView* list = nullptr;

    ShownList()
    {
        list = view->fileView();
        list->resize(900, 700);
        list->show();
        QCoreApplication::processEvents();
    }

    // What follows a click or a load until the rows are on screen: the
    // events it posted (the model's layout), then the paint.
    void draw()
    {
        QCoreApplication::processEvents();
        list->viewport()->repaint();
    }
};

double clickAndDraw(ShownList& shown, int column)
{
    QElapsedTimer clock;
    clock.start();
    shown.view->tableViewDidClickTableColumn(column);
    shown.draw();
    return msSince(clock);
}

void print(const char* name, double value)
{
    std::printf("%s %.3f\n", name, value);
}

// The view's workers and the rows are left to the exit: what the user
// waits for ends with the drawing, as ls ends with its output.
[[noreturn]] void finish()
{
    std::printf("peak_rss_kb %ld\n", peakResidentKb());
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    benchcounters::offscreenUnlessChosen();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: folder_scale_bench load|kind FOLDER\n"
                             "       folder_scale_bench sorts FOLDER RUNS\n");
        return 2;
    }
    const QString mode = args[1];
    const QString folder = args[2];

    ShownList shown;
    QElapsedTimer clock;
    clock.start();
    if (!shown.view->chDir(folder)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(folder));
        return 1;
    }
    shown.draw();
    print("load_ms", msSince(clock));
    print("rows", double(shown.view->listFiles().size()));

    if (mode == QLatin1String("load"))
        finish();
    if (mode == QLatin1String("kind")) {
        print("first_kind_sort_ms", clickAndDraw(shown, filelist::KindColumn));
        finish();
    }
    if (mode != QLatin1String("sorts")) {
        std::fprintf(stderr, "unknown mode: %s\n", qPrintable(mode));
        return 2;
    }

    const int runs = args.size() > 3 ? args[3].toInt() : 5;
    print("first_kind_sort_ms", clickAndDraw(shown, filelist::KindColumn));
    // Columns in turn, so a change of load on the machine falls on all.
    std::vector<double> times[filelist::ColumnCount];
    for (int run = 0; run < runs; ++run)
        for (int column = filelist::NameColumn; column <= filelist::KindColumn; ++column)
            times[column].push_back(clickAndDraw(shown, column));
    for (int column = filelist::NameColumn; column <= filelist::KindColumn; ++column) {
        std::vector<double>& values = times[column];
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        const QByteArray name = filelist::columnIdentifiers().at(column).toLower().toLatin1();
        std::printf("sort_%s_ms %.3f %.3f %.3f\n", name.constData(), median, values.front(), values.back());
    }
    finish();
}
