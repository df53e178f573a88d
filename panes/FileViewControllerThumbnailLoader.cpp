// The loader of thumbnail mode: folder previews and film thumbnails for the
// cells on screen that lack a picture, one loader per view, and the folder
// preview picture itself.
//
// The main thread never waits for a loader: loadThumbnails hands the new
// items over under a short lock and starts a new loader, which waits on its
// own thread until the cancelled one has let go of the view's run lock.
// Loaders post their redraws and never wait for the main thread.
#include "panes/FileViewController.h"
#include "panes/FileViewControllerThumbnailState.h"

#include "model/FileData.h"
#include "panes/FileCaches.h"
#include "panes/FileViewControllerEntries.h"
#include "panes/FileViewControllerPaths.h"
#include "platform/MountTable.h"
#include "platform/NativeName.h"
#include "util/BackgroundWorkers.h"
#include "util/FileIcons.h"
#include "util/Geometry.h"
#include "util/ImageTools.h"

#include <QMutexLocker>
#include <QPainter>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using namespace fileview;

namespace {

// The loader redraws the grid after every so many new pictures.
constexpr int kReloadEvery = 5;
constexpr int kPreviewEdge = 360;
constexpr int kSlotThumbnail = 180;

// The four slots of a folder preview, by order of taking, each 158.203125 by
// 100.546875; their tops in a 360-high picture drawn from the top.
constexpr qreal kSlotWidth = 158.203125;
constexpr qreal kSlotHeight = 100.546875;
const QRectF kSlots[] = {
    {18.984375, kPreviewEdge - 164.53125 - kSlotHeight, kSlotWidth, kSlotHeight},
    {184.21875, kPreviewEdge - 164.53125 - kSlotHeight, kSlotWidth, kSlotHeight},
    {18.984375, kPreviewEdge - 59.0625 - kSlotHeight, kSlotWidth, kSlotHeight},
    {184.21875, kPreviewEdge - 59.0625 - kSlotHeight, kSlotWidth, kSlotHeight},
};

bool cancelled() { return QThread::currentThread()->isInterruptionRequested(); }

QImage folderIcon(int edge)
{
    return fileicons::image(fileicons::folder(), QSize(edge, edge));
}

// Pictures, films, sounds, documents and applications go into a preview.
bool isPreviewEntry(const QString& name)
{
    QString base;
    QString ext;
    splitExtension(name, base, ext);
    return isImageExtension(ext) || isMovieExtension(ext) || isAudioExtension(ext) || isDocumentExtension(ext)
           || ext.compare(QLatin1String("app"), Qt::CaseInsensitive) == 0;
}

} // namespace

// --- The loader -------------------------------------------------------------------------------------

void FileViewController::stopThumbnailLoader()
{
    // Cancelled, never waited for: the next loader waits for it instead.
    if (thumbs_ && thumbs_->threadThumbnail)
        thumbs_->threadThumbnail->requestInterruption();
    if (thumbs_)
        thumbs_->threadThumbnail = nullptr;
}

void FileViewController::postGridReload()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (thumbs_ && thumbs_->imageView)
                thumbs_->imageView->reloadData();
        },
        Qt::QueuedConnection);
}

void FileViewController::loadThumbnails()
{
    if (!isThumbnialView_)
        return;
    stopThumbnailLoader();
    ImageBrowserView* grid = thumbs().imageView;
    if (!grid)
        return;
    std::vector<std::shared_ptr<FileData>> items;
    const auto [first, last] = grid->visibleItemIndexes();
    for (qint64 i = std::max<qint64>(first, 0); i <= last && i < qint64(listFiles_.size()); ++i) {
        const std::shared_ptr<FileData>& item = listFiles_[size_t(i)];
        if (item->isUpDirectory() || !item->Image().isNull())
            continue;
        if (item->isDirNotPackage() || (!item->isDirectory() && isMovieExtension(item->Ext())))
            items.push_back(item);
    }
    {
        QMutexLocker locker(&thumbs_->itemsLock);
        thumbs_->itemsLateLoad = items;
    }
    if (items.empty())
        return;
    // Icons are drawn on the main thread only: the previews' folder icon, now.
    folderIcon(kPreviewEdge);
    const std::shared_ptr<FileViewController> self = weak_from_this().lock();
    if (!self)
        return;
    QThread* thread = QThread::create([self] { threadThumbnail(self); });
    thread->setObjectName(QStringLiteral("threadThumbnail"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    backgroundworkers::track(thread);
    thumbs_->threadThumbnail = thread;
    thread->start();
}

void FileViewController::threadThumbnail(const std::shared_ptr<FileViewController>& view)
{
    ThumbnailState& state = *view->thumbs_;
    QMutexLocker running(&state.runLock);
    std::vector<std::shared_ptr<FileData>> items;
    {
        QMutexLocker locker(&state.itemsLock);
        items = state.itemsLateLoad;
    }
    int made = 0;
    for (const std::shared_ptr<FileData>& item : items) {
        if (cancelled())
            break;
        const QString path = item->getFullPath();
        if (path.isEmpty())
            continue;
        const QString key = item->imageUID();
        QImage picture;
        if (std::optional<QImage> cached = filecaches::folderPreviewCache().find(key))
            picture = *cached;
        else if (item->isDirNotPackage() && !isVolumeMountPath(path))
            picture = folderPreviewImageForPath(path);
        else
            picture = imageWithPreviewOfFileAtPath(path, QSize(kPreviewEdge, kPreviewEdge), false);
        // What was cut short is not kept.
        if (picture.isNull() || cancelled())
            continue;
        filecaches::folderPreviewCache().store(key, picture);
        item->setImage(picture);
        item->invalidateCache();
        if (++made % kReloadEvery == 0)
            view->postGridReload();
    }
    view->postGridReload();
}

// --- Folder previews -------------------------------------------------------------------------------

bool FileViewController::isVolumeMountPath(const QString& path)
{
    return deletingLastPathComponent(path) == platform::volumesFolder();
}

QImage FileViewController::folderPreviewImageForPath(const QString& path)
{
    const QByteArray native = platform::toNative(path);
    struct stat status;
    if (::stat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return fileicons::imageForPath(path, QSize(kPreviewEdge, kPreviewEdge));
    const int folder = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = folder < 0 ? nullptr : ::fdopendir(folder);
    if (!dir) {
        if (folder >= 0)
            ::close(folder);
        std::fprintf(stderr, "cannot open directory: %s\n", native.constData());
        return QImage();
    }
    QImage picture;
    QPainter painter;
    int taken = 0;
    while (taken < int(std::size(kSlots))) {
        if (cancelled()) {
            if (painter.isActive())
                painter.end();
            ::closedir(dir);
            return QImage();
        }
        const struct dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        if (entry->d_name[0] == '.')
            continue;
        struct stat item;
        if (::fstatat(::dirfd(dir), entry->d_name, &item, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(item.st_mode))
            continue;
        const QString name = platform::fromNative(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        if (!isPreviewEntry(name))
            continue;
        QImage thumbnail = ::imageWithPath(joinedPath(path, name), QSize(kSlotThumbnail, kSlotThumbnail));
        // Off the main thread a file without a thumbnail has no theme icon
        // to fall back on: it shows our drawing of its kind.
        if (thumbnail.isNull())
            thumbnail = fileicons::drawingOfKind(fileicons::forFileName(name), QSize(kSlotThumbnail, kSlotThumbnail));
        if (!painter.isActive()) {
            picture = resizeImage(folderIcon(kPreviewEdge), QSize(kPreviewEdge, kPreviewEdge));
            if (picture.isNull()) {
                picture = QImage(kPreviewEdge, kPreviewEdge, QImage::Format_ARGB32_Premultiplied);
                picture.fill(Qt::transparent);
            }
            picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            painter.begin(&picture);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        const QRectF slot = kSlots[taken++];
        if (!thumbnail.isNull())
            painter.drawImage(aspectFitRect(QRectF(QPointF(0, 0), thumbnail.size()), slot),
                              roundedConersImage(thumbnail, 7, 5));
    }
    if (painter.isActive())
        painter.end();
    ::closedir(dir);
    if (taken == 0)
        return folderIcon(kPreviewEdge).copy();
    return picture;
}
