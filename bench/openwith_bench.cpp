// The Open With builder over 40 desktop entries of the bench's own, warm,
// against the floor of the bare GIO query loop it stands on (the content
// type, the default, recommended and all applications, each entry's id,
// file, name and icon); the builder's figure is a whole build, from the
// request to both submenus rebuilt on the main thread. Counter main_max_ms:
// the longest the main thread was kept from its event loop while builds
// ran, against the 16 ms of a frame.
//
// Then Select All and Invert Selection on a list of 100,000 rows, each as
// the command runs (the active view found from the focus, the marks, the
// status line) and with the repaint it causes.
#include "app/AppController.h"
#include "app/MainWindow.h"
#include "app/OpenWithMenu.h"
#include "model/Settings.h"
#include "panes/FileListView.h"
#include "panes/FileViewController.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

namespace {

constexpr int kEntries = 40;
constexpr int kRows = 100000;

QTemporaryDir& stage()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fh-openwith-bench-XXXXXX"));
    return dir;
}

QString stageFile(const QString& name, const QByteArray& contents)
{
    const QString path = stage().path() + QLatin1Char('/') + name;
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
    return path;
}

// Forty applications for text files, some with theme icons, in XDG folders
// of the bench's own; set before GLib first reads its folders.
QString setUpApplications()
{
    const char* const icons[] = {"text-x-generic", "accessories-text-editor", "utilities-terminal", "", "folder",
                                 "no-such-icon"};
    for (int i = 0; i < kEntries; ++i)
        stageFile(QStringLiteral("data/applications/fh-bench-%1.desktop").arg(i),
                  "[Desktop Entry]\nType=Application\nName=Bench Application " + QByteArray::number(i)
                      + "\nExec=true %F\nMimeType=text/plain;\nIcon=" + icons[i % 6] + "\n");
    QFile::link(QStringLiteral("/usr/share/mime"), stage().path() + QStringLiteral("/data/mime"));
    QFile::link(QStringLiteral("/usr/share/icons"), stage().path() + QStringLiteral("/data/icons"));
    QProcess::execute(QStringLiteral("update-desktop-database"), {stage().path() + QStringLiteral("/data/applications")});
    qputenv("XDG_DATA_DIRS", QFile::encodeName(stage().path() + QStringLiteral("/data")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(stage().path() + QStringLiteral("/home-data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(stage().path() + QStringLiteral("/config")));
    return stageFile(QStringLiteral("notes.txt"), "some words\n");
}

const QString& benchFile()
{
    static const QString path = setUpApplications();
    return path;
}

int countApps(GList* list)
{
    int n = 0;
    for (GList* item = list; item; item = item->next) {
        GAppInfo* info = G_APP_INFO(item->data);
        n += g_app_info_get_id(info) && g_app_info_get_display_name(info) && g_app_info_get_icon(info) != nullptr;
        if (G_IS_DESKTOP_APP_INFO(info))
            n += g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)) != nullptr;
    }
    return n;
}

void BM_BareGioQueryLoop(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(benchFile());
    int found = 0;
    for (auto _ : state) {
        GFile* file = g_file_new_for_path(path.constData());
        GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE,
                                            nullptr, nullptr);
        const char* type = g_file_info_get_content_type(info);
        GAppInfo* preferred = g_app_info_get_default_for_type(type, FALSE);
        GList* recommended = g_app_info_get_recommended_for_type(type);
        GList* all = g_app_info_get_all_for_type(type);
        found = countApps(recommended) + countApps(all);
        benchmark::DoNotOptimize(found);
        g_list_free_full(all, g_object_unref);
        g_list_free_full(recommended, g_object_unref);
        if (preferred)
            g_object_unref(preferred);
        g_object_unref(info);
        g_object_unref(file);
    }
    state.counters["fields"] = found;
}
BENCHMARK(BM_BareGioQueryLoop)->Unit(benchmark::kMillisecond);

void BM_OpenWithBuild(benchmark::State& state)
{
    const QString path = benchFile();
    QMenu main;
    QMenu context;
    for (QMenu* menu : {&main, &context}) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Other App..."))->setObjectName(QStringLiteral("cmdOpenAppBrowse:"));
    }
    OpenWithMenu builder({&main, &context}, [](const QString&, QObject*) {});
    int installed = 0;
    QObject::connect(&builder, &OpenWithMenu::installed, [&installed] { ++installed; });

    // How long the main thread goes without its event loop: the longest gap
    // between the ticks of a 1 ms timer, as the main thread's own processor
    // time (what it spent working) and as wall time (which on a loaded
    // machine also holds the time other processes had the processor).
    const auto threadNanoseconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    };
    QElapsedTimer clock;
    qint64 lastWall = 0;
    qint64 lastBusy = 0;
    qint64 longestWall = 0;
    qint64 longestBusy = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 wall = clock.nsecsElapsed();
        const qint64 busy = threadNanoseconds();
        longestWall = std::max(longestWall, wall - lastWall);
        longestBusy = std::max(longestBusy, busy - lastBusy);
        lastWall = wall;
        lastBusy = busy;
    });

    // A build whose entries differ from the installed ones rebuilds both
    // menus: the frequent list alternates.
    const QString frequent = stage().path() + QStringLiteral("/data/applications/fh-bench-7.desktop");
    bool withFrequent = false;
    const auto build = [&] {
        const int before = installed;
        withFrequent = !withFrequent;
        builder.reload({path, false, withFrequent ? QStringList{frequent} : QStringList{}});
        while (installed == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    build(); // warm: GIO's folders read, the icons drawn once
    build();
    clock.start();
    lastWall = 0;
    lastBusy = threadNanoseconds();
    tick.start();
    for (auto _ : state)
        build();
    tick.stop();
    state.counters["entries"] = double(builder.listApps().size());
    state.counters["main_max_ms"] = double(longestBusy) / 1e6;
    state.counters["main_max_wall_ms"] = double(longestWall) / 1e6;
}
BENCHMARK(BM_OpenWithBuild)->Unit(benchmark::kMillisecond);

// --- Select All and Invert on 100,000 rows ------------------------------------------------

class BenchView : public FileViewController {
public:
    using FileViewController::listFilesForUpdate;

protected:
    friend class FileViewController;
    BenchView() = default;
};

// One pane showing one view: its list and its status line.
class BenchPane : public PaneAccess {
public:
    explicit BenchPane(std::shared_ptr<FileViewController> view) : view_(std::move(view))
    {
        root_ = new QWidget;
        auto* layout = new QVBoxLayout(root_);
        layout->addWidget(view_->fileView());
        layout->addWidget(view_->infoBar());
    }
    QWidget* view() const override { return root_; }
    FileViewController* fileViewController() const override { return view_.get(); }
    QWidget* fileView() const override { return view_->fileView(); }
    void saveSetting() override {}
    bool isUnmountable() const override { return false; }
    bool canReopenClosedTab() const override { return false; }
    void perform(const QString&, QObject*) override {}
    void clickVolumesPopup() override {}
    void updateTabViewPath(const QString&) override {}
    void reloadConfigAll() override {}
    void selectNextTab(bool) override {}

private:
    std::shared_ptr<FileViewController> view_;
    QWidget* root_ = nullptr;
};

class BenchViews : public FileViewAccess {
public:
    FileViewController* fileViewOfWidget(const QWidget* widget) const override
    {
        for (FileViewController* view : views)
            if (widget == view->fileView())
                return view;
        return nullptr;
    }
    QWidget* currentView(FileViewController* view) const override { return view ? view->fileView() : nullptr; }
    std::vector<std::shared_ptr<FileData>> selectedItems(FileViewController* view) const override
    {
        return view->selectedItems();
    }
    qint64 selectedIndex(FileViewController* view) const override { return view->selectedIndex(); }
    bool selectItem(FileViewController* view, const QString& name) override { return view->selectItem(name); }
    void sortByColumn(FileViewController*, const QString&, bool) override {}
    void popupMenu(FileViewController*) override {}
    void reloadData(FileViewController* view) override { view->reloadData(); }
    void updateThumbnailSize(FileViewController*) override {}

    std::vector<FileViewController*> views;
};

struct ShownController {
    std::shared_ptr<BenchView> left = FileViewController::create<BenchView>();
    std::shared_ptr<BenchView> right = FileViewController::create<BenchView>();
    std::unique_ptr<AppController> controller;

    ShownController()
    {
        filelist::FileRows& rows = left->listFilesForUpdate();
        rows.push_back(std::make_shared<FileData>(QStringLiteral("/bench"), QStringLiteral(".."), QString(), 0,
                                                  QDateTime(), 0, FileDataTypeUpDirectory, QImage(),
                                                  FileData::AddedDate{}));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < kRows; ++i)
            rows.push_back(std::make_shared<FileData>(
                QStringLiteral("/bench"), QStringLiteral("Item %1").arg(i), QStringLiteral("txt"), quint64(i),
                now, 0644, i % 20 == 0 ? FileDataTypeFolder : FileDataTypeFile, QImage(), FileData::AddedDate{}));
        left->reloadData();

        PanesFactory panes;
        panes.createFileViewAccess = [this] {
            auto access = std::make_unique<BenchViews>();
            access->views = {left.get(), right.get()};
            return std::unique_ptr<FileViewAccess>(std::move(access));
        };
        panes.createPane = [this](PaneSide side) -> std::unique_ptr<PaneAccess> {
            return std::make_unique<BenchPane>(side == PaneSide::Left ? left : right);
        };
        AppController::initialize();
        controller = std::make_unique<AppController>(panes);
        controller->awakeFromNib();
        controller->window->resize(1200, 800);
        controller->window->show();
        controller->window->activateWindow();
        QCoreApplication::processEvents();
        left->selectIndexes(std::vector<qint64>{kRows / 2}, false);
        left->fileView()->setFocus();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void run(const char* command)
    {
        controller->performCommand(QString::fromLatin1(command), nullptr);
        left->fileView()->viewport()->repaint();
    }
};

void BM_MarkAllRows(benchmark::State& state)
{
    ShownController shown;
    const char* command = state.range(0) == 0 ? "selectAll:" : "cmdInvertSelection:";
    for (auto _ : state)
        shown.run(command);
    state.SetLabel(command);
    state.counters["status_ok"] = shown.left->infoText().contains(QStringLiteral("marked")) ? 1 : 0;
}
BENCHMARK(BM_MarkAllRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchFile(); // the XDG folders before anything asks GLib
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
