// Timing program for the copy/move and delete engines, driven by
// copy_vs_cp.sh.
//
//   copy_bench copy   SOURCE_FOLDER NAME TARGET_FOLDER  copies one item, prints seconds
//   copy_bench move   SOURCE_FOLDER NAME TARGET_FOLDER  moves one item, prints seconds
//   copy_bench react  SOURCE_FOLDER NAME TARGET_FOLDER  copies a large file, pauses and
//                                                       cancels it mid-file, prints how
//                                                       long each took to take effect
//   copy_bench delete FOLDER NAME                       deletes one item, prints seconds
//   copy_bench panel  SOURCE_FOLDER NAME TARGET_FOLDER  copies one item through the copy
//                                                       progress window, as F5 starts it,
//                                                       until the window has closed
//
// The engines run exactly as in the program, with hosts that answer every
// clash with Overwrite and show nothing; the panel mode runs the window and
// its worker as the shell starts them (drawn offscreen unless QT_QPA_PLATFORM
// says otherwise).
#include "ProcessCounters.h"

#include "jobs/Action.h"
#include "jobs/CopyEngine.h"
#include "jobs/CopyProgPanel.h"
#include "jobs/CopyEngineHost.h"
#include "jobs/DeleteEngine.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

class BenchHost : public CopyEngineHost {
public:
    void waitWhilePaused() override
    {
        QMutexLocker lock(&mutex_);
        while (paused_ && !cancelled_) {
            waiting_ = true;
            condition_.wait(&mutex_);
        }
        waiting_ = false;
    }
    bool isCancelled() const override { return cancelled_; }
    void cancelJob() override
    {
        QMutexLocker lock(&mutex_);
        cancelled_ = true;
        condition_.wakeAll();
    }
    void setPaused(bool on)
    {
        QMutexLocker lock(&mutex_);
        paused_ = on;
        condition_.wakeAll();
    }
    bool isWaitingInPause() const { return waiting_; }

    CopyCounters& counters() override { return counters_; }
    void prepareCopy() override {}
    void updateTitle(const QString&) override {}
    void updateTotal() override {}
    void updateFile(int) override {}
    qint64 askConflict(const QString&, const QString&, ConflictKind) override { return ConflictOptionOverwriteAll; }
    void addFailure(const QString& path) override
    {
        std::fprintf(stderr, "failed: %s\n", qPrintable(path));
        ++failures;
    }
    void showFailed() override {}
    void showError(int, const QString&, const QString& message) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
        ++failures;
    }
    void refreshFolderViews(const QString&) override {}
    void refreshTreeFolder(const QString&) override {}

    std::atomic<int> failures{0};

private:
    CopyCounters counters_;
    QMutex mutex_;
    QWaitCondition condition_;
    bool paused_ = false;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> waiting_{false};
};

ActionPtr makeJob(const QString& sourceFolder, const QString& name, const QString& targetFolder, bool move)
{
    auto action = std::make_shared<Action>();
    action->Type = move ? ActionTypeMove : ActionTypeCopy;
    action->sourcePath = sourceFolder;
    action->targetPath = targetFolder;
    action->optionConflict = ConflictOptionOverwriteAll;
    const QFileInfo info(sourceFolder + QLatin1Char('/') + name);
    action->listItems.append(ActionItem::initWithItem(name, sourceFolder, targetFolder, quint64(info.size()),
                                                      info.isDir(), info.isSymLink()));
    return action;
}

int timeJob(const QString& source, const QString& name, const QString& target, bool move)
{
    BenchHost host;
    CopyEngine engine(makeJob(source, name, target, move), move, host);
    QElapsedTimer timer;
    timer.start();
    engine.threadWork();
    std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e9);
    return host.failures == 0 ? 0 : 1;
}

class DeleteBenchHost : public DeleteEngineHost {
public:
    void waitWhilePaused() override {}
    bool isCancelled() const override { return false; }
    CopyCounters& counters() override { return counters_; }
    void prepareDelete() override {}
    void updateTitle(const QString&) override {}
    void updateTotal() override {}
    bool askDeleteInstead(const QString&) override { return false; }
    void addFailure(const QString& path) override
    {
        std::fprintf(stderr, "failed: %s\n", qPrintable(path));
        ++failures;
    }
    void showFailed() override {}
    void refreshFolderViews(const QString&) override {}

    std::atomic<int> failures{0};

private:
    CopyCounters counters_;
};

int timeDelete(const QString& folder, const QString& name)
{
    DeleteBenchHost host;
    auto action = makeJob(folder, name, QString(), false);
    action->Type = ActionTypeDelete;
    DeleteEngine engine(action, false, host);
    QElapsedTimer timer;
    timer.start();
    engine.threadWork();
    std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e9);
    return host.failures == 0 && !QFileInfo::exists(folder + QLatin1Char('/') + name) ? 0 : 1;
}

// Waits, polling, until the condition holds; false after ten seconds.
template <typename Condition>
bool waitUntil(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.hasExpired(10000))
            return false;
        QThread::usleep(200);
    }
    return true;
}

int timeReactions(const QString& source, const QString& name, const QString& target)
{
    BenchHost host;
    CopyEngine engine(makeJob(source, name, target, false), false, host);
    QThread* worker = QThread::create([&] { engine.threadWork(); });
    worker->start();
    const quint64 size = quint64(QFileInfo(source + QLatin1Char('/') + name).size());
    CopyCounters& counters = host.counters();
    if (!waitUntil([&] { return counters.totalSize2.load() > size / 4; }))
        return 1;

    QElapsedTimer timer;
    timer.start();
    host.setPaused(true);
    if (!waitUntil([&] { return host.isWaitingInPause(); }))
        return 1;
    const double pauseMs = double(timer.nsecsElapsed()) / 1e6;
    const quint64 heldAt = counters.totalSize2.load();
    QThread::msleep(300);
    const bool held = counters.totalSize2.load() == heldAt;
    host.setPaused(false);
    if (!waitUntil([&] { return counters.totalSize2.load() > heldAt; }))
        return 1;

    timer.restart();
    host.cancelJob();
    worker->wait();
    const double cancelMs = double(timer.nsecsElapsed()) / 1e6;
    delete worker;
    // Neither the file nor a temporary of its copy is left.
    const bool removed = QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
    std::printf("pause %.1f ms (%s), cancel %.1f ms (%s)\n", pauseMs, held ? "held" : "NOT HELD", cancelMs,
                removed ? "partial file removed" : "PARTIAL FILE LEFT");
    return held && removed ? 0 : 1;
}

// The job through its window, started as the shell starts it after the
// Copy/Move dialog; the time runs until the window has closed.
int timePanel(const QString& source, const QString& name, const QString& target)
{
    QElapsedTimer timer;
    timer.start();
    QPointer<CopyProgPanel> panel = new CopyProgPanel(false);
    panel->showAttached();
    panel->setAction(makeJob(source, name, target, false));
    panel->doWork();
    // It hides as it closes, once its worker has ended, and goes later.
    while (panel && panel->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e9);
    return QFileInfo::exists(target + QLatin1Char('/') + name) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Widgets only for the window; the engines run as in a bare process.
    const bool panel = argc > 1 && std::strcmp(argv[1], "panel") == 0;
    if (panel)
        benchcounters::offscreenUnlessChosen();
    std::unique_ptr<QCoreApplication> app =
        panel ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = app->arguments();
    if (args.size() == 4 && args[1] == QLatin1String("delete"))
        return timeDelete(QDir(args[2]).absolutePath(), args[3]);
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: copy_bench copy|move|react|panel SOURCE_FOLDER NAME TARGET_FOLDER\n"
                             "       copy_bench delete FOLDER NAME\n");
        return 2;
    }
    const QString mode = args[1];
    const QString source = QDir(args[2]).absolutePath();
    const QString target = QDir(args[4]).absolutePath();
    if (mode == QLatin1String("copy"))
        return timeJob(source, args[3], target, false);
    if (mode == QLatin1String("move"))
        return timeJob(source, args[3], target, true);
    if (mode == QLatin1String("panel"))
        return timePanel(source, args[3], target);
    if (mode == QLatin1String("react"))
        return timeReactions(source, args[3], target);
    std::fprintf(stderr, "unknown mode: %s\n", qPrintable(mode));
    return 2;
}
