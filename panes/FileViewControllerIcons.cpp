// Background icons and folder sizes: the scroll timer, the icon worker, the
// folder-size worker, and the view's side of the three shared caches.
//
// Both workers start 0.25 s after the list stops scrolling and work on the
// rows visible then. Each kind runs one at a time across the whole program:
// a new worker waits, on its own thread, until the previous one of its kind
// (in any view) has noticed that it was cancelled. A worker reads the view's
// rows from a copy taken on the main thread and reaches the list only
// through runOnMainThreadAndWait.
#include "panes/FileViewController.h"

#include "model/Settings.h"
#include "panes/DirectorySize.h"
#include "panes/FileCaches.h"
#include "panes/FileListModel.h"
#include "panes/FileViewControllerEntries.h"
#include "panes/FileViewControllerPaths.h"
#include "panes/PaneController.h"
#include "panes/PaneHost.h"
#include "platform/FileStatus.h"
#include "platform/NativeName.h"
#include "util/BackgroundWorkers.h"
#include "util/FileIcons.h"
#include "util/ImageTools.h"
#include "util/ThreadHelpers.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

using namespace fileview;

namespace {

constexpr int kScrollDelayMs = 250;
constexpr int kIconSize = 22;
// The icon worker redraws the rows it improved in groups of this many.
constexpr qint64 kIconReloadBatch = 5;

// Held by an icon worker, and by a folder-size worker, for its whole run.
QMutex& iconThreadLock()
{
    static QMutex lock;
    return lock;
}

QMutex& sizeThreadLock()
{
    static QMutex lock;
    return lock;
}

bool cancelled()
{
    return QThread::currentThread()->isInterruptionRequested();
}

// Starts a worker of the view that nobody waits for, joined at quit.
QThread* startWorker(const std::shared_ptr<FileViewController>& view,
                     void (*body)(const std::shared_ptr<FileViewController>&))
{
    QThread* thread = QThread::create([view, body] { body(view); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    backgroundworkers::track(thread);
    thread->start();
    return thread;
}

} // namespace

// --- The scroll timer ------------------------------------------------------------------------

void FileViewController::onScroll()
{
    if (listFiles_.empty())
        return;
    if (!scrollTimer_) {
        scrollTimer_ = new QTimer(this);
        scrollTimer_->setSingleShot(true);
        scrollTimer_->setInterval(kScrollDelayMs);
        connect(scrollTimer_, &QTimer::timeout, this, &FileViewController::onScrollTimer);
    }
    scrollTimer_->start();
}

void FileViewController::onScrollTimer()
{
    if (!isThumbnialView_) {
        loadIcons();
        calcSubDirs();
        return;
    }
    if (attemptRefreshThumbnailView_.fetch_sub(1) > 0) {
        if (QWidget* grid = thumbnailView(); grid && grid->parentWidget())
            grid->setGeometry(grid->parentWidget()->rect());
    }
    loadThumbnails();
}

void FileViewController::forceToRefreshThumbnailView()
{
    attemptRefreshThumbnailView_ = 1;
    onScroll();
    updateThumbnailSize();
}

std::pair<qint64, qint64> FileViewController::rowsInVisibleRect()
{
    if (!fileView_)
        return {0, 0};
    const auto [first, end] = fileView_->visibleRows();
    return end > first ? std::pair<qint64, qint64>{first, end} : std::pair<qint64, qint64>{0, 0};
}

bool FileViewController::isShownInPane()
{
    const PaneHost* host = paneHost();
    for (const PaneController* pane : {host->leftPane(), host->rightPane()})
        if (pane && pane->fileViewController() == this)
            return true;
    return false;
}

// --- The icon worker -----------------------------------------------------------------------------

void FileViewController::loadIcons()
{
    cancelThreadAndWait(threadIcon_, 0);
    threadIcon_ = nullptr;
    if (isThumbnialView_ || !appSettings->isThumbnailLoad())
        return;
    if (countOfIconProcessed.load() >= qint64(listFiles_.size()) || !isShownInPane())
        return;
    if (std::none_of(listFiles_.begin(), listFiles_.end(), [](const auto& row) { return !row->loadedIcon(); }))
        return;
    const std::shared_ptr<FileViewController> self = weak_from_this().lock();
    if (self)
        threadIcon_ = startWorker(self, &FileViewController::iconThread);
}

void FileViewController::iconThread(const std::shared_ptr<FileViewController>& view)
{
    QMutexLocker running(&iconThreadLock());
    std::pair<qint64, qint64> range{0, 0};
    Rows rows;
    if (!backgroundworkers::runOnMainThreadAndWait([&] {
            range = view->rowsInVisibleRect();
            rows = view->listFiles_;
        }))
        return;

    const QSize iconSize(kIconSize, kIconSize);
    qint64 made = 0;
    bool completed = true;
    const qint64 end = std::min<qint64>(range.second, qint64(rows.size()));
    for (qint64 row = range.first; row < end; ++row) {
        if (cancelled()) {
            completed = false;
            break;
        }
        FileData& item = *rows[size_t(row)];
        if (item.loadedIcon())
            continue;
        const QString fullPath = item.getFullPath();
        if (item.isDirNotPackage()) {
            // A folder's picture is its preview, when the thumbnails made one.
            const std::optional<platform::FileStatus> own = platform::fileStatus(fullPath);
            if (own) {
                const QString key = filecaches::previewKey(fullPath, own->mtimeSeconds);
                if (std::optional<QImage> preview = filecaches::folderPreviewCache().find(key)) {
                    filecaches::folderPreviewCache().store(key, *preview);
                    item.setImage(*preview);
                    item.setIcon(resizeImageWithRatio(*preview, iconSize));
                    ++made;
                }
            }
        } else {
            const QString key = filecaches::fileKey(fullPath, item.dateSeconds());
            if (std::optional<QImage> cached = filecaches::fileIconCache().find(key)) {
                item.setIcon(*cached);
            } else {
                const QImage icon = imageWithPreviewOfFileAtPath(fullPath, iconSize, true);
                if (!icon.isNull()) {
                    item.setIcon(icon);
                    filecaches::fileIconCache().store(key, icon);
                    ++made;
                }
            }
        }
        const qint64 position = row - range.first;
        if (position > 0 && position % kIconReloadBatch == 0 && made > 0) {
            const qint64 from = std::max<qint64>(row - kIconReloadBatch, 0);
            backgroundworkers::runOnMainThreadAndWait([&] {
                std::vector<qint64> batch;
                for (qint64 r = from; r < from + kIconReloadBatch && r < qint64(view->listFiles_.size()); ++r)
                    batch.push_back(r);
                view->reloadDataForIndexes(batch, {filelist::IconColumn});
            });
        }
        item.setLoadedIcon(true);
        ++view->countOfIconProcessed;
    }
    filecaches::fileIconCache().trim(filecaches::kKeysKeptAfterRun);
    if (completed && made > 0)
        backgroundworkers::runOnMainThreadAndWait([&] { view->setNeedsDisplay(); });
}

// --- The folder-size worker -----------------------------------------------------------------------

void FileViewController::calcSubDirs()
{
    if (isThumbnialView_)
        return;
    cancelThreadAndWait(threadPkgSize_, 0);
    threadPkgSize_ = nullptr;
    if (countOfCalcPkgNeed.load() < 1 || !isShownInPane())
        return;
    const std::shared_ptr<FileViewController> self = weak_from_this().lock();
    if (self)
        threadPkgSize_ = startWorker(self, &FileViewController::calcDirThread);
}

void FileViewController::calcSizeOfDir(qint64 row)
{
    if (row < 0 || row >= qint64(listFiles_.size()))
        return;
    const FileData& item = *listFiles_[size_t(row)];
    if (!item.Marked() || item.Size() != 0 || !item.isDirectory() || item.isUpDirectory())
        return;
    ++countOfCalcPkgNeed;
    onScroll();
}

void FileViewController::calcDirThread(const std::shared_ptr<FileViewController>& view)
{
    QMutexLocker running(&sizeThreadLock());
    std::pair<qint64, qint64> range{0, 0};
    Rows rows;
    QString folder;
    if (!backgroundworkers::runOnMainThreadAndWait([&] {
            range = view->rowsInVisibleRect();
            rows = view->listFiles_;
            folder = view->currentPath();
        }))
        return;

    // The row's Size column shows what the record holds now; once the wait
    // was given up, the redraw still comes, later, while the view lives. The
    // posted redraw holds no reference of its own: a view released by a call
    // Qt discards at its end would be deleted inside Qt's clean-up.
    const auto reloadSize = [&view](qint64 row) {
        FileViewController* shown = view.get();
        const auto reload = [shown, row] {
            if (row < qint64(shown->listFiles_.size()))
                shown->reloadDataForIndexes({row}, {filelist::SizeColumn});
        };
        if (!backgroundworkers::runOnMainThreadAndWait(reload))
            QMetaObject::invokeMethod(shown, reload, Qt::QueuedConnection);
    };

    const bool packagesAlways = appSettings->isCalcPkgSize();
    const qint64 end = std::min<qint64>(range.second, qint64(rows.size()));
    for (qint64 row = range.first; row < end; ++row) {
        if (cancelled())
            break;
        const std::shared_ptr<FileData>& item = rows[size_t(row)];
        const bool qualifies = item->isPackage() ? packagesAlways || item->Marked()
                                                 : item->isDirNotPackage() && !item->isUpDirectory() && item->Marked();
        if (!qualifies || item->Size() != 0)
            continue;
        const QString fullPath = joinedPath(folder, item->getFileName());
        const QString key = filecaches::fileKey(fullPath, item->dateSeconds());
        if (std::optional<quint64> cached = filecaches::packageSizeCache().find(key)) {
            item->setSize(*cached);
            reloadSize(row);
        } else {
            item->setSize(FileData::kSizeCalculating);
            reloadSize(row);
            DirectoryTotals totals;
            DirectoryWalkControl control;
            control.cancelled = cancelled;
            control.progress = [&view, &item, row](quint64 bytes) {
                backgroundworkers::runOnMainThreadAndWait([&] {
                    item->setSize(bytes);
                    if (row < qint64(view->listFiles_.size()))
                        view->reloadDataForIndexes({row}, {filelist::SizeColumn});
                });
            };
            if (calcDirectorySize(platform::toNative(fullPath), totals, control)) {
                item->setSize(totals.bytes);
                if (item->isPackage())
                    filecaches::packageSizeCache().store(key, totals.bytes);
            } else {
                item->setSize(0);
            }
            reloadSize(row);
        }
        --view->countOfCalcPkgNeed;
    }
    filecaches::packageSizeCache().trim(filecaches::kKeysKeptAfterRun);
}

// --- The caches and pictures, as the loader and the other parts ask for them -----------------------

QImage FileViewController::iconForFile(const QString& fullPath)
{
    return fileicons::imageForPath(fullPath, QSize(kIconSize, kIconSize));
}

QImage FileViewController::iconForEntry(const QString&, const QString& name, bool isFolder)
{
    return fileicons::imageForEntry(name, isFolder, QSize(kIconSize, kIconSize));
}

// Asked for every row of a load: an empty cache is answered before a key
// is made.
std::optional<QImage> FileViewController::cachedFileIcon(const QString& fullPath, qint64 dateSeconds)
{
    const auto& cache = filecaches::fileIconCache();
    if (cache.count() == 0)
        return std::nullopt;
    return cache.find(filecaches::fileKey(fullPath, dateSeconds));
}

std::optional<QImage> FileViewController::cachedFolderPreview(const QString& fullPath, qint64 lstatSeconds)
{
    const auto& cache = filecaches::folderPreviewCache();
    if (cache.count() == 0)
        return std::nullopt;
    return cache.find(filecaches::previewKey(fullPath, lstatSeconds));
}

std::optional<quint64> FileViewController::cachedPackageSize(const QString& fullPath, qint64 dateSeconds)
{
    const auto& cache = filecaches::packageSizeCache();
    if (cache.count() == 0)
        return std::nullopt;
    return cache.find(filecaches::fileKey(fullPath, dateSeconds));
}

void FileViewController::resetThumbnailCache()
{
    filecaches::fileIconCache().clear();
    filecaches::folderPreviewCache().clear();
}

QImage FileViewController::imageWithPath(const QString& path, const QSize& size)
{
    return ::imageWithPath(path, size);
}
