#include "dialogs/SearchWalk.h"

#include "dialogs/ContentMatcher.h"
#include "dialogs/NameMask.h"
#include "platform/KernelFileSystem.h"
#include "platform/NativeName.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// When results were last refreshed, shared by every search of the process:
// the windows refresh about once a second however many searches run.
std::atomic<qint64> lastRefreshMs{0};

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int fd_;
};

class Walker {
public:
    Walker(const SearchCriteria& criteria, SearchWalkHost& host)
        : criteria_(criteria)
        , host_(host)
    {
        if (criteria.filters)
            for (const QString& mask : *criteria.filters)
                masks_.emplace_back(mask);
        if (!criteria.findText.isEmpty())
            content_.emplace(criteria.findText);
        // The range covers the first and the last day whole, whatever
        // times the two dates hold: at or after the start of the first day
        // and before the start of the day after the last.
        if (criteria.hasDateRange()) {
            fromSeconds_ = criteria.dateFrom.toLocalTime().date().startOfDay().toSecsSinceEpoch();
            toSecondsExclusive_ = criteria.dateTo.toLocalTime().date().addDays(1).startOfDay().toSecsSinceEpoch();
        }
    }

    void walkLocation(const QString& location)
    {
        path_ = platform::toNative(location).toStdString();
        walkFolder(AT_FDCWD, path_.c_str(), true);
    }

private:
    void walkFolder(int parentFd, const char* name, bool isLocation);
    void examine(int folderFd, const dirent& entry, const FolderOptions& options, quint64 limit, bool& added);
    bool passesContent(int folderFd, const char* name, const struct stat& status, bool& added);
    bool matchesMasks(const char* name)
    {
        if (masks_.empty())
            return true;
        const qsizetype length = qsizetype(std::strlen(name));
        for (const NameMask& mask : masks_)
            if (mask.matches(name, length, scratch_))
                return true;
        return false;
    }
    // The walk's pause point: results of this folder are shown before it
    // waits. YES when the search has been cancelled.
    bool checkpoint(bool added)
    {
        if (host_.isPaused()) {
            if (added)
                host_.itemAdded();
            host_.waitWhilePaused();
        }
        return host_.isCancelled();
    }

    const SearchCriteria& criteria_;
    SearchWalkHost& host_;
    std::vector<NameMask> masks_;
    std::optional<ContentMatcher> content_;
    qint64 fromSeconds_ = 0;
    qint64 toSecondsExclusive_ = 0;
    std::u32string scratch_;
    std::string path_;
    // The device of the folder opened last and whether it is a kernel
    // interface: a file on that device needs no test of its own.
    dev_t folderDevice_ = 0;
    bool folderOnKernelFileSystem_ = false;
};

void Walker::walkFolder(int parentFd, const char* name, bool isLocation)
{
    host_.waitWhilePaused();
    if (host_.isCancelled())
        return;
    // The location itself may be reached through a link; nothing below it
    // is. A relative location would depend on the process's working folder,
    // which means nothing to the user: it cannot be opened.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isLocation ? 0 : O_NOFOLLOW);
    const int fd = isLocation && name[0] != '/' ? -1 : ::openat(parentFd, name, flags);
    DIR* folder = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!folder) {
        if (fd >= 0)
            ::close(fd);
        const QByteArray shown = platform::escapedName(platform::fromNative(path_.data(), qsizetype(path_.size()))).toUtf8();
        std::fprintf(stderr, "cannot open directory: %s\n", shown.constData());
        return;
    }
    host_.itemSearching(platform::fromNative(path_.data(), qsizetype(path_.size())));
    const FolderOptions options = host_.folderOptions();
    const quint64 limit = sizeLimitInBytes(criteria_.sizeLimit, options.unit);
    if (content_) {
        content_->configure(options.caseSensitive, options.wholeWord);
        struct stat own;
        folderDevice_ = ::fstat(fd, &own) == 0 ? own.st_dev : ~dev_t(0);
        folderOnKernelFileSystem_ = platform::isOnKernelInterfaceFileSystem(fd);
    }

    bool added = false;
    const std::size_t folderLength = path_.size();
    const bool endsInSlash = folderLength > 0 && path_.back() == '/';
    for (;;) {
        if (checkpoint(added))
            break;
        const dirent* entry = ::readdir(folder);
        if (!entry)
            break;
        const char* entryName = entry->d_name;
        if (entryName[0] == '.') {
            if (entryName[1] == '\0' || (entryName[1] == '.' && entryName[2] == '\0'))
                continue;
            if (!options.includeHidden)
                continue;
        }
        if (!endsInSlash)
            path_ += '/';
        path_ += entryName;
        examine(::dirfd(folder), *entry, options, limit, added);
        path_.resize(folderLength);
    }
    ::closedir(folder);
    if (added)
        host_.itemAdded();
}

void Walker::examine(int folderFd, const dirent& entry, const FolderOptions& options, quint64 limit, bool& added)
{
    const char* name = entry.d_name;
    struct stat status;
    bool haveStatus = false;
    auto readStatus = [&] {
        haveStatus = ::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
        return haveStatus;
    };
    // The cheapest tests first: the entry's type as the folder gives it,
    // then the name; the status only for what is still in the running.
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        if (!readStatus())
            return;
        type = IFTODT(status.st_mode);
    }
    bool isFolder = type == DT_DIR;
    const bool limitSet = limit != kNoSizeLimit;
    bool excluded = (options.onlyFolders && !isFolder) || (limitSet && isFolder) || !matchesMasks(name);
    if (!excluded) {
        if (!haveStatus && !readStatus())
            return;
        isFolder = S_ISDIR(status.st_mode);
        const auto size = quint64(status.st_size);
        if ((options.onlyFolders && !isFolder) || (limitSet && isFolder))
            excluded = true;
        else if (limitSet && (criteria_.compareOption == 0 ? size < limit : size > limit))
            excluded = true;
        else if (criteria_.hasDateRange()
                 && (status.st_mtime < fromSeconds_ || status.st_mtime >= toSecondsExclusive_))
            excluded = true;
        else if (content_ && (isFolder || !passesContent(folderFd, name, status, added)))
            excluded = true;
        else if (isFolder && options.skipFolders)
            excluded = true;
        if (!excluded) {
            auto result = std::make_shared<FileData>(
                QString(), platform::fromNative(path_.data(), qsizetype(path_.size())), QString(), size,
                QDateTime::fromSecsSinceEpoch(status.st_mtime, Qt::UTC), quint64(status.st_mode),
                isFolder ? FileDataTypeFolder : FileDataTypeFile, QImage(), FileData::AddedDate{});
            result->setSymLink(S_ISLNK(status.st_mode));
            result->setHidden(name[0] == '.');
            host_.addResult(std::move(result));
            added = true;
            const qint64 now = monotonicMs();
            if (now - lastRefreshMs.load() >= 1000) {
                lastRefreshMs.store(now);
                host_.itemAdded();
            }
        }
    }
    // A folder is walked at once, result or not; a link never is. Its own
    // options went to the content test; this folder's come back.
    if (isFolder && options.descend) {
        walkFolder(folderFd, name, false);
        if (content_)
            content_->configure(options.caseSensitive, options.wholeWord);
    }
}

bool Walker::passesContent(int folderFd, const char* name, const struct stat& status, bool& added)
{
    // Only regular files and links to them are read; a FIFO, a socket or a
    // device is never opened.
    if (S_ISLNK(status.st_mode)) {
        struct stat target;
        if (::fstatat(folderFd, name, &target, 0) != 0 || !S_ISREG(target.st_mode))
            return false;
    } else if (!S_ISREG(status.st_mode)) {
        return false;
    }
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    FdCloser closer(fd);
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        return false;
    if (opened.st_dev == folderDevice_ ? folderOnKernelFileSystem_ : platform::isOnKernelInterfaceFileSystem(fd))
        return false;
    return content_->matchesFile(fd, [this, &added] { return checkpoint(added); });
}

} // namespace

void searchDirectory(const QString& location, const SearchCriteria& criteria, SearchWalkHost& host)
{
    Walker walker(criteria, host);
    walker.walkLocation(location);
}
