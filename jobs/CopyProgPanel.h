#pragma once
// The progress window of a copy, move or paste job: source and target lines,
// a bar for the current file and one for the whole job, the transfer speed
// and the time left, the conflict sheet that asks what to do with an
// existing target, and an option sheet that changes the job's conflict
// option while it runs. Its worker is the CopyEngine.
//
// The shell starts one as it starts every job panel:
//     auto* panel = new CopyProgPanel(isMoving, mainWindow);
//     panel->showAttached();
//     panel->setAction(action);
//     panel->doWork();
// isMoving is set for a move and for a paste of cut items. The panel closes
// and deletes itself once its worker has ended.
#include "jobs/ActionPanel.h"

#include <QElapsedTimer>
#include <QMutex>
#include <atomic>
#include <functional>
#include <optional>

class ActionProgress;
class ConflictPanelDelegate;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QToolButton;

class CopyProgPanel : public ActionPanel {
    Q_OBJECT
public:
    explicit CopyProgPanel(bool isMoving = false, QWidget* mainWindow = nullptr);
    ~CopyProgPanel() override;

    bool isMoving() const { return isMoving_; }

    // Shows the job's folders, then the common start.
    void doWork() override;

    // Main thread, called by the worker.
    // Counting has finished: both bars become determinate, the whole-job bar
    // over the counted bytes, the file bar from 0 to 500.
    void prepareCopy();
    void updateTitle(const QString& text);
    // The whole-job bar, and at most once a second across all copy panels
    // the speed in the title and the bytes and time left.
    void updateTotal();
    // The file bar's value (0 to 500), then updateTotal.
    void updateFile(int value);
    // Any thread: the worker's progress, shown by the main thread as the
    // three calls above would show it. A small file sends a title and two
    // file values; calls that arrive before the main thread has shown the
    // last ones fold into theirs, so the window shows the newest of each and
    // a job of many small files does not flood the main thread.
    void postTitle(const QString& text);
    void postFile(int value);
    void postTotal();

    // The worker is paused: asks about sourcePath's existing target; kind
    // says when that is a folder met by a file or the reverse.
    void showConflictSheet(const QString& sourcePath, ConflictKind kind = ConflictKind::SameKind);
    void endConflictSheet();
    // The option sheet pauses the job; ending it with tag 1 (its apply
    // button) sets the job's conflict option, and any end resumes the job.
    void showOptionSheet();
    void endOptionSheet(int tag);

    // The conflict sheet's last answer: 1 skip, 2 overwrite, 3 overwrite
    // old, 4 keep both.
    qint64 retOptConflict() const { return retOptConflict_.load(); }

    ActionProgress* progFileBar() const { return progFile; }
    ActionProgress* progTotalBar() const { return progTotal; }
    QLabel* sourceLine() const { return txtSource; }
    QLabel* targetLine() const { return txtTarget; }
    QLabel* progressLine() const { return txtInfo; }
    ConflictPanelDelegate* conflictSheet() const { return conflictPanel; }
    QDialog* optionSheet() const { return copyOptionPanel; }
    QComboBox* optionPopup() const { return conflictOption; }
    QPushButton* optionButton() const { return optionButton_; }
    QToolButton* animationButton() const { return aniButton; }

public Q_SLOTS:
    // While the option sheet is up, only ends it; the conflict sheet's
    // Cancel ends the sheet and cancels the job (paused, so without asking).
    void cmdCancel() override;

    // The conflict sheet's answers.
    void cmdSkip();
    void cmdOverwrite();
    void cmdOverwriteOld();
    void cmdKeepBoth();
    void cmdSkipAll();
    void cmdOverwriteAll();

    // A click on the animation switches to the next animation set.
    void cmdClickAniButton();

protected:
    void runJob() override;
    void setAnimating(bool running) override;
    std::optional<JobNotification> completionNotification() const override;
    QString failureLogHeader() const override;

    QLabel* txtSource = nullptr;
    QLabel* txtTarget = nullptr;
    ActionProgress* progFile = nullptr;
    QToolButton* aniButton = nullptr;
    ConflictPanelDelegate* conflictPanel = nullptr;
    QDialog* copyOptionPanel = nullptr;
    QComboBox* conflictOption = nullptr;

private:
    class EngineHost;

    // Worker side of the conflict question: waits until the sheet has
    // answered and resumed the job, or the job was cancelled.
    qint64 askConflict(const QString& sourcePath, ConflictKind kind);
    void answerConflict(qint64 answer, bool forAll);
    // Shows what the posts left, on the main thread.
    void showPostedProgress();
    void queuePostedLocked();
    void buildOptionSheet();
    QString titleText() const;

    const bool isMoving_;
    QWidget* mainWindow_;
    QPushButton* optionButton_ = nullptr;
    std::atomic<qint64> retOptConflict_{0};

    struct PostedProgress {
        std::optional<QString> title;
        std::optional<int> file;
        bool total = false;
        bool queued = false; // a call to showPostedProgress is on its way
    };
    QMutex postedLock_;
    PostedProgress posted_;
    QElapsedTimer postedShown_; // main thread
};

// Test seam: the clock of the speed texts, in seconds since the epoch (the
// unit of the job's start time). Setting it also forgets when the last speed
// text was shown. An empty function restores the system clock.
void setCopySpeedClockForTesting(std::function<double()> clock);
