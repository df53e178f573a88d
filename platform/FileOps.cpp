/*
 * Wraps Linux file-system calls one by one or in short sequences, and turns a failed call's errno
 * into the returned number. The methods ending in At resolve a name against the descriptor held by
 * a Folder, while the path-based ones start from the working directory or the root. Opening a
 * source by path runs through openParentOf, then statusAt, then openSourceAt, so path and folder
 * callers end in the same checks. The free functions at the end reach the calls through fileOps(),
 * so an implementation installed with setFileOps sees them too.
 */
#include "platform/FileOps.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

FileTime timeOf(const struct timespec& ts)
{
    return FileTime{ts.tv_sec, ts.tv_nsec};
}

FileInfo infoFromStat(const struct stat& st)
{
    FileInfo info;
    info.mode = st.st_mode;
    info.size = static_cast<quint64>(st.st_size);
    // st_blocks counts 512-byte units whatever block size the file system uses: 8 blocks are 4096
    // bytes. For a sparse file this can be far below size.
    info.allocatedBytes = static_cast<quint64>(st.st_blocks) * 512;
    info.device = st.st_dev;
    info.inode = st.st_ino;
    info.linkCount = st.st_nlink;
    info.userId = st.st_uid;
    info.groupId = st.st_gid;
    info.accessTime = timeOf(st.st_atim);
    info.modifyTime = timeOf(st.st_mtim);
    info.changeTime = timeOf(st.st_ctim);
    return info;
}

// Takes the return value of a call made directly in the argument. Nothing may run between that
// call and this one, or errno could belong to something else.
int result(int rc)
{
    return rc == 0 ? 0 : errno;
}

// Runs a call that may be interrupted until it is not.
template <typename Call>
int retrying(Call call)
{
    int rc;
    // errno means something only after a negative return, so rc is tested first. The final failure
    // leaves errno in place for the caller to read.
    do {
        rc = call();
    } while (rc < 0 && errno == EINTR);
    return rc;
}

struct timespec specOf(const FileTime& time)
{
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(time.seconds);
    ts.tv_nsec = static_cast<long>(time.nanoseconds);
    return ts;
}

// Fills info only on success; a failure leaves the caller's value as it was. With AT_FDCWD as
// dirFd, a relative name starts at the working directory.
int statOf(int dirFd, const char* name, int flags, FileInfo& info)
{
    struct stat st;
    if (::fstatat(dirFd, name, &st, flags) != 0)
        return errno;
    info = infoFromStat(st);
    return 0;
}

FileOps g_realOps;
// Null stands for g_realOps, so no setup is needed before the first use.
std::atomic<FileOps*> g_ops{nullptr};

} // namespace

bool FileInfo::isDirectory() const { return S_ISDIR(mode); }
bool FileInfo::isSymLink() const { return S_ISLNK(mode); }
bool FileInfo::isRegular() const { return S_ISREG(mode); }

Folder::~Folder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Folder::Folder(Folder&& other) noexcept
    : fd_(other.fd_)
    , path_(std::move(other.path_))
{
    // Without this both objects would hold the descriptor, and the first destructor would close it
    // under the other.
    other.fd_ = -1;
}

Folder& Folder::operator=(Folder&& other) noexcept
{
    // Moving a folder onto itself would otherwise close the very descriptor it has to keep.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

// The test keeps the root from doubling its slash: "/" and "etc" give "/etc", "/home" and "etc"
// give "/home/etc".
QByteArray Folder::entryPath(const QByteArray& name) const
{
    return path_.endsWith('/') ? path_ + name : path_ + '/' + name;
}

// FollowLinks decides about the last component only; links earlier in the path are resolved either
// way.
int FileOps::status(const QByteArray& path, FileInfo& info, FollowLinks follow)
{
    return statOf(AT_FDCWD, path.constData(), follow == FollowLinks::Yes ? 0 : AT_SYMLINK_NOFOLLOW, info);
}

int FileOps::openFolder(const QByteArray& path, Folder& folder)
{
    const int fd = retrying([&] { return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0)
        return errno;
    // The assignment closes whatever folder held before. When the open fails, folder keeps its old
    // content.
    folder = Folder(fd, path);
    return 0;
}

int FileOps::statusAt(const Folder& parent, const QByteArray& name, FileInfo& info, FollowLinks follow)
{
    return statOf(parent.fd(), name.constData(), follow == FollowLinks::Yes ? 0 : AT_SYMLINK_NOFOLLOW, info);
}

// Asks the descriptor, not the path, so the answer is about the folder that was opened even if its
// name has since been moved or reused.
int FileOps::folderStatus(const Folder& folder, FileInfo& info)
{
    return openFileStatus(folder.fd(), info);
}

int FileOps::openFolderAt(const Folder& parent, const QByteArray& name, Folder& folder)
{
    const int fd = retrying([&] {
        return ::openat(parent.fd(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    });
    if (fd < 0)
        return errno;
    folder = Folder(fd, parent.entryPath(name));
    return 0;
}

// Opening "." afresh also gives the listing its own read position, so a folder can be listed again
// from the start. A duplicated descriptor would share the position with the original.
int FileOps::listFolder(const Folder& folder, QList<QByteArray>& names)
{
    names.clear();
    // The listing gets its own descriptor: closedir closes it, and the
    // folder's own stays open for the walk's acts.
    const int listFd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return errno;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(listFd);
        return error;
    }
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared before every call because the work in between may have set it.
        errno = 0;
        const struct dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const char* name = entry->d_name;
        // Skips exactly "." and "..": names such as ".a" or "..b" fail the test for the closing
        // zero and are kept.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        names.append(QByteArray(name));
    }
    // Zero here means the end was reached. On a failure, names keeps the entries read so far.
    const int error = errno;
    ::closedir(dir);
    return error;
}

bool FileOps::isMountRootAt(const Folder& parent, const QByteArray& name)
{
    struct statx entry;
    if (::statx(parent.fd(), name.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_INO | STATX_MNT_ID, &entry)
        != 0)
        return false;
    // The mask says whether the mount-root bit is reported at all. Without that test, a clear bit
    // could not be told from an unknown one.
    if (entry.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (entry.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // An empty name with AT_EMPTY_PATH describes the parent folder itself, to compare with the
    // entry.
    struct statx own;
    if (::statx(parent.fd(), "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_MNT_ID, &own) != 0)
        return false;
    // Older kernels: a mount of its own, or at least another device.
    if ((entry.stx_mask & STATX_MNT_ID) && (own.stx_mask & STATX_MNT_ID))
        return entry.stx_mnt_id != own.stx_mnt_id;
    return entry.stx_dev_major != own.stx_dev_major || entry.stx_dev_minor != own.stx_dev_minor;
}

int FileOps::openSourceAt(const Folder& parent, const QByteArray& name, int& fd, FileInfo& info)
{
    // Set first, so that each failing return leaves the caller with an invalid descriptor instead
    // of an old one.
    fd = -1;
    const int handle = retrying([&] {
        return ::openat(parent.fd(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    });
    if (handle < 0)
        return errno;
    FileInfo opened;
    if (const int error = openFileStatus(handle, opened)) {
        ::close(handle);
        return error;
    }
    // The type comes from the open descriptor, so swapping the entry after this test cannot change
    // which file is read.
    if (!opened.isRegular()) {
        ::close(handle);
        return EINVAL;
    }
    // Regular files ignore O_NONBLOCK (Linux has no mandatory locks any
    // more), so the descriptor reads as any other. Large files are read
    // once, front to back; one within the default read-ahead needs no advice.
    if (opened.size > 128 * 1024)
        ::posix_fadvise(handle, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Both results are handed over only after every check has passed; from here the caller owns
    // the descriptor and must close it.
    info = opened;
    fd = handle;
    return 0;
}

int FileOps::openFileStatus(int fd, FileInfo& info)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errno;
    info = infoFromStat(st);
    return 0;
}

int FileOps::createFileAt(const Folder& parent, const QByteArray& name, int& fd)
{
    fd = retrying([&] {
        return ::openat(parent.fd(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    return fd < 0 ? errno : 0;
}

int FileOps::createUnnamedFileAt(const Folder& parent, int& fd, quint32 mode)
{
    // O_TMPFILE takes a folder rather than a name, and that folder decides the file system the
    // file lives on. linkOpenFileAt can therefore only name it within the same file system. The
    // mask drops setuid, setgid and sticky: 04755 becomes 0755.
    fd = retrying([&] {
        return ::openat(parent.fd(), ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, static_cast<mode_t>(mode & 0777));
    });
    if (fd >= 0)
        return 0;
    // Kernels and file systems without unnamed files answer in several ways.
    return errno == EISDIR || errno == EINVAL || errno == ENOENT ? EOPNOTSUPP : errno;
}

int FileOps::linkOpenFileAt(int fd, const Folder& parent, const QByteArray& name)
{
    // Linking the descriptor itself saves resolving its /proc name, but
    // kernels before 6.10 allow it only with a privilege (ENOENT without).
    static std::atomic<bool> direct{true};
    if (direct.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", parent.fd(), name.constData(), AT_EMPTY_PATH) == 0)
            return 0;
        // Only ENOENT leads on to the /proc route; an error such as EEXIST is the real answer and
        // goes straight back.
        if (errno != ENOENT)
            return errno;
    }
    // Descriptor 7 becomes "/proc/self/fd/7". That entry is a link, so AT_SYMLINK_FOLLOW is needed
    // to reach the open file behind it.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const int error = result(::linkat(AT_FDCWD, self.constData(), parent.fd(), name.constData(), AT_SYMLINK_FOLLOW));
    // The direct way is given up only once the /proc route has worked, because ENOENT can also
    // have another cause, such as a removed target folder. The flag is just a hint shared by all
    // threads: one that reads the old value merely makes one extra call.
    if (error == 0)
        direct.store(false, std::memory_order_relaxed);
    return error;
}

int FileOps::makeFolderAt(const Folder& parent, const QByteArray& name, quint32 mode)
{
    return result(::mkdirat(parent.fd(), name.constData(), static_cast<mode_t>(mode)));
}

int FileOps::makeSymLinkAt(const QByteArray& text, const Folder& parent, const QByteArray& name)
{
    return result(::symlinkat(text.constData(), parent.fd(), name.constData()));
}

// With flags 0 an existingPath that is itself a link gets a second name for the link, not for its
// target. Both places must be on one file system, otherwise the answer is EXDEV.
int FileOps::makeHardLinkAt(const QByteArray& existingPath, const Folder& parent, const QByteArray& name)
{
    return result(::linkat(AT_FDCWD, existingPath.constData(), parent.fd(), name.constData(), 0));
}

int FileOps::readLinkAt(const Folder& parent, const QByteArray& name, QByteArray& text)
{
    FileInfo info;
    if (const int error = statusAt(parent, name, info, FollowLinks::No))
        return error;
    if (!info.isSymLink())
        return EINVAL;
    // lstat gives the text's length; some file systems report 0, and the
    // link may change meanwhile, so grow until the text fits.
    qint64 size = info.size > 0 ? qint64(info.size) + 1 : 256;
    for (;;) {
        QByteArray buffer(size, Qt::Uninitialized);
        const ssize_t n = ::readlinkat(parent.fd(), name.constData(), buffer.data(), static_cast<size_t>(size));
        if (n < 0)
            return errno;
        // readlinkat cuts long text without saying so, so only a result shorter than the buffer
        // proves it is whole. If a 5-byte link grows to 10 bytes meanwhile, the 6-byte buffer
        // comes back full, and the next round with 12 bytes fits.
        if (n < size) {
            buffer.truncate(n);
            text = buffer;
            return 0;
        }
        size *= 2;
    }
}

namespace {

int renameNoReplaceAt(int from, const char* fromName, int to, const char* toName)
{
    if (::renameat2(from, fromName, to, toName, RENAME_NOREPLACE) == 0)
        return 0;
    // Only these two errors mean that the flag is not supported. Others, EEXIST among them, are
    // final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot rename without replacing: test first (a small
    // window remains, as with any tool on such a file system).
    struct stat st;
    if (::fstatat(to, toName, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return result(::renameat(from, fromName, to, toName));
}

} // namespace

int FileOps::renameAt(const Folder& fromParent, const QByteArray& fromName, const Folder& toParent,
                      const QByteArray& toName, RenameMode mode)
{
    const int from = fromParent.fd(), to = toParent.fd();
    switch (mode) {
    case RenameMode::Replace:
        return result(::renameat(from, fromName.constData(), to, toName.constData()));
    // Exchange has no fallback: where the file system cannot swap, the caller gets the error.
    case RenameMode::Exchange:
        return result(::renameat2(from, fromName.constData(), to, toName.constData(), RENAME_EXCHANGE));
    case RenameMode::NoReplace:
        break;
    }
    return renameNoReplaceAt(from, fromName.constData(), to, toName.constData());
}

// The kind must match the entry: AT_REMOVEDIR takes only an empty folder, and without it a folder
// is refused.
int FileOps::removeAt(const Folder& parent, const QByteArray& name, RemoveKind kind)
{
    return result(::unlinkat(parent.fd(), name.constData(), kind == RemoveKind::Folder ? AT_REMOVEDIR : 0));
}

// One read may deliver less than asked, so the loop goes on until the buffer is full or a read
// gives 0. Asking for 100 bytes of a 60-byte file answers 0 with got at 60. After an error, got
// still counts what came before it.
int FileOps::read(int fd, char* buffer, qint64 length, qint64& got)
{
    got = 0;
    while (got < length) {
        const ssize_t n = ::read(fd, buffer + got, static_cast<size_t>(length - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        got += n;
    }
    return 0;
}

// The kernel may accept only part of a buffer, so each round continues at done. After an error the
// caller is not told how much was written.
int FileOps::write(int fd, const char* buffer, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, buffer + done, static_cast<size_t>(length - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write that takes nothing and reports no error would loop forever.
        if (n == 0)
            return EIO;
        done += n;
    }
    return 0;
}

int FileOps::copyRange(int sourceFd, int targetFd, qint64 length, qint64& copied)
{
    copied = 0;
    while (copied < length) {
        // Null offsets make the kernel use and advance both file positions. That is what lets read
        // and write carry on where this stops.
        const ssize_t n = ::copy_file_range(sourceFd, nullptr, targetFd, nullptr,
                                            static_cast<size_t>(length - copied), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        copied += n;
    }
    return 0;
}

// Failures that read and write would meet as well, such as ENOSPC, are not in the list and stay
// errors of the copy.
bool FileOps::isKernelCopyUnsupported(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

// With data in bytes 0 to 4095, a hole up to 8191 and data after it, Data from 4096 gives 8192 and
// Hole from 0 gives 4096. The end of the file counts as a hole. Since the position moves, call
// setPositions before copying on.
int FileOps::seek(int fd, qint64 from, SeekKind kind, qint64& offset)
{
    const off_t at = ::lseek(fd, static_cast<off_t>(from), kind == SeekKind::Data ? SEEK_DATA : SEEK_HOLE);
    if (at < 0)
        return errno;
    offset = at;
    return 0;
}

int FileOps::setPositions(int sourceFd, int targetFd, qint64 offset)
{
    if (::lseek(sourceFd, static_cast<off_t>(offset), SEEK_SET) < 0)
        return errno;
    if (::lseek(targetFd, static_cast<off_t>(offset), SEEK_SET) < 0)
        return errno;
    return 0;
}

// Growing a file adds a range that reads as zeros, which is how a trailing hole can be made. The
// file position does not move.
int FileOps::setSize(int fd, qint64 size)
{
    return result(retrying([&] { return ::ftruncate(fd, static_cast<off_t>(size)); }));
}

int FileOps::close(int fd)
{
    // Linux releases the descriptor even when close fails; never retry.
    return result(::close(fd));
}

// Changing the owner can clear the setuid and setgid bits, so a mode that has them must be set
// after this.
int FileOps::setOwner(int fd, quint32 userId, quint32 groupId)
{
    return result(::fchown(fd, userId, groupId));
}

int FileOps::setGroup(int fd, quint32 groupId)
{
    return result(::fchown(fd, static_cast<uid_t>(-1), groupId));
}

int FileOps::copyExtendedAttributes(int sourceFd, int targetFd, int& written)
{
    written = 0;
    ssize_t listSize = ::flistxattr(sourceFd, nullptr, 0);
    // A source file system without attributes has nothing to copy, which counts as success with
    // written at 0.
    if (listSize < 0)
        return errno == ENOTSUP ? 0 : errno;
    if (listSize == 0)
        return 0;
    std::vector<char> names(static_cast<size_t>(listSize) + 1);
    listSize = ::flistxattr(sourceFd, names.data(), names.size());
    if (listSize < 0)
        return errno;
    // A refused attribute does not end the loop: the rest are still tried, and only the first
    // error is kept.
    int firstError = 0;
    std::vector<char> value;
    // The list is a run of zero-terminated names, so each step is the name's length plus 1:
    // "user.a" and "user.b" take 14 bytes and start at 0 and 7.
    for (const char* name = names.data(); name < names.data() + listSize; name += std::strlen(name) + 1) {
        ssize_t length = ::fgetxattr(sourceFd, name, nullptr, 0);
        if (length < 0)
            continue; // gone meanwhile, or not ours to read
        // The extra byte keeps the buffer size above 0 for an empty value; with size 0 fgetxattr
        // would only report the length. The length passed on is the one read, so the spare byte is
        // never copied.
        value.resize(static_cast<size_t>(length) + 1);
        length = ::fgetxattr(sourceFd, name, value.data(), value.size());
        if (length < 0)
            continue;
        if (::fsetxattr(targetFd, name, value.data(), static_cast<size_t>(length), 0) == 0)
            ++written;
        else if (firstError == 0)
            firstError = errno;
    }
    return firstError;
}

// The mask lets a whole st_mode be passed in: 0100644 loses its type bits and becomes 0644.
int FileOps::setMode(int fd, quint32 mode)
{
    return result(::fchmod(fd, static_cast<mode_t>(mode & 07777)));
}

int FileOps::setTimes(int fd, const FileTime& access, const FileTime& modify)
{
    // The kernel expects access time first, then modification time. A later write would move the
    // modification time again, so times belong after the last data.
    const struct timespec times[2] = {specOf(access), specOf(modify)};
    return result(::futimens(fd, times));
}

int FileOps::setOwnerAt(const Folder& parent, const QByteArray& name, quint32 userId, quint32 groupId)
{
    return result(::fchownat(parent.fd(), name.constData(), userId, groupId, AT_SYMLINK_NOFOLLOW));
}

int FileOps::setTimesAt(const Folder& parent, const QByteArray& name, const FileTime& access,
                        const FileTime& modify)
{
    const struct timespec times[2] = {specOf(access), specOf(modify)};
    return result(::utimensat(parent.fd(), name.constData(), times, AT_SYMLINK_NOFOLLOW));
}

// Without wait, a lock held elsewhere answers EWOULDBLOCK at once. The lock is advisory, so it
// holds back only those who also call flock, and duplicates of this descriptor share it.
int FileOps::lock(int fd, bool wait)
{
    return result(retrying([&] { return ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)); }));
}

std::optional<FileSystemSpace> FileOps::fileSystemSpace(const QByteArray& path)
{
    struct statvfs vfs;
    if (::statvfs(path.constData(), &vfs) != 0)
        return std::nullopt;
    FileSystemSpace space;
    // The block counts are in units of f_frsize, not f_bsize: 1000 blocks of 4096 give 4096000
    // bytes. The cast makes the multiplication 64 bits wide.
    space.freeBytes = static_cast<quint64>(vfs.f_bavail) * vfs.f_frsize;
    space.totalBytes = static_cast<quint64>(vfs.f_blocks) * vfs.f_frsize;
    return space;
}

void FileOps::beforeEntry(const Folder&, const QByteArray&)
{
}

int FileOps::renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    return renameNoReplaceAt(AT_FDCWD, from.constData(), AT_FDCWD, to.constData());
}

int FileOps::unlink(const QByteArray& path)
{
    return result(::unlink(path.constData()));
}

int FileOps::removeDirectory(const QByteArray& path)
{
    return result(::rmdir(path.constData()));
}

int FileOps::makeDirectory(const QByteArray& path, quint32 mode)
{
    return result(::mkdir(path.constData(), static_cast<mode_t>(mode)));
}

int FileOps::openSource(const QByteArray& path, int& fd, FileInfo& info)
{
    fd = -1;
    Folder parent;
    QByteArray name;
    if (const int error = openParentOf(path, parent, name))
        return error;
    FileInfo seen;
    // Looking before opening matters because opening a device can already have an effect.
    // openSourceAt tests the type again, since the entry may change in between.
    if (const int error = statusAt(parent, name, seen, FollowLinks::No))
        return error;
    if (!seen.isRegular())
        return EINVAL;
    return openSourceAt(parent, name, fd, info);
}

int FileOps::realPath(const QByteArray& path, QByteArray& resolved)
{
    // Given a null buffer, realpath allocates the result with malloc, so it is copied and then
    // released with free.
    char* real = ::realpath(path.constData(), nullptr);
    if (!real)
        return errno;
    resolved = QByteArray(real);
    std::free(real);
    return 0;
}

// If the folder cannot be opened, names keeps its old content; listFolder is what clears it.
int FileOps::listDirectory(const QByteArray& path, QList<QByteArray>& names)
{
    Folder folder;
    if (const int error = openFolder(path, folder))
        return error;
    return listFolder(folder, names);
}

FileOps& fileOps()
{
    // Loaded once into a local, so the null test and the use see the same pointer even if it is
    // replaced in between.
    FileOps* ops = g_ops.load();
    return ops ? *ops : g_realOps;
}

void setFileOps(FileOps* ops)
{
    g_ops.store(ops);
}

int openCheckedFolderAt(const Folder& parent, const QByteArray& name, const FileInfo& expected, Folder& folder)
{
    const int error = fileOps().openFolderAt(parent, name, folder);
    // A link where a folder was: O_NOFOLLOW refuses it.
    if (error == ELOOP || error == ENOTDIR)
        return kChangedDuringWalk;
    if (error != 0)
        return error;
    FileInfo opened;
    if (const int statError = fileOps().folderStatus(folder, opened)) {
        folder = Folder();
        return statError;
    }
    // The comparison comes after the open because the descriptor now pins one folder, whatever
    // happens to the name. On a mismatch the empty Folder closes it, so the caller never holds the
    // wrong one.
    if (!opened.sameFileAs(expected)) {
        folder = Folder();
        return kChangedDuringWalk;
    }
    return 0;
}

int openParentOf(const QByteArray& path, Folder& parent, QByteArray& name)
{
    QByteArray clean = path;
    // Trailing slashes would leave an empty name, and the size test stops "/" from vanishing.
    // "/a/b//" becomes "/a/b", giving the name "b" and the parent "/a".
    while (clean.size() > 1 && clean.endsWith('/'))
        clean.chop(1);
    const qsizetype slash = clean.lastIndexOf('/');
    name = clean.mid(slash + 1);
    // "/" leaves an empty name, and "." or ".." do not name an entry that could be acted on in its
    // parent.
    if (name.isEmpty() || name == "." || name == "..")
        return EINVAL;
    // A bare "b" has no slash and belongs to ".", while "/b" has its slash at 0, where left(0)
    // would give an empty path instead of "/".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : clean.left(slash);
    return fileOps().openFolder(folder, parent);
}

} // namespace platform
