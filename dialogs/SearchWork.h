#pragma once
// One search of the find window: its criteria and location, its pause and
// cancel, its pending results and totals, and the worker body that walks.
//
// Each search owns all of this, so a search that is still ending can never
// touch the list or the totals of the one that replaced it: the window
// drops every post of a search that is no longer its current one. The
// worker never waits for the main thread: the folder options come from a
// box the window keeps up to date, and everything else is posted. At most
// one "results arrived" post and one "searching folder" post (carrying the
// latest folder) are queued at a time, so the window is never flooded.
#include "dialogs/SearchCriteria.h"
#include "dialogs/SearchWalk.h"
#include "jobs/JobControl.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QObject;
class SearchWork;

// The folder options as the window's controls show them, written by the
// main thread whenever one changes and read by the walk at every folder.
class FolderOptionsBox {
public:
    FolderOptions get() const;
    void set(const FolderOptions& options);

private:
    mutable QMutex mutex_;
    FolderOptions options_;
};

// What the window does with the posts, on the main thread.
class SearchWorkReceiver {
public:
    virtual ~SearchWorkReceiver() = default;
    virtual void prepareWork(const std::shared_ptr<SearchWork>& work) = 0;
    virtual void itemSearching(const std::shared_ptr<SearchWork>& work, const QString& folder) = 0;
    virtual void itemAdded(const std::shared_ptr<SearchWork>& work) = 0;
    virtual void doneWork(const std::shared_ptr<SearchWork>& work) = 0;
};

class SearchWork : public SearchWalkHost, public std::enable_shared_from_this<SearchWork> {
public:
    // context is the receiver's QObject, which outlives every worker (the
    // window joins its workers before it goes). walkLock is shared by the
    // window's searches: a new walk starts after the previous one ended,
    // and waits for it on its own thread.
    SearchWork(const QString& location, const SearchCriteria& criteria, std::shared_ptr<FolderOptionsBox> options,
               std::shared_ptr<std::mutex> walkLock, QObject* context, SearchWorkReceiver* receiver);

    const QString& location() const { return location_; }
    const SearchCriteria& criteria() const { return criteria_; }
    JobControl& control() { return control_; }

    // The worker's body.
    void threadWork();

    // The results found since the last hand-over and the totals up to them.
    struct Handover {
        std::vector<std::shared_ptr<FileData>> items;
        quint64 totalCount = 0;
        quint64 totalSize = 0;
    };
    Handover takePending();

    // SearchWalkHost.
    bool isPaused() const override { return control_.isPaused(); }
    void waitWhilePaused() override { control_.waitWhilePaused(); }
    bool isCancelled() const override { return control_.isCancelled(); }
    FolderOptions folderOptions() override { return options_->get(); }
    void itemSearching(const QString& folder) override;
    void itemAdded() override;
    void addResult(std::shared_ptr<FileData> result) override;

private:
    template <class Function>
    void post(Function function);

    const QString location_;
    const SearchCriteria criteria_;
    const std::shared_ptr<FolderOptionsBox> options_;
    const std::shared_ptr<std::mutex> walkLock_;
    QObject* const context_;
    SearchWorkReceiver* const receiver_;
    JobControl control_;

    QMutex pendingMutex_;
    std::vector<std::shared_ptr<FileData>> pending_;
    quint64 totalCount_ = 0;
    quint64 totalSize_ = 0;
    QString latestFolder_;
    std::atomic<bool> addedQueued_{false};
    std::atomic<bool> searchingQueued_{false};
};
