/*
 * Shows one running copy or move and carries calls between its worker and the main thread. runJob
 * puts an EngineHost and the engine on the worker's stack, and the engine reports to the panel
 * through that host. Progress is merged in posted_ under postedLock_ and shown by one queued call,
 * so the worker does not wait for it; preparation, conflict questions and error messages do make
 * it wait. A conflict pauses the job, shows a sheet, and the worker goes on with the stored answer
 * once the job resumes. The option sheet uses the same pause, so the two sheets take turns.
 */
#include "jobs/CopyProgPanel.h"

#include "util/PathComponents.h"

#include "jobs/ActionProgress.h"
#include "jobs/ConflictPanelDelegate.h"
#include "jobs/CopyEngine.h"
#include "jobs/FailureLog.h"
#include "jobs/JobPanelRegistry.h"
#include "jobs/JobShell.h"
#include "platform/NativeName.h"
#include "util/MessageBox.h"
#include "util/TextHelpers.h"
#include "util/WindowExtensions.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

using pathtext::lastComponent;

constexpr int kFileBarMaximum = 500;
constexpr qint64 kProgressFrameMs = 16;

// Returned by reference so the setter can replace the stored function. An empty one means the
// system clock, read in seconds by speedClockNow.
std::function<double()>& speedClockSeam()
{
    static std::function<double()> clock;
    return clock;
}

double speedClockNow()
{
    if (const auto& clock = speedClockSeam())
        return clock();
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// When any copy panel last showed its speed: all of them share it, so with
// several jobs running the texts together change at most once a second.
// Main thread only.
double g_lastSpeedText = 0.0;

} // namespace

void setCopySpeedClockForTesting(std::function<double()> clock)
{
    speedClockSeam() = std::move(clock);
    // Without the reset, a new clock that starts below the old time would show no speed text until
    // it had caught up.
    g_lastSpeedText = 0.0;
}

// The engine's side of the panel: widget work goes to the main thread. The
// calls posted there hold the panel, never this host, which lives on the
// worker's stack and may be gone when they run.
class CopyProgPanel::EngineHost : public CopyEngineHost {
public:
    explicit EngineHost(CopyProgPanel& panel) : panel_(panel) {}

    void waitWhilePaused() override { panel_.condition.waitWhilePaused(); }
    bool isCancelled() const override { return panel_.condition.isCancelled(); }
    void cancelJob() override { panel_.condition.cancel(); }
    CopyCounters& counters() override { return panel_.counters; }

    void prepareCopy() override
    {
        // Waits, so the bars are set up before the engine goes on to report progress.
        panel_.callOnMainThread([panel = &panel_] { panel->prepareCopy(); }, MainThreadCall::Wait);
    }
    void updateTitle(const QString& text) override { panel_.postTitle(text); }
    void updateTotal() override { panel_.postTotal(); }
    void updateFile(int value) override { panel_.postFile(value); }

    qint64 askConflict(const QString&, const QString& sourcePath, ConflictKind kind) override
    {
        return panel_.askConflict(sourcePath, kind);
    }

    void addFailure(const QString& path) override { panel_.listFailed.append(path); }
    void showFailed() override
    {
        panel_.callOnMainThread([panel = &panel_] { panel->showFailed(); }, MainThreadCall::Wait);
    }
    void showError(int icon, const QString& title, const QString& message) override
    {
        // Capturing by reference works because of Wait: the arguments live on the worker's stack,
        // which stays put until the call has run.
        panel_.callOnMainThread(
            [&] { runMessageBoxInWindow(&panel_, icon, title, message, MsgBoxTypeOK, 1); }, MainThreadCall::Wait);
    }

    void refreshFolderViews(const QString& folder) override
    {
        // Posted to the application with its own copy of the folder, not to the panel, so the
        // refresh still runs if the panel is gone by then.
        QMetaObject::invokeMethod(qApp, [folder] { jobShell().updateTabViewPath(folder); }, Qt::QueuedConnection);
    }
    void refreshTreeFolder(const QString& folder) override
    {
        QMetaObject::invokeMethod(qApp, [folder] { jobShell().refreshTreeFolder(folder); }, Qt::QueuedConnection);
    }

private:
    CopyProgPanel& panel_;
};

CopyProgPanel::CopyProgPanel(bool isMoving, QWidget* mainWindow)
    : ActionPanel(mainWindow)
    , isMoving_(isMoving)
    , mainWindow_(mainWindow)
{
    setWindowTitle(titleText());

    auto* paths = new QFormLayout;
    const auto pathLine = [this](const QString& name) {
        auto* line = new QLabel(this);
        line->setTextFormat(Qt::PlainText);
        line->setAccessibleName(name);
        line->setMinimumWidth(360);
        return line;
    };
    txtSource = pathLine(tr("Source"));
    txtTarget = pathLine(tr("Target"));
    paths->addRow(tr("From:"), txtSource);
    paths->addRow(tr("To:"), txtTarget);
    contentLayout->addLayout(paths);

    auto* fileRow = new QHBoxLayout;
    progFile = new ActionProgress(this);
    progFile->setAccessibleName(tr("File progress"));
    progFile->setMaxValue(kFileBarMaximum);
    fileRow->addWidget(progFile, 1);
    optionButton_ = new QPushButton(tr("Options..."), this);
    optionButton_->setAccessibleName(tr("Options"));
    // Return and the arrows stay with Pause and Cancel.
    optionButton_->setFocusPolicy(Qt::ClickFocus);
    optionButton_->setAutoDefault(false);
    connect(optionButton_, &QPushButton::clicked, this, [this] { showOptionSheet(); });
    fileRow->addWidget(optionButton_);
    contentLayout->addLayout(fileRow);

    // A flat button over the animation, so a click on the picture reaches it.
    aniButton = new QToolButton(imageView);
    aniButton->setAutoRaise(true);
    aniButton->setFocusPolicy(Qt::NoFocus);
    aniButton->setAccessibleName(tr("Next animation"));
    aniButton->setGeometry(imageView->rect());
    connect(aniButton, &QToolButton::clicked, this, [this] { cmdClickAniButton(); });

    conflictPanel = new ConflictPanelDelegate(this);
    connect(conflictPanel->skipButton, &QPushButton::clicked, this, [this] { cmdSkip(); });
    connect(conflictPanel->overwriteButton, &QPushButton::clicked, this, [this] { cmdOverwrite(); });
    connect(conflictPanel->overwriteOldButton, &QPushButton::clicked, this, [this] { cmdOverwriteOld(); });
    connect(conflictPanel->skipAllButton, &QPushButton::clicked, this, [this] { cmdSkipAll(); });
    connect(conflictPanel->overwriteAllButton, &QPushButton::clicked, this, [this] { cmdOverwriteAll(); });
    connect(conflictPanel->keepBothButton, &QPushButton::clicked, this, [this] { cmdKeepBoth(); });
    connect(conflictPanel->cancelButton, &QPushButton::clicked, this, [this] { cmdCancel(); });

    buildOptionSheet();

    adjustSize();
    centerIn(this, mainWindow_);
}

// The stop belongs in this destructor: by the time the base class's runs, the members of this
// class that the worker uses are already destroyed.
CopyProgPanel::~CopyProgPanel()
{
    // The worker uses this panel's members through its host.
    stopWorker();
}

void CopyProgPanel::buildOptionSheet()
{
    copyOptionPanel = new QDialog(this, Qt::Sheet);
    // Non-modal, so the panel's own Cancel can still be pressed while the sheet is up; cmdCancel
    // has a branch for that.
    copyOptionPanel->setWindowModality(Qt::NonModal);
    copyOptionPanel->setWindowTitle(tr("Copy Option"));
    auto* layout = new QVBoxLayout(copyOptionPanel);
    conflictOption = new QComboBox(copyOptionPanel);
    conflictOption->setAccessibleName(tr("When a target exists"));
    conflictOption->addItems(conflictOptionTitles());
    layout->addWidget(conflictOption);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), copyOptionPanel);
    cancel->setAccessibleName(tr("Cancel"));
    cancel->setAutoDefault(false);
    auto* apply = new QPushButton(tr("Apply"), copyOptionPanel);
    apply->setAccessibleName(tr("Apply"));
    apply->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { endOptionSheet(0); });
    connect(apply, &QPushButton::clicked, this, [this] { endOptionSheet(1); });
    // Every end of the sheet passes here, Escape and the close box too
    // (which end it with 0, without applying).
    connect(copyOptionPanel, &QDialog::finished, this, [this](int tag) {
        if (tag == 1)
            if (const ActionPtr job = action())
                job->optionConflict = conflictOption->currentIndex();
        // cmdPause toggles, so it resumes here the job that showOptionSheet paused. The test keeps
        // it from pausing a job that is already running again. A pause the user made before
        // opening the sheet ends here too.
        if (isPaused())
            cmdPause();
    });
}

QString CopyProgPanel::titleText() const
{
    return isMoving_ ? tr("Moving...") : tr("Copying...");
}

// Fills the widgets from the job before the base class starts the work. The file bar shows no
// amount until prepareCopy gives it a range.
void CopyProgPanel::doWork()
{
    if (const ActionPtr job = action()) {
        txtSource->setText(platform::escapedName(job->sourcePath));
        txtTarget->setText(platform::escapedName(job->targetPath));
        conflictOption->setCurrentIndex(static_cast<int>(job->optionConflict.load()));
    }
    progFile->setIndeterminate(true);
    ActionPanel::doWork();
}

// Runs on the worker. Host and engine live exactly as long as threadWork, so nothing posted to the
// main thread may refer to them unless the worker waits for it.
void CopyProgPanel::runJob()
{
    const ActionPtr job = action();
    if (!job)
        return;
    EngineHost host(*this);
    CopyEngine engine(job, isMoving_, host);
    engine.threadWork();
}

void CopyProgPanel::setAnimating(bool running)
{
    ActionPanel::setAnimating(running);
    if (running)
        progFile->startAnimation();
    else
        progFile->stopAnimation();
}

// Runs on the main thread while the worker waits. It hands the counted total to the whole-job bar
// and turns the file bar from indeterminate to a range of 0 to 500, where 250 is half a file.
void CopyProgPanel::prepareCopy()
{
    beginDeterminateProgress(static_cast<double>(counters.totalSize.load()));
    progFile->stopAnimation();
    progFile->setIndeterminate(false);
    progFile->setMinValue(0.0);
    progFile->setMaxValue(kFileBarMaximum);
    progFile->setDoubleValue(0.0);
    jobPanelRegistry().updateFileJobIndicator();
}

void CopyProgPanel::updateTitle(const QString& text)
{
    txtSource->setText(text);
}

void CopyProgPanel::updateTotal()
{
    const quint64 total = counters.totalSize.load();
    const quint64 done = counters.totalSize2.load();
    // Folders moved whole by one rename count more than was counted: the
    // bar and the texts stay until the end rather than run past it.
    if (done > total)
        return;
    const double maximum = progTotal->maxValue();
    if (maximum > 0.0) {
        const double shown = progTotal->doubleValue() / maximum * 100.0;
        const double next = double(done) / maximum * 100.0;
        // The bar never steps back: with 40 percent shown, an update worth 38 is dropped along
        // with its texts. A bar still at 0 takes any value.
        if (shown > 0.0 && next < shown)
            return;
    }
    progTotal->setDoubleValue(static_cast<double>(done));

    const double now = speedClockNow();
    // The cast cuts off the fraction, so 0.9 seconds gives 0 and keeps the old texts, while 1.0
    // refreshes them. The bar itself has already moved above, at each call.
    if (static_cast<qint64>(now - g_lastSpeedText) >= 1) {
        const double elapsed = now - counters.timeCheck.load();
        // An average over the whole job so far.
        const quint64 speed = elapsed > 0.0 ? static_cast<quint64>(double(done) / elapsed) : 0;
        const QString speedText = stringFromFileSize(static_cast<double>(speed));
        setWindowTitle(isMoving_ ? tr("Moving... (%1/sec)").arg(speedText) : tr("Copying... (%1/sec)").arg(speedText));
        // The text gives what is left, not what is done. With a total of 1000 MB, 250 MB done and
        // 50 seconds elapsed, the speed is 5 MB/s, 750 MB are left and the estimate is 150
        // seconds. A speed that rounds down to 0 leaves the estimate out, as the integer division
        // would fail.
        const quint64 left = total - done;
        const QString leftText = stringFromFileSize(static_cast<double>(left));
        const QString totalText = stringFromFileSize(static_cast<double>(total));
        if (speed != 0)
            txtInfo->setText(tr("%1 of %2 (about %3)").arg(leftText, totalText, stringFromDuration(left / speed)));
        else
            txtInfo->setText(tr("%1 of %2").arg(leftText, totalText));
        g_lastSpeedText = now;
    }
    jobPanelRegistry().updateFileJobIndicator();
}

void CopyProgPanel::updateFile(int value)
{
    progFile->setDoubleValue(static_cast<double>(value));
    updateTotal();
}

// Keeps just the newest title; one replaced before the next frame is never shown.
void CopyProgPanel::postTitle(const QString& text)
{
    QMutexLocker lock(&postedLock_);
    posted_.title = text;
    queuePostedLocked();
}

void CopyProgPanel::postFile(int value)
{
    QMutexLocker lock(&postedLock_);
    posted_.file = value;
    queuePostedLocked();
}

// A flag is enough, because updateTotal reads the counters itself when it runs.
void CopyProgPanel::postTotal()
{
    QMutexLocker lock(&postedLock_);
    posted_.total = true;
    queuePostedLocked();
}

// The caller holds postedLock_. The first post sets queued and sends one call; later posts merely
// change posted_ until showPostedProgress swaps in a fresh value, which lets the next post queue
// again.
void CopyProgPanel::queuePostedLocked()
{
    // The queued call holds the panel, which outlives its worker and so
    // every call the worker posted. The window shows progress at most about
    // sixty times a second: a screen shows no more.
    if (std::exchange(posted_.queued, true))
        return;
    // Must not wait: the worker still holds postedLock_ here, and showPostedProgress needs that
    // lock, so the two threads would block each other.
    callOnMainThread(
        [this] {
            // If the last frame was shown 10 ms ago, this one waits 6 ms more. Before the first
            // frame the timer is not valid and the wait is 0.
            const qint64 wait = kProgressFrameMs - (postedShown_.isValid() ? postedShown_.elapsed() : kProgressFrameMs);
            if (wait > 0)
                QTimer::singleShot(int(wait), this, [this] { showPostedProgress(); });
            else
                showPostedProgress();
        },
        MainThreadCall::NoWait);
}

void CopyProgPanel::showPostedProgress()
{
    postedShown_.start();
    PostedProgress progress;
    {
        // The values are taken under the lock but shown after it is released, so the worker can go
        // on posting while the widgets update.
        QMutexLocker lock(&postedLock_);
        progress = std::exchange(posted_, PostedProgress());
    }
    if (progress.title)
        updateTitle(*progress.title);
    if (progress.file)
        updateFile(*progress.file); // the whole-job bar with it
    else if (progress.total)
        updateTotal();
}

// Returns the answer for this one clash. After a cancel it returns whatever was stored last, so
// the value means nothing then and the caller has to ask isCancelled.
qint64 CopyProgPanel::askConflict(const QString& sourcePath, ConflictKind kind)
{
    // The question waits on the job's pause, which only a worker may do.
    Q_ASSERT(QThread::currentThread() != thread());
    for (;;) {
        // A job paused by the user, or by the option sheet, asks only once
        // it goes on: the two sheets are never up together.
        condition.waitWhilePaused();
        if (condition.isCancelled())
            return retOptConflict_.load();
        bool shown = false;
        callOnMainThread(
            [&] {
                // Checked again on the main thread, since the user may have paused, cancelled or
                // opened the option sheet after the worker's own check. shown then stays false and
                // the loop waits once more.
                if (condition.isPaused() || condition.isCancelled() || copyOptionPanel->isVisible())
                    return;
                // The job has to be paused before this call returns. Otherwise the worker's next
                // wait would pass at once and hand back the previous answer.
                cmdPause();
                showConflictSheet(sourcePath, kind);
                shown = true;
            },
            MainThreadCall::Wait);
        if (shown)
            break;
    }
    // The sheet's answer resumes the job; a cancel wakes it too.
    condition.waitWhilePaused();
    return retOptConflict_.load();
}

void CopyProgPanel::showConflictSheet(const QString& sourcePath, ConflictKind kind)
{
    QString message = tr("'%1' already Exists !!").arg(platform::escapedName(lastComponent(sourcePath)));
    // A folder and a file never merge: the answer replaces one by the other.
    if (kind == ConflictKind::ExistingIsFolder)
        message += QLatin1Char('\n') + tr("The existing item is a folder.");
    else if (kind == ConflictKind::ExistingIsNotFolder)
        message += QLatin1Char('\n') + tr("The existing item is a file.");
    conflictPanel->setMessage(message);
    // Screen readers get the message itself, not only the label's name.
    conflictPanel->txtMsg->setAccessibleDescription(message);
    conflictPanel->resetKeyboard();
    openPanelSheet(conflictPanel, this);
}

void CopyProgPanel::endConflictSheet()
{
    conflictPanel->done(0);
    activateWindow();
}

void CopyProgPanel::answerConflict(qint64 answer, bool forAll)
{
    // Ignores an answer that arrives when the sheet is already closed, so it can neither change
    // the stored answer nor toggle the pause.
    if (!conflictPanel->isVisible())
        return;
    // Stored before cmdPause resumes the job, because the worker reads it as soon as it wakes. An
    // answer for all also becomes the job's option, which the option sheet will then show.
    retOptConflict_ = answer;
    if (forAll)
        if (const ActionPtr job = action())
            job->optionConflict = answer;
    endConflictSheet();
    if (isPaused())
        cmdPause();
}

// A single answer uses the same constant as its "all" form; the false flag limits it to this item
// by leaving the job's option alone.
void CopyProgPanel::cmdSkip()
{
    answerConflict(ConflictOptionSkipAll, false);
}

void CopyProgPanel::cmdOverwrite()
{
    answerConflict(ConflictOptionOverwriteAll, false);
}

// Unlike cmdSkip and cmdOverwrite, this answer and cmdKeepBoth always apply to the whole job.
void CopyProgPanel::cmdOverwriteOld()
{
    answerConflict(ConflictOptionOverwriteOldAll, true);
}

void CopyProgPanel::cmdKeepBoth()
{
    answerConflict(ConflictOptionKeepBothAll, true);
}

void CopyProgPanel::cmdSkipAll()
{
    answerConflict(ConflictOptionSkipAll, true);
}

void CopyProgPanel::cmdOverwriteAll()
{
    answerConflict(ConflictOptionOverwriteAll, true);
}

void CopyProgPanel::showOptionSheet()
{
    if (copyOptionPanel->isVisible() || conflictPanel->isVisible())
        return;
    if (!isPaused())
        cmdPause();
    // Set at each opening, since an answer for all on the conflict sheet may have changed the
    // job's option in the meantime.
    if (const ActionPtr job = action())
        conflictOption->setCurrentIndex(static_cast<int>(job->optionConflict.load()));
    openPanelSheet(copyOptionPanel, this);
}

void CopyProgPanel::endOptionSheet(int tag)
{
    // done emits finished, and the handler connected in buildOptionSheet applies the choice for
    // tag 1 and resumes the job.
    if (copyOptionPanel->isVisible())
        copyOptionPanel->done(tag);
}

// With the option sheet up and the worker still running, Cancel closes just the sheet and the job
// resumes; it takes a second Cancel to end the job. An open conflict sheet is closed without
// storing an answer, and the cancel then goes on to the base class.
void CopyProgPanel::cmdCancel()
{
    if (copyOptionPanel->isVisible()) {
        endOptionSheet(0);
        // A worker that ended while the sheet was up still closes its panel.
        if (!isWorkerFinished())
            return;
    }
    if (conflictPanel->isVisible())
        endConflictSheet();
    ActionPanel::cmdCancel();
}

void CopyProgPanel::cmdClickAniButton()
{
    jobShell().changeFileJobAniImage();
    loadAnimationImage();
}

std::optional<JobNotification> CopyProgPanel::completionNotification() const
{
    const ActionPtr job = action();
    // The target folder goes with the notification; without a job it is an empty string.
    return makeCompletionNotification(copyJobsCompletedTitle(), job ? job->targetPath : QString());
}

QString CopyProgPanel::failureLogHeader() const
{
    return failureLogHeaderCopyMove();
}
