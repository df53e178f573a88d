// Folder loading: chDir and the loader thread.
//
// The loader thread only reads names. Everything else (the status of every
// entry, links, packages, the rows) runs on the main thread after it, while
// the user waits, so each step is kept cheap: one statx per entry, relative
// to the folder the loader opened and kept open (no walk of the whole path
// per entry), that also yields the birth time and decides the icon; no
// file-info objects; kind texts left to the records (they work them out by
// extension on first use).
//
// Names are bytes: every entry is listed, the ones that are not UTF-8 too,
// each as the text platform::fromNative makes of it, which turns back into
// the same bytes for every later call on the row.
#include "panes/FileViewController.h"

#include "model/FolderAccess.h"
#include "model/Settings.h"
#include "model/Volumes.h"
#include "panes/FileViewControllerEntries.h"
#include "panes/FileViewControllerPaths.h"
#include "platform/FileStatus.h"
#include "platform/MountTable.h"
#include "platform/NativeName.h"
#include "util/PathHelpers.h"
#include "util/SystemHelpers.h"
#include "util/ThreadHelpers.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fileview;

namespace {

bool isReadable(const QString& path)
{
    return ::access(platform::toNative(path).constData(), R_OK) == 0;
}

} // namespace

// What the loader reads and hands back; it owns it, so a cancelled loader
// that is still ending touches nothing of the view. The folder stays open
// for the status queries of the rows, which are made relative to it, and
// each name is kept as its bytes too (NUL-terminated, one after the other).
struct FileViewController::LoadJob {
    QString path;
    QStringList files;
    std::string nativeNames;
    std::vector<quint32> nativeAt; // where each name's bytes begin
    DIR* dir = nullptr;

    LoadJob() = default;
    LoadJob(const LoadJob&) = delete;
    LoadJob& operator=(const LoadJob&) = delete;
    ~LoadJob()
    {
        if (dir)
            ::closedir(dir);
    }
    int folderFd() const { return dir ? ::dirfd(dir) : -1; }
    const char* nativeName(qsizetype i) const { return nativeNames.data() + nativeAt[size_t(i)]; }
};

struct FileViewController::RowBuild {
    bool inVolumes = false;
    bool removable = false;
    bool goingUp = false;
    QString folderLeft;                 // the entry to put the cursor on after going up
    bool trackByName = false;           // a reload in place follows the cursor item by name
    std::shared_ptr<FileData> tracked;  // the cursor's item: a copy, or a new row once matched
    qint64 mediaCount = 0;
};

void FileViewController::loadFilesThread(LoadJob& job)
{
    QThread* const thread = QThread::currentThread();
    QByteArray native = platform::toNative(job.path);

    // A folder given as a symbolic link is read, and shown, under its
    // target's path, one level deep.
    struct stat status;
    if (::lstat(native.constData(), &status) == 0 && S_ISLNK(status.st_mode)) {
        const std::optional<QString> text = readLinkText(native, quint64(status.st_size));
        if (text && !text->isEmpty()) {
            job.path = standardizedPath(text->startsWith(QLatin1Char('/'))
                                          ? *text
                                          : joinedPath(deletingLastPathComponent(job.path), *text));
            native = platform::toNative(job.path);
        }
    }

    DIR* dir = ::opendir(native.constData());
    if (!dir) {
        std::fprintf(stderr, "cannot open directory: %s\n", native.constData());
        return;
    }
    job.dir = dir;
    while (const struct dirent* entry = ::readdir(dir)) {
        if (thread->isInterruptionRequested())
            break;
        const size_t length = std::strlen(entry->d_name);
        job.files.append(platform::fromNative(entry->d_name, qsizetype(length)));
        job.nativeAt.push_back(quint32(job.nativeNames.size()));
        job.nativeNames.append(entry->d_name, length + 1);
    }
}

std::shared_ptr<FileViewController::LoadJob> FileViewController::readFolder(QString& path)
{
    auto job = std::make_shared<LoadJob>();
    job->path = path;
    QThread* thread = QThread::create([job] { loadFilesThread(*job); });
    // Nobody waits for a cancelled loader; it goes once it has ended.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    threadLoad_ = thread;
    thread->start();

    // The main thread waits here and handles no events: no timer, folder
    // change or input may run in the middle of a load. Only the tab's busy
    // indicator is repainted, through the pane.
    while (!thread->isFinished()) {
        thread->wait(QDeadlineTimer(10));
        repaintProcessingTab();
        if (!threadLoad_ || threadLoad_->isInterruptionRequested())
            return nullptr;
    }
    threadLoad_ = nullptr;
    path = job->path;
    files_ = job->files;
    return job;
}

bool FileViewController::chDir(const QString& path)
{
    // 1. What is asked for. Folders compare exactly.
    const bool isNil = path.isNull();
    const bool isAbsolute = path.startsWith(QLatin1Char('/'));
    const QString given = isAbsolute ? standardizedPath(path) : path; // "/a/" is "/a"
    const bool isReload = !dirHistory_.isEmpty() && (isNil || given == currentPath_);
    RowBuild build;
    QString target;
    if (isReload) {
        target = currentPath_;
        const qint64 cursor = selectedIndex();
        if (cursor >= 0 && cursor < qint64(listFiles_.size()))
            build.tracked = listFiles_[size_t(cursor)]->copy();
        build.trackByName = isNil;
        saveMarks();
    } else if (isNil) {
        target = currentPath_;
    } else if (path == QLatin1String("..")) {
        target = deletingLastPathComponent(currentPath_);
        build.goingUp = true;
    } else if (isAbsolute) {
        target = given;
    } else {
        target = standardizedPath(joinedPath(currentPath_, path));
    }
    if (!isReload) {
        // Marks go back only after a reload in place.
        saveMarks_.clear();
        saveMarksFolder_.clear();
    }

    // 2. A folder that exists and may be read, else the nearest readable
    // ancestor, else home.
    const auto giveUp = [this] {
        saveMarks_.clear();
        saveMarksFolder_.clear();
        return false;
    };
    if (!isDirectoryPath(target)) {
        target = getValidDirectory(target);
        if (!isDirectoryPath(target)) {
            target = homeDirectory();
            if (!isReadable(target))
                return giveUp();
        }
    }
    if (!isReadable(target)) {
        if (isSandboxed()) {
            QString granted;
            requestFolderAccess(target, &granted);
            if (!granted.isEmpty())
                target = standardizedPath(granted);
        }
        if (!isReadable(target)) {
            target = homeDirectory();
            if (!isReadable(target))
                return giveUp();
        }
    }

    // 3, 4. Stop the workers of the rows now shown; leave the preview.
    stopWorkers();
    if (!isReload)
        closeQuickLook();

    // The tab shows itself busy before the wait, so a slow folder shows it.
    processingTab(true);

    // 5, 6. Read the names; the folder actually read becomes the new path.
    QString newPath = target;
    const std::shared_ptr<LoadJob> loaded = readFolder(newPath);
    if (!loaded) {
        processingTab(false);
        return giveUp();
    }

    // 7. The watch follows the folder shown.
    followShownFolder(newPath);

    // 9-11.
    {
        QMutexLocker locker(&fieldLock_);
        lastPath_ = currentPath_;
        currentPath_ = newPath;
    }
    build.inVolumes = currentPath_ == standardizedPath(platform::volumesFolder());
    if (build.goingUp)
        build.folderLeft = lastPathComponent(lastPath_);
    const qint64 rememberedRow = selectedIndex();
    filterResetTimerProc();
    selectIndexes(std::nullopt, false);
    listFiles_.clear();
    _flagMovingMark = 0;

    // 12-14. The rows.
    build.removable = platform::isRemovableVolume(volumePathsByTag().value(volumeTagForPath(currentPath_)));
    buildRows(build, *loaded);

    // 15-17.
    sortByColumn(QString(), false);
    restoreMarks();
    updateVolumeBar();
    updateTabBar();
    processingTab(false);
    updateInfo();

    // 18-20.
    recordVisit(isReload);
    if (isNil && isReload && appSettings->isShowingTree())
        refreshTree(currentPath_);
    onScroll();

    // 21. The cursor: on the tracked item, else where it was, else on row 0.
    qint64 row = 0;
    if (build.tracked) {
        const auto it = std::find(listFiles_.begin(), listFiles_.end(), build.tracked);
        if (it != listFiles_.end()) {
            row = qint64(it - listFiles_.begin());
        } else {
            row = std::min(std::max<qint64>(rememberedRow, 0), qint64(listFiles_.size()) - 1);
            row = std::max<qint64>(row, 0);
        }
    }
    selectIndexes(std::vector<qint64>{row}, false);
    scrollToVisible(row);

    // 22, 23. The display mode, and the cursor back on the folder just left
    // once the thumbnails have been laid out.
    bool decidedByPictures = false;
    chooseDisplayMode(isReload, build.mediaCount, decidedByPictures);
    if (isThumbnialView_ && build.goingUp && !lastPath_.isEmpty() && !decidedByPictures) {
        const QString name = lastPathComponent(lastPath_);
        QTimer::singleShot(100, this, [this, name] { selectItem(name); });
    }
    return true;
}

void FileViewController::buildRows(RowBuild& build, const LoadJob& job)
{
    const QString folder = currentPath_;
    const int folderFd = job.folderFd();
    const bool showingHidden = appSettings->isShowingHiddenItems();
    listFiles_.reserve(size_t(files_.size()) + 1);

    if (folder != QLatin1String("/")) {
        auto up = std::make_shared<FileData>(folder, QStringLiteral(".."), QString(), 0, QDateTime(), 0,
                                             FileDataTypeUpDirectory, upFolderIcon(), FileData::AddedDate{});
        up->setLoadedIcon(true);
        listFiles_.push_back(std::move(up));
    }

    QString base;
    QString ext;
    for (qsizetype i = 0; i < job.files.size(); ++i) {
        const QString& name = job.files.at(i);
        if (isSkippedName(name, showingHidden))
            continue;
        const char* const nativeName = job.nativeName(i);
        const std::optional<platform::FileStatus> own = platform::fileStatusAt(folderFd, nativeName);
        if (!own)
            continue; // gone since the loader read it, or a path the system refuses
        const QString fullPath = joinedPath(folder, name);

        bool countsAsFolder = S_ISDIR(own->mode);
        bool isPackage = countsAsFolder && isPackageName(name);
        bool isSymLink = false;
        const platform::FileStatus* data = &*own;
        std::optional<platform::FileStatus> target;
        if (S_ISLNK(own->mode)) {
            const std::optional<QByteArray> text = readLinkBytesAt(folderFd, nativeName, own->size);
            if (text && !text->isEmpty()) {
                isSymLink = true;
                // One level only: a link to a link counts as a file. A
                // relative text is read from the folder that holds the link.
                target = platform::fileStatusAt(folderFd, text->constData());
                if (target && S_ISDIR(target->mode)) {
                    countsAsFolder = true;
                    const QString textPath = platform::fromNative(*text);
                    isPackage = isPackageName(lastPathComponent(
                        textPath.startsWith(QLatin1Char('/')) ? textPath : joinedPath(folder, textPath)));
                    data = &*target;
                }
            }
        }

        if (countsAsFolder && !isPackage) {
            base = name;
            ext = QString();
        } else {
            splitExtension(name, base, ext);
        }
        const qint64 type = !countsAsFolder ? FileDataTypeFile
                            : build.inVolumes ? FileDataTypeVolume
                                              : FileDataTypeFolder;
        const qint64 dateSeconds = data->mtimeSeconds;

        // Icons: the workspace's icon on removable volumes (no background work
        // there), else the icon cache, else the workspace's icon until the
        // icon worker replaces it.
        QImage icon;
        bool loadedIcon = false;
        // A link's icon is that of what it leads to, however many links
        // deep; any other entry's own status tells its kind.
        const auto workspaceIcon = [&] {
            return S_ISLNK(own->mode) ? iconForFile(fullPath) : iconForEntry(fullPath, name, S_ISDIR(own->mode));
        };
        if (build.removable) {
            icon = workspaceIcon();
            loadedIcon = true;
        } else if (std::optional<QImage> cached = cachedFileIcon(fullPath, dateSeconds)) {
            icon = *cached;
            loadedIcon = true;
        } else {
            icon = workspaceIcon();
        }

        auto row = std::make_shared<FileData>(folder, base, ext, countsAsFolder ? 0 : data->size,
                                              FileData::Seconds{dateSeconds, data->birthSeconds},
                                              data->mode & 0xFFFF, type, icon);
        row->setHidden(name.startsWith(QLatin1Char('.')));
        if (std::optional<QImage> preview = cachedFolderPreview(fullPath, own->mtimeSeconds)) {
            row->setImage(*preview);
            row->setIcon(fittedIcon(*preview));
            loadedIcon = true;
        }
        row->setLoadedIcon(loadedIcon);
        row->setSymLink(isSymLink);
        row->setPackage(isPackage);
        if (isPackage) {
            if (std::optional<quint64> size = cachedPackageSize(fullPath, dateSeconds))
                row->setSize(*size);
            else
                ++countOfCalcPkgNeed;
        }
        if (isMediaExtension(ext))
            ++build.mediaCount;

        // The cursor's item: the folder just left when going up, the same
        // item again when reloading in place.
        if (build.goingUp) {
            if (countsAsFolder && !build.tracked && name == build.folderLeft)
                build.tracked = row;
        } else if (build.trackByName && build.tracked && build.tracked->Name() == base
                   && build.tracked->Ext() == row->Ext()) {
            build.tracked = row;
            build.trackByName = false;
        }
        listFiles_.push_back(std::move(row));
    }
}

bool FileViewController::chooseDisplayMode(bool isReload, qint64 mediaCount, bool& decidedByPictures)
{
    decidedByPictures = false;
    const auto remembered = folderViewModes().constFind(currentPath_);
    if (remembered != folderViewModes().constEnd()) {
        setImageBrowserMode(*remembered);
        return true;
    }
    if (isReload || !appSettings->isThumbnailViewAuto())
        return false;

    bool thumbnail;
    const QString pictures = joinedPath(homeDirectory(), QStringLiteral("Pictures"));
    if (currentPath_.contains(pictures, Qt::CaseInsensitive)) {
        thumbnail = true;
        decidedByPictures = true;
    } else {
        // Mostly pictures, films and PDFs, not counting ".." and one more row;
        // fewer than two rows are never worth thumbnails.
        const qint64 rows = qint64(listFiles_.size());
        thumbnail = mediaCount > 0 && rows >= 2 && double(mediaCount) >= 0.7 * double(rows - 2);
    }
    setImageBrowserMode(thumbnail);
    return true;
}
