#include "jobs/ActionPanel.h"

#include "platform/WindowTransient.h"

#include "jobs/ActionProgress.h"
#include "jobs/FailureLog.h"
#include "jobs/JobPanelRegistry.h"
#include "model/Settings.h"
#include "util/MessageBox.h"
#include "util/SystemHelpers.h"
#include "util/WindowExtensions.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int kAnimationSide = 64;
// How long after losing the keyboard a minimise still counts as the user's
// minimise of this panel.
constexpr int kKeyGraceMs = 400;
// How long the window manager may take to restore a minimised owner.
constexpr int kRestoreSettleMs = 150;
constexpr int kWorkerWaitSliceMs = 50;

// A plain widget that is a window reads as a filler to a screen reader; the
// panel is a dialog of its own, with the job's title, and is announced so.
QAccessibleInterface* jobPanelAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("ActionPanel") || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
}

} // namespace

ActionPanel::ActionPanel(QWidget* mainWindow)
    : QWidget(nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , mainWindow_(mainWindow)
{
    // No parent widget: the panel is a top-level window of its own whose
    // relation to the main window is only the transient one, so it can leave
    // it when minimised and come back. A dialog's window, because only those
    // tell the window manager whom they belong to (WM_TRANSIENT_FOR): a
    // plain window is free to drop behind the main window.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(420);
    static const bool announced = [] {
        QAccessible::installFactory(jobPanelAccessible);
        return true;
    }();
    Q_UNUSED(announced);

    auto* root = new QVBoxLayout(this);
    contentLayout = new QVBoxLayout;
    root->addLayout(contentLayout);

    auto* barRow = new QHBoxLayout;
    imageView = new QLabel(this);
    imageView->setAccessibleName(tr("File job animation"));
    imageView->setFixedSize(kAnimationSide, kAnimationSide);
    imageView->setAlignment(Qt::AlignCenter);
    barRow->addWidget(imageView);
    progTotal = new ActionProgress(this);
    progTotal->setAccessibleName(tr("Total progress"));
    barRow->addWidget(progTotal, 1);
    root->addLayout(barRow);

    txtInfo = new QLabel(this);
    txtInfo->setTextFormat(Qt::PlainText);
    txtInfo->setAccessibleName(tr("Progress information"));
    root->addWidget(txtInfo);

    auto* buttonRow = new QHBoxLayout;
    waitWheel = new WaitWheel(this);
    buttonRow->addWidget(waitWheel);
    buttonRow->addStretch(1);
    pauseButton = new QPushButton(tr("Pause"), this);
    pauseButton->setAccessibleName(tr("Pause"));
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setAccessibleName(tr("Cancel"));
    buttonRow->addWidget(pauseButton);
    buttonRow->addWidget(cancelButton);
    root->addLayout(buttonRow);

    connect(pauseButton, &QPushButton::clicked, this, [this] { cmdPause(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cmdCancel(); });
    // The buttons see the keys first; Return and the arrows belong to the panel.
    pauseButton->installEventFilter(this);
    cancelButton->installEventFilter(this);

    setReturnButton(pauseButton);
    pauseButton->setFocus(Qt::OtherFocusReason);
    loadAnimationImage();

    adjustSize();
    centerIn(this, mainWindow_);
    holdsSleep_ = setPreventSleep(true);

    // Whether the panel, or one of its sheets, has the keyboard, or had it
    // a moment ago: the focus leaves with the minimise itself.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        for (QWindow* w = focused; w; w = w->transientParent())
            if (w == windowHandle()) {
                keyRecently_ = true;
                return;
            }
        QTimer::singleShot(kKeyGraceMs, this, [this] {
            for (QWindow* w = QGuiApplication::focusWindow(); w; w = w->transientParent())
                if (w == windowHandle())
                    return;
            keyRecently_ = false;
        });
    });
}

ActionPanel::~ActionPanel()
{
    stopWorker();
    if (!closed_) {
        jobPanelRegistry().removeFileJobPanel(this);
        if (holdsSleep_)
            setPreventSleep(false);
    }
}

void ActionPanel::stopWorker()
{
    condition.cancel();
    if (!threadWork_)
        return;
    // A worker blocked in a call to this panel on the main thread would never
    // see the flag: dropping the pending calls releases it.
    while (!threadWork_->wait(kWorkerWaitSliceMs))
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

void ActionPanel::showAttached()
{
    attachToParentWindow(mainWindow_);
    show();
    raise();
    activateWindow();
    jobPanelRegistry().addFileJobPanel(this);
}

void ActionPanel::setAction(ActionPtr action)
{
    QMutexLocker lock(&actionMutex_);
    action_ = std::move(action);
}

ActionPtr ActionPanel::action() const
{
    QMutexLocker lock(&actionMutex_);
    return action_;
}

void ActionPanel::doWork()
{
    if (threadWork_)
        return;
    counters.totalCount = 0;
    counters.totalSize = 0;
    counters.totalCount2 = 0;
    counters.totalSize2 = 0;
    counters.timeCheck = 0.0;
    progTotal->setIndeterminate(true);
    // The pause flag is reset here rather than on the worker, so that the
    // button and the flag cannot disagree; this also starts the animations.
    setPauseState(false);

    threadWork_ = QThread::create([this] { workerMain(); });
    threadWork_->setParent(this);
    threadWork_->setObjectName(QStringLiteral("ActionPanel worker"));
    condition.setWorker(threadWork_);
    threadWork_->start();
}

void ActionPanel::workerMain()
{
    runJob();
    // A cancel and a refusal (the job ended before its prepare call) both
    // leave the job short of its end.
    ranToEnd_ = prepared_.load() && !condition.isCancelled();
    condition.cancel();
    workerFinished_ = true;
    // Nothing of the panel is touched after this point but the two posts.
    QMetaObject::invokeMethod(this, [this] { cmdCancel(); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(qApp, [] { jobPanelRegistry().updateFileJobIndicator(); }, Qt::QueuedConnection);
}

double ActionPanel::percentOfJob() const
{
    if (progTotal->isIndeterminate())
        return 0.0;
    return ::percentOfJob(progTotal->doubleValue(), progTotal->maxValue(), workerFinished_.load());
}

bool ActionPanel::isPaused() const
{
    return condition.isPaused();
}

void ActionPanel::attachToParentWindow(QWidget* window)
{
    if (!window || window->window() == this)
        return;
    attachedTo_ = window->window();
    // Both native windows must exist for the transient relation.
    winId();
    attachedTo_->winId();
    if (QWindow* handle = windowHandle())
        platform::setWindowOwner(handle, attachedTo_->windowHandle());
    raise();
}

void ActionPanel::detachFromParentWindow()
{
    attachedTo_ = nullptr;
    if (QWindow* handle = windowHandle())
        platform::setWindowOwner(handle, nullptr);
}

void ActionPanel::windowWillMiniaturize()
{
    if (!attachedTo_)
        return;
    _parentWindow = attachedTo_;
    detachFromParentWindow();
    // A window manager minimises a window together with its owner: the
    // main window comes back, and the panel, no longer its own, stays
    // minimised.
    if (_parentWindow && _parentWindow->isMinimized()) {
        _parentWindow->showNormal();
        // The window manager may bring the panel back with its former owner
        // before it has read that the panel left it.
        QTimer::singleShot(kRestoreSettleMs, this, [this] {
            if (!attachedTo_ && !isMinimized())
                showMinimized();
        });
    }
}

void ActionPanel::windowDidBecomeKey()
{
    if (!attachedTo_ && _parentWindow)
        attachToParentWindow(_parentWindow);
}

void ActionPanel::cmdPause()
{
    setPauseState(!condition.isPaused());
}

void ActionPanel::cmdCancel()
{
    if (condition.isCancelled()) {
        // The worker closes the panel through this call once it has ended;
        // until then a second Cancel has nothing to do.
        if (!threadWork_ || workerFinished_)
            close();
        return;
    }
    if (!condition.isPaused()) {
        setPauseState(true);
        const QPointer<ActionPanel> alive(this);
        const int answer = runMessageBox(MsgBoxIconQuestion, tr("CANCEL"),
                                         tr("Do you really want to cancel this job ?"), MsgBoxTypeYesNo, 0);
        if (!alive)
            return;
        if (answer != 1) {
            setPauseState(false);
            return;
        }
    }
    condition.cancel();
    // Resumed so the worker wakes, sees the flag and finishes.
    if (condition.isPaused())
        setPauseState(false);
}

void ActionPanel::setPauseState(bool paused)
{
    condition.setPaused(paused);
    const QString title = paused ? tr("Resume") : tr("Pause");
    pauseButton->setText(title);
    pauseButton->setAccessibleName(title);
    setAnimating(!paused);
}

void ActionPanel::setAnimating(bool running)
{
    if (running) {
        progTotal->startAnimation();
        waitWheel->startAnimation();
    } else {
        progTotal->stopAnimation();
        waitWheel->stopAnimation();
    }
    if (movie_ && movie_->isValid()) {
        if (running && movie_->state() == QMovie::NotRunning)
            movie_->start();
        else
            movie_->setPaused(!running);
    }
}

void ActionPanel::beginDeterminateProgress(double maximum)
{
    progTotal->stopAnimation();
    progTotal->setIndeterminate(false);
    progTotal->setMinValue(0.0);
    progTotal->setMaxValue(maximum);
    progTotal->setDoubleValue(0.0);
    prepared_ = true;
}

void ActionPanel::callOnMainThread(std::function<void()> fn, MainThreadCall mode)
{
    if (mode == MainThreadCall::Wait) {
        if (QThread::currentThread() == thread())
            fn();
        else
            QMetaObject::invokeMethod(this, std::move(fn), Qt::BlockingQueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void ActionPanel::loadAnimationImage()
{
    if (movie_) {
        imageView->setMovie(nullptr);
        delete movie_;
        movie_ = nullptr;
    }
    imageView->clear();
    const QString base = QStringLiteral(":/images/") + currentFileJobAniImage();
    const QString animation = base + QStringLiteral(".gif");
    const QString still = base + QStringLiteral(".png");
    if (QFile::exists(animation)) {
        movie_ = new QMovie(animation, QByteArray(), this);
        movie_->jumpToFrame(0);
        const QSize frame = movie_->frameRect().size();
        if (!frame.isEmpty())
            movie_->setScaledSize(frame.scaled(imageView->size(), Qt::KeepAspectRatio));
        imageView->setMovie(movie_);
        if (progTotal->isAnimating())
            movie_->start();
    } else if (QFile::exists(still)) {
        imageView->setPixmap(QPixmap(still).scaled(imageView->size(), Qt::KeepAspectRatio,
                                                   Qt::SmoothTransformation));
    }
}

std::optional<JobNotification> ActionPanel::completionNotification() const
{
    return std::nullopt;
}

JobNotification ActionPanel::makeCompletionNotification(const QString& title, const QString& subtitle) const
{
    return JobNotification{title, subtitle,
                           jobCompletedText(counters.totalCount.load(), counters.totalSize.load(),
                                            static_cast<quint64>(listFailed.size()))};
}

QString ActionPanel::failureLogHeader() const
{
    return QString();
}

void ActionPanel::showFailed()
{
    offerFailureLog(failureLogHeader(), listFailed);
}

bool ActionPanel::windowShouldClose()
{
    if (!threadWork_ || workerFinished_)
        return true;
    // A running job is never closed without the question, and a cancelled
    // one only once its worker has ended.
    cmdCancel();
    return false;
}

void ActionPanel::windowWillClose()
{
    if (closed_)
        return;
    closed_ = true;
    detachFromParentWindow();
    jobPanelRegistry().removeFileJobPanel(this);
    if (holdsSleep_) {
        setPreventSleep(false);
        holdsSleep_ = false;
    }
    // A cancelled or refused job did not complete: no "Completed" notice.
    if (ranToEnd_)
        if (const auto notification = completionNotification())
            postJobCompletedNotification(mainWindow_, *notification);
}

void ActionPanel::closeEvent(QCloseEvent* event)
{
    if (!closed_ && !windowShouldClose()) {
        event->ignore();
        return;
    }
    windowWillClose();
    event->accept();
}

void ActionPanel::changeEvent(QEvent* event)
{
    // Minimised along with the main window (the user minimised that, and
    // the panel did not have the keyboard), the panel stays its own and
    // comes back with it.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        const bool withOwner = attachedTo_ && attachedTo_->isMinimized() && !keyRecently_;
        if (!withOwner)
            windowWillMiniaturize();
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        windowDidBecomeKey();
    }
    QWidget::changeEvent(event);
}

void ActionPanel::setReturnButton(QPushButton* button)
{
    // Only one button answers Return; the look follows.
    for (QPushButton* each : {pauseButton, cancelButton})
        each->setDefault(each == button);
    returnButton_ = button;
}

bool ActionPanel::handleKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!returnButton_ || !returnButton_->isEnabled())
            return false;
        returnButton_->click();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Pause -> Cancel, Cancel -> Pause, and Cancel when neither has the focus.
        QPushButton* next = focusWidget() == cancelButton ? pauseButton : cancelButton;
        setReturnButton(next);
        next->setFocus(Qt::OtherFocusReason);
        return true;
    }
    default:
        return false;
    }
}

void ActionPanel::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

bool ActionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == pauseButton || watched == cancelButton) && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}
