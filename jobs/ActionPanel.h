#pragma once
// The base of the three job progress panels (copy/move, delete/trash,
// compare): a window of its own, a transient child of the main window that
// the user can move aside, with several running at once. Each panel owns one
// job record and one worker thread; this base holds what the three share:
// the common controls, Pause and Cancel with their keys, pause through a
// condition lock and cancel through the worker thread's flag, the worker's
// common start and end, and the rule that the window closes only after its
// worker has ended.
//
// The shell drives a panel in this order: construct it, showAttached(),
// setAction(), doWork(). The panel removes itself from the shell's job list
// when its window closes, and then deletes itself.
#include "jobs/Action.h"
#include "jobs/CopyEngineHost.h"
#include "jobs/JobControl.h"
#include "jobs/JobNotifications.h"

#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <functional>
#include <optional>

class ActionProgress;
class QLabel;
class QMovie;
class QPushButton;
class QThread;
class QVBoxLayout;
class WaitWheel;

class ActionPanel : public QWidget {
    Q_OBJECT
public:
    // mainWindow: the window the panel centres on, attaches to and passes to
    // its notification; may be null.
    explicit ActionPanel(QWidget* mainWindow = nullptr);
    // Releasing a panel sets its worker's cancel flag and waits for it. The
    // window closes only after the worker has ended, so normally there is
    // nothing left to wait for.
    ~ActionPanel() override;

    // Shows the window in front, attached above the main window, and adds
    // the panel to the shell's job list.
    void showAttached();

    // The job; set once before doWork. Any thread.
    void setAction(ActionPtr action);
    ActionPtr action() const;

    // Main thread: the common start. Resets the counters and the pause flag,
    // makes the bars indeterminate and animated, starts the spinner and the
    // animation, then starts the worker. Panels show their paths first and
    // then call this.
    virtual void doWork();

    // The whole-job bar's value over its maximum, in percent; a job with
    // nothing to do stands at 0 until it is done, then at 100.
    virtual double percentOfJob() const;
    virtual bool isPaused() const;

    QThread* threadWork() const { return threadWork_; }
    // The worker has passed its last step (it only returns after that).
    bool isWorkerFinished() const { return workerFinished_.load(); }
    // The job ran to its end: it was prepared (counting finished and the job
    // was not refused) and never cancelled.
    bool didRunToEnd() const { return ranToEnd_.load(); }

    // The window the panel is attached to as a child, null while detached.
    QWidget* parentWindow() const { return attachedTo_; }
    void attachToParentWindow(QWidget* window);
    void detachFromParentWindow();

    // Before the panel is minimised it leaves its parent, so it can be
    // minimised alone; when it becomes active again without a parent it
    // attaches itself again to the remembered window, above it.
    void windowWillMiniaturize();
    void windowDidBecomeKey();

    // The two buttons; the worker reaches cmdCancel through the main thread.
    QPushButton* pauseButtonWidget() const { return pauseButton; }
    QPushButton* cancelButtonWidget() const { return cancelButton; }
    // The button that Return presses (Pause at first).
    QPushButton* returnButton() const { return returnButton_; }

public Q_SLOTS:
    // Toggles the pause; the button reads "Resume" while paused.
    virtual void cmdPause();
    // Asks the "CANCEL" question (unless paused or already cancelled) and
    // cancels; once the worker has finished, closes the window.
    virtual void cmdCancel();

protected:
    // The job itself, on the worker thread. It waits while paused and stops
    // when cancelled before every item, folder entry and file chunk
    // (condition.waitWhilePaused(), condition.isCancelled()), and does the
    // panel's own end steps. The common end follows when it returns.
    virtual void runJob() = 0;

    // Cancels the worker and waits until it has ended. A panel whose runJob
    // uses members of its own calls this first in its destructor, before
    // those members go away.
    void stopWorker();

    // The end-of-job notification the panel posts when its window closes
    // after the job ran to its end; none by default (the compare job).
    virtual std::optional<JobNotification> completionNotification() const;
    // A notification with the counted totals and the failure count.
    JobNotification makeCompletionNotification(const QString& title, const QString& subtitle) const;

    // The failure log's header of this kind of job; showFailed offers the log
    // of listFailed with it. Main thread, while the worker waits.
    virtual QString failureLogHeader() const;
    void showFailed();

    // Main thread, from the panel's prepare call: the whole-job bar stops its
    // animation and runs from 0 to maximum. Also marks the job prepared.
    void beginDeterminateProgress(double maximum);

    // Starts or stops the bars' animation, the spinner and the animation
    // image; panels with more bars extend it.
    virtual void setAnimating(bool running);

    // Runs fn on the main thread: Wait blocks the worker until it has run,
    // NoWait posts it. On the main thread itself, Wait runs it at once.
    enum class MainThreadCall { Wait, NoWait };
    void callOnMainThread(std::function<void()> fn, MainThreadCall mode);

    // Loads the image of the current animation set into imageView.
    void loadAnimationImage();

    // Where panels put their own lines (source, target, file bar), above the
    // common rows.
    QVBoxLayout* contentLayout = nullptr;

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The pause flag and its condition lock, and the cancel flag of the
    // worker thread.
    JobControl condition;
    // The counters; the compare job keeps bytes compared and the file size
    // in totalCount and totalSize.
    CopyCounters counters;
    // Written only by the worker; read on the main thread only while the
    // worker waits for showFailed or after it has finished.
    QStringList listFailed;

    ActionProgress* progTotal = nullptr;
    QPushButton* pauseButton = nullptr;
    QPushButton* cancelButton = nullptr;
    WaitWheel* waitWheel = nullptr;
    QLabel* imageView = nullptr;
    QLabel* txtInfo = nullptr;
    // The window the panel was a child of when it was minimised.
    QPointer<QWidget> _parentWindow;

private:
    void setPauseState(bool paused);
    void setReturnButton(QPushButton* button);
    bool handleKey(QKeyEvent* event);
    bool windowShouldClose();
    void windowWillClose();
    void workerMain();

    QPointer<QWidget> mainWindow_;
    QPointer<QWidget> attachedTo_;
    QPushButton* returnButton_ = nullptr;
    QMovie* movie_ = nullptr;
    QThread* threadWork_ = nullptr;

    mutable QMutex actionMutex_;
    ActionPtr action_;

    std::atomic<bool> prepared_{false};
    std::atomic<bool> workerFinished_{false};
    std::atomic<bool> ranToEnd_{false};
    bool holdsSleep_ = false;
    bool closed_ = false;
};
