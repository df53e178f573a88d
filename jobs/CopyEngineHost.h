#pragma once
// The narrow interface through which the copy/move engine talks to whoever
// runs it: the copy/move progress panel in the program, a fake host in tests.
//
// Every call comes from the engine's worker thread. The panel forwards the
// calls that touch widgets to the main thread: the ones documented as
// waiting block the worker until the main thread has answered, the others
// are posted and return at once. A host never calls back into the engine.
#include <QString>
#include <QtGlobal>
#include <atomic>

// The job's counters: written by the worker, read by the main thread for
// display. Each is one atomic 64-bit value, so a reader never sees a torn
// number (it may see one counter a step ahead of another).
struct CopyCounters {
    std::atomic<quint64> totalCount{0};  // items counted before the work
    std::atomic<quint64> totalSize{0};   // bytes counted before the work
    std::atomic<quint64> totalCount2{0}; // items done
    std::atomic<quint64> totalSize2{0};  // bytes done
    // When the copying started, seconds since the epoch (timeCheck).
    std::atomic<double> timeCheck{0.0};
};

// The whole-job percentage for a bar of this value and maximum. A job with
// nothing to copy has a maximum of 0: it stands at 0 until it is done and
// then at 100, instead of dividing by zero.
inline double percentOfJob(double value, double maximum, bool finished)
{
    if (maximum <= 0.0)
        return finished ? 100.0 : 0.0;
    return value / maximum * 100.0;
}

// What the conflict sheet says of the existing item, besides its name.
enum class ConflictKind {
    SameKind,            // both folders, or both not folders
    ExistingIsFolder,    // a file or link meets a folder
    ExistingIsNotFolder, // a folder meets a file or link
};

class CopyEngineHost {
public:
    virtual ~CopyEngineHost() = default;

    // Returns once the job is not paused (or has been cancelled).
    virtual void waitWhilePaused() = 0;
    virtual bool isCancelled() const = 0;
    // Sets the job's cancel flag (the engine's refusals end the job this way).
    virtual void cancelJob() = 0;

    // The counters the engine writes; they live as long as the host.
    virtual CopyCounters& counters() = 0;

    // Counting has finished: the bars become determinate. Waits.
    virtual void prepareCopy() = 0;
    // The source line shows the text (a path or an entry name). No wait.
    virtual void updateTitle(const QString& text) = 0;
    // Refresh the whole-job bar and progress line from counters(). No wait.
    virtual void updateTotal() = 0;
    // The current file's bar, 0 to 500, then updateTotal. No wait.
    virtual void updateFile(int value) = 0;

    // Something exists at existingTarget where sourcePath must go and the job
    // says to ask: pause the job, show the conflict sheet for sourcePath and
    // wait until the sheet has resumed the job (or it was cancelled). Returns
    // the sheet's answer (retOptConflict: 1 skip, 2 overwrite, 3 overwrite
    // old, 4 keep both). The answers that hold for the rest of the job also
    // set the Action's optionConflict; the engine checks isCancelled() after
    // this returns. kind tells the sheet when the existing item is of the
    // other kind (a folder met by a file or the reverse).
    virtual qint64 askConflict(const QString& existingTarget, const QString& sourcePath, ConflictKind kind) = 0;

    // A full path that failed, in the order of failure (listFailed).
    virtual void addFailure(const QString& path) = 0;
    // The failure-log question, asked at the end of a job that listed
    // failures. Waits.
    virtual void showFailed() = 0;

    // A message box with a single OK answering Return (the engine's refusals:
    // same folder, not enough space). icon is a MsgBoxIcon code. Waits.
    virtual void showError(int icon, const QString& title, const QString& message) = 0;

    // End of the job: refresh every view showing the folder (the shell's
    // updateTabViewPath:), and the folder tree at the folder (asked only
    // while the tree is shown). No wait.
    virtual void refreshFolderViews(const QString& folder) = 0;
    virtual void refreshTreeFolder(const QString& folder) = 0;
};
