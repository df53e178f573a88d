/*
 * Runs one search on a worker thread and delivers its progress as queued calls on the context
 * object's thread. The walk appends results and totals under pendingMutex_, and takePending moves
 * them out in batches. Two atomic flags merge bursts of notices into single posts. A shared_ptr
 * must own the object before threadWork runs, since each post calls shared_from_this.
 */
#include "dialogs/SearchWork.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QObject>

FolderOptions FolderOptionsBox::get() const
{
    QMutexLocker lock(&mutex_);
    return options_;
}

void FolderOptionsBox::set(const FolderOptions& options)
{
    QMutexLocker lock(&mutex_);
    options_ = options;
}

SearchWork::SearchWork(const QString& location, const SearchCriteria& criteria,
                       std::shared_ptr<FolderOptionsBox> options, std::shared_ptr<std::mutex> walkLock,
                       QObject* context, SearchWorkReceiver* receiver)
    : location_(location)
    , criteria_(criteria)
    , options_(std::move(options))
    , walkLock_(std::move(walkLock))
    , context_(context)
    , receiver_(receiver)
{
}

template <class Function>
void SearchWork::post(Function function)
{
    // The post keeps the search alive until the main thread has seen it.
    QMetaObject::invokeMethod(
        context_, [self = shared_from_this(), function = std::move(function)] { function(*self); },
        Qt::QueuedConnection);
}

void SearchWork::threadWork()
{
    // Held past the doneWork post, so a search waiting on the same lock queues its prepareWork
    // after this one's doneWork.
    std::lock_guard<std::mutex> walking(*walkLock_);
    post([](SearchWork& work) { work.receiver_->prepareWork(work.shared_from_this()); });
    searchDirectory(location_, criteria_, *this);
    post([](SearchWork& work) { work.receiver_->doneWork(work.shared_from_this()); });
}

SearchWork::Handover SearchWork::takePending()
{
    // One lock covers list and totals, so they agree. The swap empties pending_ but the totals run
    // on: after batches of 3 and 2 results, the second carries 2 items and totalCount 5.
    QMutexLocker lock(&pendingMutex_);
    Handover handover;
    handover.items.swap(pending_);
    handover.totalCount = totalCount_;
    handover.totalSize = totalSize_;
    return handover;
}

void SearchWork::itemSearching(const QString& folder)
{
    {
        QMutexLocker lock(&pendingMutex_);
        latestFolder_ = folder;
    }
    if (searchingQueued_.exchange(true))
        return;
    post([](SearchWork& work) {
        // Cleared before latestFolder_ is read: a folder stored after that read finds the flag
        // false and queues its own post, so the last name is not lost.
        work.searchingQueued_.store(false);
        QString folder;
        {
            QMutexLocker lock(&work.pendingMutex_);
            folder = work.latestFolder_;
        }
        work.receiver_->itemSearching(work.shared_from_this(), folder);
    });
}

void SearchWork::itemAdded()
{
    if (addedQueued_.exchange(true))
        return;
    post([](SearchWork& work) {
        // Cleared before the hand-over, so a result that arrives meanwhile
        // queues the next post.
        work.addedQueued_.store(false);
        work.receiver_->itemAdded(work.shared_from_this());
    });
}

void SearchWork::addResult(std::shared_ptr<FileData> result)
{
    QMutexLocker lock(&pendingMutex_);
    ++totalCount_;
    if (!result->isDirectory())
        totalSize_ += result->Size();
    pending_.push_back(std::move(result));
}
