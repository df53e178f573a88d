#include "panes/DirectorySize.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The one progress clock of every measurement, in milliseconds of the
// steady clock; progress is due once a whole second has passed.
std::atomic<qint64> g_progressClock{0};

qint64 nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The next entry but "." and "..".
const struct dirent* nextEntry(DIR* dir)
{
    while (const struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
            return entry;
    }
    return nullptr;
}

struct Walk {
    DirectoryTotals& totals;
    const DirectoryWalkControl& control;
    dev_t device = 0;
    QByteArray path; // of the folder being read, for the message

    bool cancelled() const { return control.cancelled && control.cancelled(); }

    std::atomic<qint64>& clock() const { return control.progressClock ? *control.progressClock : g_progressClock; }

    void reportProgress()
    {
        const qint64 now = nowMilliseconds();
        if ((now - clock().load()) / 1000 < 1)
            return;
        if (control.progress)
            control.progress(totals.bytes);
        clock() = now;
    }

    bool failOpen()
    {
        std::fprintf(stderr, "cannot open directory: %s\n", path.constData());
        return false;
    }

    // A folder inside that cannot be read: the end of the walk, or, when
    // the caller skips such folders, one folder without contents.
    bool unreadable()
    {
        failOpen();
        return control.skipUnreadable;
    }

    // Reads the open folder to its end; takes the descriptor.
    bool folder(int fd)
    {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return unreadable();
        }
        bool ok = true;
        while (ok) {
            if (cancelled()) {
                ok = false;
                break;
            }
            const struct dirent* entry = nextEntry(dir);
            if (!entry)
                break;
            const char* name = entry->d_name;
            if (entry->d_type == DT_DIR) {
                ok = subfolder(::dirfd(dir), name);
                continue;
            }
            struct stat st;
            if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone meanwhile, or a name the system refuses
            if (S_ISDIR(st.st_mode)) {
                ok = subfolder(::dirfd(dir), name);
                continue;
            }
            totals.bytes += quint64(st.st_size);
            ++totals.files;
        }
        ::closedir(dir);
        if (ok)
            reportProgress();
        return ok;
    }

    bool subfolder(int parent, const char* name)
    {
        const qsizetype length = path.size();
        if (!path.endsWith('/'))
            path.append('/');
        path.append(name);
        bool ok = true;
        const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (fd < 0) {
            // A folder replaced by something else since it was listed is
            // passed over, as a failed lstat would be.
            if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) {
                ok = unreadable();
                if (ok)
                    ++totals.folders; // skipped, but a folder all the same
            }
        } else if (::fstat(fd, &st) != 0 || st.st_dev != device) {
            ::close(fd); // another file system mounted here
        } else {
            ok = folder(fd);
            if (ok)
                ++totals.folders;
        }
        path.truncate(length);
        return ok;
    }
};

} // namespace

bool calcDirectorySize(const QByteArray& nativePath, DirectoryTotals& totals, const DirectoryWalkControl& control)
{
    Walk walk{totals, control, 0, nativePath};
    const int fd = nativePath.isEmpty() ? -1 : ::open(nativePath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return walk.failOpen();
    }
    walk.device = st.st_dev;
    return walk.folder(fd);
}
