#pragma once
// The worker of a delete or move-to-Trash job. In trash mode each item goes
// to the Trash (with administrator rights where the user cannot move it);
// an item that cannot be trashed may be deleted instead, after a question.
// In delete mode the items are counted, folders with everything below them,
// and removed permanently, depth first.
//
// It runs on the panel's worker thread and reaches the panel only through
// its DeleteEngineHost, so tests drive it with a fake host and no window.
// Trees are removed by descriptor (platform::TreeRemoval): a folder swapped
// for a link while the job runs is never entered, and a mount root inside a
// tree is not emptied. Every file-system call goes through
// platform::fileOps(), and the trash operation through its own seam, so
// tests can make single calls fail.
#include "jobs/Action.h"
#include "jobs/CopyEngineHost.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

namespace platform {
class Folder;
struct FileInfo;
}

class AuthorizationCommand;

// What the engine needs of its panel. Every call comes from the worker; the
// panel forwards those that touch widgets to the main thread, waiting only
// where documented.
class DeleteEngineHost {
public:
    virtual ~DeleteEngineHost() = default;

    // Returns once the job is not paused (or has been cancelled).
    virtual void waitWhilePaused() = 0;
    virtual bool isCancelled() const = 0;

    // Items and bytes to do (totalCount, totalSize) and done (totalCount2,
    // totalSize2); the bar counts items.
    virtual CopyCounters& counters() = 0;

    // Counting has finished: the bar becomes determinate. Waits.
    virtual void prepareDelete() = 0;
    // The source line shows the text (a path or an entry name). No wait.
    virtual void updateTitle(const QString& text) = 0;
    // Refresh the bar and the progress line from counters(). No wait.
    virtual void updateTotal() = 0;

    // The item cannot go to the Trash: may it be deleted permanently
    // instead? Waits for the answer.
    virtual bool askDeleteInstead(const QString& path) = 0;

    // A full path that failed, in the order of failure (listFailed).
    virtual void addFailure(const QString& path) = 0;
    // The failure-log question at the end of a job that listed failures. Waits.
    virtual void showFailed() = 0;

    // End of the job: refresh every view showing the folder. No wait.
    virtual void refreshFolderViews(const QString& folder) = 0;
};

class DeleteEngine {
public:
    DeleteEngine(ActionPtr action, bool isTrash, DeleteEngineHost& host);
    ~DeleteEngine();
    DeleteEngine(const DeleteEngine&) = delete;
    DeleteEngine& operator=(const DeleteEngine&) = delete;

    // The whole job, on the calling thread.
    void threadWork();

private:
    class Removal;

    void trashItems();
    void deleteItems();
    // Removes one item permanently, a folder after its contents, counting
    // each entry below it; false when the job was cancelled on the way.
    // Failures are reported and listed.
    bool removeItem(const QString& path, std::atomic<quint64>& itemCounter, std::atomic<quint64>& byteCounter);
    void reportRemovalFailure(const QByteArray& path);
    void addFailure(const QString& path);
    // The whole-job update, once per hundredth of the items in big jobs.
    bool shouldSendUpdate(quint64 counter) const;
    bool checkCancelled();
    AuthorizationCommand& authorization();

    ActionPtr action_;
    bool isTrash_;
    DeleteEngineHost& host_;
    std::unique_ptr<AuthorizationCommand> authorization_;
    int failures_ = 0;
};
