/*
 * Runs a delete or move-to-Trash job on a worker thread and shows its progress. runJob, on the
 * worker, builds an EngineHost and a DeleteEngine on its stack and stays in threadWork until the
 * engine is done. The engine calls back through the host, which answers pause and cancel from the
 * panel's condition and sends widget work to the main thread. Progress numbers travel through the
 * shared counters: the posted calls carry none, and updateTotal loads them when it runs.
 */
#include "jobs/DeleteProgPanel.h"

#include "jobs/ActionProgress.h"
#include "jobs/DeleteEngine.h"
#include "jobs/FailureLog.h"
#include "jobs/JobPanelRegistry.h"
#include "jobs/JobShell.h"
#include "util/MessageBox.h"
#include "util/TextHelpers.h"
#include "util/WindowExtensions.h"

#include <QApplication>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>

// The engine's side of the panel: widget work goes to the main thread. The
// calls posted there hold the panel, never this host, which lives on the
// worker's stack and may be gone when they run.
class DeleteProgPanel::EngineHost : public DeleteEngineHost {
public:
    explicit EngineHost(DeleteProgPanel& panel) : panel_(panel) {}

    void waitWhilePaused() override { panel_.condition.waitWhilePaused(); }
    bool isCancelled() const override { return panel_.condition.isCancelled(); }
    CopyCounters& counters() override { return panel_.counters; }

    void prepareDelete() override
    {
        // Waits, so the bar has its range before the engine goes on.
        panel_.callOnMainThread([panel = &panel_] { panel->prepareDelete(); }, MainThreadCall::Wait);
    }
    void updateTitle(const QString& text) override
    {
        // The text is captured by value because this call may run after the function has returned.
        panel_.callOnMainThread([panel = &panel_, text] { panel->updateTitle(text); }, MainThreadCall::NoWait);
    }
    void updateTotal() override
    {
        panel_.callOnMainThread([panel = &panel_] { panel->updateTotal(); }, MainThreadCall::NoWait);
    }

    bool askDeleteInstead(const QString& path) override
    {
        // A blocking call from the panel's own thread to itself would deadlock, so the question
        // may only come from the worker.
        Q_ASSERT(QThread::currentThread() != panel_.thread());
        int answer = 0;
        // The lambda uses this host and a local variable by reference. That works only because
        // Wait keeps the worker's frame alive until the answer is stored.
        panel_.callOnMainThread(
            [this, &answer] {
                answer = runMessageBoxInWindow(
                    &panel_, MsgBoxIconWarning, tr("Fernhollow"),
                    tr("This item cannot be moved to trash.\nDo you want to delete it instead ?\n\n"
                       "(*) deleted item cannot be restored."),
                    MsgBoxTypeYesNo, 0);
            },
            MainThreadCall::Wait);
        // Only 1 means yes; the initial 0 counts as no.
        return answer == 1;
    }

    void addFailure(const QString& path) override { panel_.listFailed.append(path); }
    void showFailed() override
    {
        panel_.callOnMainThread([panel = &panel_] { panel->showFailed(); }, MainThreadCall::Wait);
    }

    void refreshFolderViews(const QString& folder) override
    {
        // Posted to qApp and not to the panel, so the refresh still runs when the panel has been
        // deleted in the meantime.
        QMetaObject::invokeMethod(qApp, [folder] { jobShell().updateTabViewPath(folder); }, Qt::QueuedConnection);
    }

private:
    DeleteProgPanel& panel_;
};

DeleteProgPanel::DeleteProgPanel(bool isTrash, QWidget* mainWindow)
    : ActionPanel(mainWindow)
    , isTrash_(isTrash)
    , mainWindow_(mainWindow)
{
    setWindowTitle(isTrash_ ? tr("Moving to Trash...") : tr("Deleting..."));
    txtSource = new QLabel(this);
    // Plain text shows a name such as "<b>x</b>" literally instead of rendering it as markup.
    txtSource->setTextFormat(Qt::PlainText);
    txtSource->setAccessibleName(tr("Source"));
    txtSource->setMinimumWidth(360);
    contentLayout->addWidget(txtSource);
    // The size is settled first because the centred position depends on it.
    adjustSize();
    centerIn(this, mainWindow_);
}

DeleteProgPanel::~DeleteProgPanel()
{
    // The worker uses this panel's members through its host.
    stopWorker();
}

void DeleteProgPanel::doWork()
{
    if (const ActionPtr job = action())
        txtSource->setText(job->sourcePath);
    ActionPanel::doWork();
}

void DeleteProgPanel::runJob()
{
    const ActionPtr job = action();
    if (!job)
        return;
    // Declared before the engine, so it is destroyed after the engine that uses it.
    EngineHost host(*this);
    DeleteEngine engine(job, isTrash_, host);
    engine.threadWork();
}

void DeleteProgPanel::prepareDelete()
{
    beginDeterminateProgress(static_cast<double>(counters.totalCount.load()));
    jobPanelRegistry().updateFileJobIndicator();
}

void DeleteProgPanel::updateTitle(const QString& text)
{
    txtSource->setText(text);
}

void DeleteProgPanel::updateTotal()
{
    const quint64 total = counters.totalCount.load();
    // The clamp keeps the unsigned subtraction below from wrapping: with a total of 10 and 12
    // counted as done, done becomes 10 and the line says 0 of 10 left.
    const quint64 done = qMin(counters.totalCount2.load(), total);
    progTotal->setDoubleValue(static_cast<double>(done));
    txtInfo->setText(tr("%1 of %2 left")
                         .arg(stringFromInteger(static_cast<qint64>(total - done)),
                              stringFromInteger(static_cast<qint64>(total))));
    jobPanelRegistry().updateFileJobIndicator();
}

std::optional<JobNotification> DeleteProgPanel::completionNotification() const
{
    const ActionPtr job = action();
    return makeCompletionNotification(deleteJobsCompletedTitle(), job ? job->sourcePath : QString());
}

QString DeleteProgPanel::failureLogHeader() const
{
    return failureLogHeaderDelete();
}
