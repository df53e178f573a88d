/*
 * Runs a file compare on the panel's worker and shows its progress and its answer. doWork fills in
 * the two paths and hands over to ActionPanel; runJob calls the engine with an EngineHost, which
 * takes pause and cancel from the panel's condition and has each progress step drawn on the main
 * thread. The counters are shared: the engine stores them on the worker, the drawing methods load
 * them. The answer stays in result_ until closeEvent queues its message box.
 */
#include "jobs/CompareProgPanel.h"

#include "jobs/ActionProgress.h"
#include "jobs/CompareFiles.h"
#include "jobs/JobPanelRegistry.h"
#include "platform/NativeName.h"
#include "util/MessageBox.h"
#include "util/TextHelpers.h"
#include "util/WindowExtensions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

// The engine's side of the panel; both calls wait for the main thread.
class CompareProgPanel::EngineHost : public CompareHost {
public:
    explicit EngineHost(CompareProgPanel& panel) : panel_(panel) {}

    void waitWhilePaused() override { panel_.condition.waitWhilePaused(); }
    bool isCancelled() const override { return panel_.condition.isCancelled(); }
    void prepareCompare() override
    {
        panel_.callOnMainThread([panel = &panel_] { panel->prepareCompare(); }, MainThreadCall::Wait);
    }
    void updateTotal() override
    {
        panel_.callOnMainThread([panel = &panel_] { panel->updateTotal(); }, MainThreadCall::Wait);
    }

private:
    CompareProgPanel& panel_;
};

// result_ starts as cancelled, so a job that never reached the engine, for want of an action,
// closes without a message box.
CompareProgPanel::CompareProgPanel(QWidget* mainWindow)
    : ActionPanel(mainWindow)
    , result_(CompareResultCancelled)
{
    setObjectName(QStringLiteral("CompareProgPanel"));
    setWindowTitle(tr("Compare"));
    for (QLabel** line : {&txtFile1, &txtFile2}) {
        *line = new QLabel(this);
        (*line)->setTextFormat(Qt::PlainText);
        (*line)->setMinimumWidth(360);
        contentLayout->addWidget(*line);
    }
    txtFile1->setObjectName(QStringLiteral("txtFile1"));
    txtFile1->setAccessibleName(tr("First file"));
    txtFile2->setObjectName(QStringLiteral("txtFile2"));
    txtFile2->setAccessibleName(tr("Second file"));
    adjustSize();
    centerIn(this, mainWindow);
}

// Leaving this to the base destructor would be too late: by then result_ and the overrides of this
// class are gone.
CompareProgPanel::~CompareProgPanel()
{
    // The worker uses this panel's members through its host.
    stopWorker();
}

void CompareProgPanel::doWork()
{
    if (const ActionPtr job = action()) {
        txtFile1->setText(platform::displayName(job->sourcePath));
        txtFile2->setText(platform::displayName(job->targetPath));
    }
    ActionPanel::doWork();
}

double CompareProgPanel::percentOfJob() const
{
    const quint64 size = counters.totalSize.load();
    // A total of 0 is answered first, since the division below would give no number. Otherwise 3
    // of 12 bytes gives 3 * 100 / 12 = 25.
    if (size == 0)
        return 0.0;
    return static_cast<double>(counters.totalCount.load()) * 100.0 / static_cast<double>(size);
}

void CompareProgPanel::runJob()
{
    const ActionPtr job = action();
    if (!job)
        return;
    // The host may live on this stack frame because the engine uses it only until it returns.
    EngineHost host(*this);
    result_ = compareFileContents(job->sourcePath, job->targetPath, counters.totalCount, counters.totalSize, host);
}

void CompareProgPanel::prepareCompare()
{
    beginDeterminateProgress(static_cast<double>(counters.totalSize.load()));
    jobPanelRegistry().updateFileJobIndicator();
}

void CompareProgPanel::updateTotal()
{
    const quint64 total = counters.totalSize.load();
    // Capped at the total, so that total - done, which is unsigned, cannot wrap below zero.
    const quint64 done = qMin(counters.totalCount.load(), total);
    progTotal->setDoubleValue(static_cast<double>(done));
    txtInfo->setText(tr("%1 of %2 left")
                         .arg(stringFromInteger(static_cast<qint64>(total - done)),
                              stringFromInteger(static_cast<qint64>(total))));
    jobPanelRegistry().updateFileJobIndicator();
}

void CompareProgPanel::closeEvent(QCloseEvent* event)
{
    ActionPanel::closeEvent(event);
    // A close that the base refused, or that comes before the worker has finished, posts nothing
    // and leaves the box to a later close; the flag keeps a repeated close from posting a second
    // one.
    if (!event->isAccepted() || resultPosted_ || !isWorkerFinished())
        return;
    resultPosted_ = true;
    // The panel is gone by the time the box shows: the box gets copies.
    const ActionPtr job = action();
    const qint32 answer = result();
    const QString first = job ? job->sourcePath : QString();
    const QString second = job ? job->targetPath : QString();
    // The call is queued on qApp and not on the panel, so it still runs after the panel has been
    // deleted.
    QMetaObject::invokeMethod(
        qApp, [answer, first, second] { showResult(answer, first, second); }, Qt::QueuedConnection);
}

void CompareProgPanel::showResult(qint32 result, const QString& first, const QString& second)
{
    const QString one = platform::escapedName(first);
    const QString two = platform::escapedName(second);
    switch (result) {
    case CompareResultSame:
        // One arg call with both names fills the places in a single pass, so a name that itself
        // contains %2 is not filled in again.
        runMessageBox(MsgBoxIconInformation, tr("Same"), tr("These 2 files are identical.\n\n%1\n\n%2").arg(one, two),
                      MsgBoxTypeOK, 1);
        break;
    case CompareResultDifferent:
        runMessageBox(MsgBoxIconInformation, tr("Different"),
                      tr("These 2 files are different.\n\n%1\n\n%2").arg(one, two), MsgBoxTypeOK, 1);
        break;
    case CompareResultUnreadable:
        runMessageBox(MsgBoxIconWarning, tr("ERROR"), tr("Failed to compare files."), MsgBoxTypeOK, 1);
        break;
    default:
        break;
    }
}
