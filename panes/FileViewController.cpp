// The file view's set-up and teardown, its string fields, the folder history,
// the marks kept across a reload and its side of the folder watch.
#include "panes/FileViewController.h"

#include "panes/FileViewControllerPaths.h"
#include "panes/FolderWatcher.h"
#include "platform/NativeName.h"
#include "util/LevelIndicator.h"
#include "util/PathHelpers.h"
#include "util/ThreadHelpers.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr qsizetype kHistoryLimit = 40;

bool isReadable(const QString& path)
{
    return ::access(platform::toNative(path).constData(), R_OK) == 0;
}

} // namespace

QHash<QString, bool>& FileViewController::folderViewModes()
{
    static QHash<QString, bool> modes;
    return modes;
}

QImage FileViewController::upFolderIcon()
{
    static const QImage icon(QStringLiteral(":/images/updir.png"));
    return icon;
}

FileViewController::FileViewController()
{
    colSortBy_ = QStringLiteral("Name");
    currentPath_ = readableHomeDirectory();
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(int(RefreshDebounce::kQuietMs));
    connect(refreshTimer_, &QTimer::timeout, this, &FileViewController::refreshTimerFunc);
    filterResetTimerProc();
}

FileViewController::~FileViewController()
{
    // The widgets call back into the view; those not deleted by whoever
    // embedded them go with it.
    delete infoBar_.data();
    delete txtInfo_.data();
    delete lvlVolume_.data();
    delete popupSortBy_.data();
    delete fileView_.data();
    stopWorkers();
    if (!monitoredPath_.isNull())
        stopMonitoringPath(monitoredPath_, this);
}

void FileViewController::stopWorkers()
{
    // Nobody waits for a view's workers to end: each owns what it touches.
    cancelThreadAndWait(threadLoad_, 0);
    cancelThreadAndWait(threadIcon_, 0);
    cancelThreadAndWait(threadPkgSize_, 0);
    threadLoad_ = nullptr;
    threadIcon_ = nullptr;
    threadPkgSize_ = nullptr;
    countOfIconProcessed = 0;
    countOfCalcPkgNeed = 0;
}

// --- Fields ------------------------------------------------------------------

QString FileViewController::currentPath() const
{
    QMutexLocker locker(&fieldLock_);
    return currentPath_;
}

void FileViewController::setCurrentPath(const QString& path)
{
    QMutexLocker locker(&fieldLock_);
    currentPath_ = path;
}

QString FileViewController::lastPath() const
{
    QMutexLocker locker(&fieldLock_);
    return lastPath_;
}

void FileViewController::setLastPath(const QString& path)
{
    QMutexLocker locker(&fieldLock_);
    lastPath_ = path;
}

QString FileViewController::colSortBy() const
{
    QMutexLocker locker(&fieldLock_);
    return colSortBy_;
}

void FileViewController::setColSortBy(const QString& column)
{
    QMutexLocker locker(&fieldLock_);
    colSortBy_ = column;
}

QString FileViewController::typedString() const
{
    QMutexLocker locker(&fieldLock_);
    return typedString_;
}

void FileViewController::setTypedString(const QString& text)
{
    QMutexLocker locker(&fieldLock_);
    typedString_ = text;
}

void FileViewController::setColSortType(int column, bool ascending)
{
    if (column >= 0 && column < int(arColSortType_.size()))
        arColSortType_[size_t(column)] = ascending;
}

// --- Reloading and history -------------------------------------------------------

bool FileViewController::refresh()
{
    return chDir(QString());
}

void FileViewController::refreshTimerFunc()
{
    chDir(QString());
}

void FileViewController::stopCalcSubDir()
{
    cancelThreadAndWait(threadPkgSize_, 0);
    threadPkgSize_ = nullptr;
}

QString FileViewController::getValidDirectory(const QString& path)
{
    if (path.isNull())
        return QString();
    QString candidate = path;
    while (candidate.size() >= 2) {
        candidate = fileview::deletingLastPathComponent(candidate);
        if (isReadable(candidate))
            return candidate;
    }
    return candidate;
}

bool FileViewController::canGoBack() const
{
    return curHistory_ >= 2;
}

bool FileViewController::canGoNext() const
{
    return curHistory_ + 1 <= dirHistory_.size();
}

// The position moves whatever the load then does, so an entry whose folder
// is gone can still be passed on the way back or forward.
void FileViewController::goBack()
{
    if (!canGoBack())
        return;
    --curHistory_;
    isNavigating_ = true;
    chDir(dirHistory_.at(curHistory_ - 1));
    isNavigating_ = false;
}

void FileViewController::goNext()
{
    if (!canGoNext())
        return;
    ++curHistory_;
    isNavigating_ = true;
    chDir(dirHistory_.at(curHistory_ - 1));
    isNavigating_ = false;
}

// Called by chDir after every load, unless navigating. Entries compare
// exactly: on Linux two spellings of a name are two folders.
void FileViewController::recordVisit(bool isReload)
{
    if (isNavigating_)
        return;
    if (!isReload) {
        const qsizetype count = dirHistory_.size();
        const bool onSameEntry = count > 0 && curHistory_ >= 1 && curHistory_ <= count
                                 && dirHistory_.at(curHistory_ - 1) == currentPath_;
        if (!onSameEntry) {
            const qsizetype i = std::min<qsizetype>(std::max<qint64>(curHistory_, 0), count);
            dirHistory_.insert(i, currentPath_);
            curHistory_ = i + 1;
            while (dirHistory_.size() > curHistory_)
                dirHistory_.removeLast();
        }
    }
    if (dirHistory_.size() > kHistoryLimit) {
        dirHistory_.removeFirst();
        --curHistory_;
    }
}

// --- Marks ---------------------------------------------------------------------

void FileViewController::saveMarks()
{
    saveMarks_.clear();
    for (const std::shared_ptr<FileData>& row : listFiles_)
        if (row->Marked())
            saveMarks_.append(row->getFileName());
    saveMarksFolder_ = currentPath_;
}

// Names compare exactly: a mark put back on "A.txt" where "a.txt" was marked
// would make the next command work on the wrong file. Marks go back only into
// the folder they were taken in, never into the ancestor a reload fell back to.
void FileViewController::restoreMarks()
{
    if (saveMarks_.isEmpty())
        return;
    if (saveMarksFolder_ == currentPath_) {
        QSet<QString> names(saveMarks_.cbegin(), saveMarks_.cend());
        for (const std::shared_ptr<FileData>& row : listFiles_) {
            if (names.isEmpty())
                break;
            if (row->isUpDirectory())
                continue;
            if (names.remove(row->getFileName()))
                row->setMarked(true);
        }
        markTallyChanged();
    }
    saveMarks_.clear();
    saveMarksFolder_.clear();
}

// --- Folder watch -----------------------------------------------------------------

// After every load: the watch follows the folder shown.
void FileViewController::followShownFolder(const QString& shownPath)
{
    if (!monitoredPath_.isNull() && monitoredPath_ == shownPath)
        return;
    if (!monitoredPath_.isNull())
        stopMonitoringPath(monitoredPath_, this);
    monitoredPath_ = QString();
    const std::shared_ptr<FileViewController> self = weak_from_this().lock();
    if (self && startMonitoringPath(shownPath, self))
        monitoredPath_ = shownPath;
}

void FileViewController::uninstallFileMonitor()
{
    // A change noticed just before the close must not reload the closed view
    // and register it again.
    refreshTimer_->stop();
    if (monitoredPath_.isNull())
        return;
    const QString path = monitoredPath_;
    monitoredPath_ = QString();
    stopMonitoringPath(path, this);
}

void FileViewController::refreshByMonitor()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    refreshTimer_->start(int(refreshDebounce_.changed(clock.elapsed(), refreshTimer_->isActive())));
}

void FileViewController::folderWatchDropped()
{
    monitoredPath_ = QString();
    refreshByMonitor();
}

bool FileViewController::isRefreshPending() const
{
    return refreshTimer_->isActive();
}
