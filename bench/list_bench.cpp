// The file list on a folder of 100,000 rows: sorting by each column, the
// re-sort of a header click, and one key press that moves the cursor or marks
// a row, each with the repaint it causes. A key press must stay well under
// one frame (16 ms).
#include "panes/FileListSort.h"
#include "panes/FileListView.h"
#include "panes/FileViewController.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

#include <random>

namespace {

// Counts the generated rows only; makeRows puts a ".." row ahead of them, so a list holds 100,001
// rows.
constexpr int kRows = 100000;

// A file view whose rows the benchmark sets directly.
class BenchView : public FileViewController {
public:
    using FileViewController::listFilesForUpdate;

protected:
    // create<BenchView>() is a member of FileViewController and needs this friendship to reach the
    // protected constructor.
    friend class FileViewController;
    BenchView() = default;
};

// Builds the ".." row and then count random rows. The seed is fixed, so one build gets the same
// names and sizes on every run; the dates are offsets from the current time.
filelist::FileRows makeRows(int count, bool withKinds)
{
    static const char* const extensions[] = {"txt", "jpg", "png", "c", "h", "pdf", "zip", "", "md", "cpp"};
    std::mt19937 random(42);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    filelist::FileRows rows;
    rows.reserve(size_t(count) + 1);
    rows.push_back(std::make_shared<FileData>(QStringLiteral("/bench"), QStringLiteral(".."), QString(), 0,
                                              QDateTime(), 0, FileDataTypeUpDirectory, QImage(),
                                              FileData::AddedDate{}));
    for (int i = 0; i < count; ++i) {
        const bool folder = random() % 20 == 0;
        const QString ext = folder ? QString() : QString::fromLatin1(extensions[random() % 10]);
        // Names are drawn from a million numbers and can repeat, so a sort may meet ties. The cast
        // to qint64 comes before the minus sign because negating the unsigned random value would
        // wrap to a huge positive number.
        rows.push_back(std::make_shared<FileData>(
            QStringLiteral("/bench"), QStringLiteral("Item %1 of the bench").arg(random() % 1000000), ext,
            folder ? 0 : random() % 100000000, now.addSecs(-qint64(random() % 100000000)), 0644,
            folder ? FileDataTypeFolder : FileDataTypeFile, QImage(), FileData::AddedDate{now.addSecs(-7200)}));
        // Works out the kind text now, so that later sorts by Kind don't include that cost.
        if (withKinds)
            rows.back()->getKind();
    }
    return rows;
}

// Built on the first call and kept for the whole process. Copies of the list point to the same
// FileData objects, so a change to a row through one view shows in the others.
const filelist::FileRows& sharedRows()
{
    static const filelist::FileRows rows = makeRows(kRows, true);
    return rows;
}

void BM_SortRows(benchmark::State& state)
{
    const int column = int(state.range(0));
    const bool ascending = state.range(1) != 0;
    const filelist::FileRows& source = sharedRows();
    for (auto _ : state) {
        state.PauseTiming();
        // Copies the row pointers, untimed, so each pass sorts the generated order and not the
        // result of the pass before.
        filelist::FileRows rows = source;
        state.ResumeTiming();
        filelist::sortRows(rows, column, ascending, SortContext::current(true));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetLabel(filelist::comparatorSelector(filelist::columnIdentifiers().at(column), ascending).toStdString());
}
BENCHMARK(BM_SortRows)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// The kind texts are worked out from the names on first use; the first sort
// by Kind pays for them.
void BM_FirstKindSort(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Needs new rows on each pass: a kind text stays with its row once worked out, and those
        // of sharedRows() already have theirs.
        filelist::FileRows rows = makeRows(kRows, false);
        state.ResumeTiming();
        filelist::sortRows(rows, filelist::KindColumn, true, SortContext::current(true));
    }
}
BENCHMARK(BM_FirstKindSort)->Iterations(2)->Unit(benchmark::kMillisecond);

struct ShownView {
    std::shared_ptr<BenchView> view = FileViewController::create<BenchView>();
    FileListView* list = nullptr;

    ShownView()
    {
        view->listFilesForUpdate() = sharedRows();
        view->sortByColumn(QString(), false);
        list = view->fileView();
        list->resize(900, 700);
        list->show();
        QCoreApplication::processEvents();
        // Starts at the middle row, which leaves the cursor about 50,000 rows of room either way.
        view->selectIndexes(std::vector<qint64>{kRows / 2}, false);
        view->scrollToVisible(kRows / 2);
        list->setFocus();
        QCoreApplication::processEvents();
    }
    // Marks live in the shared rows and would otherwise carry over into the next benchmark's view.
    ~ShownView()
    {
        for (const auto& row : view->listFiles())
            row->setMarked(false);
    }
    // repaint() draws before it returns, so the drawing falls inside the measured time; update()
    // would only queue it.
    void paint() { list->viewport()->repaint(); }
};

void BM_HeaderClickResort(benchmark::State& state)
{
    ShownView shown;
    for (auto _ : state) {
        shown.view->tableViewDidClickTableColumn(int(state.range(0)));
        shown.paint();
    }
}
BENCHMARK(BM_HeaderClickResort)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

void BM_KeyMovesTheCursor(benchmark::State& state)
{
    ShownView shown;
    bool down = true;
    int steps = 0;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        // sendEvent() handles the key before returning and takes no ownership, so the event can
        // live on the stack.
        QCoreApplication::sendEvent(shown.list, &press);
        shown.paint();
        // Turns round after 500 presses, so a long run can't reach the end of the list, where a
        // press would have nowhere to move.
        if (++steps == 500) {
            steps = 0;
            down = !down;
        }
    }
}
BENCHMARK(BM_KeyMovesTheCursor)->Unit(benchmark::kMicrosecond);

void BM_MarkingMove(benchmark::State& state)
{
    ShownView shown;
    int steps = 0;
    int direction = 1;
    for (auto _ : state) {
        // Read afresh on each pass, as the call may move the cursor. From row 50,000 going down,
        // the pair passed is 50,000 and 50,001.
        const qint64 cursor = shown.view->selectedIndex();
        shown.view->setMarkToggleItems(cursor, cursor + direction);
        shown.paint();
        if (++steps == 500) {
            steps = 0;
            direction = -direction;
        }
    }
}
BENCHMARK(BM_MarkingMove)->Unit(benchmark::kMicrosecond);

void BM_MarkByMasks(benchmark::State& state)
{
    ShownView shown;
    for (auto _ : state) {
        // Marks aren't cleared between passes, so later passes meet the rows as the previous one
        // left them.
        shown.view->selectItems(QStringList{QStringLiteral("*.jpg"), QStringLiteral("77")});
        shown.paint();
    }
}
BENCHMARK(BM_MarkByMasks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin while being constructed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
