#pragma once
// The file-system calls of the copy, move and delete engines, behind one
// small interface, so a test can make a single call fail the way a real
// disk does (ENOSPC from write, EXDEV from rename, EACCES) without needing a
// full disk or a second file system, and can act on the tree at the moment
// a walk has looked at an entry and not yet acted on it.
//
// The engines walk trees by descriptor: each folder is opened from its
// already open parent without following a link, and every entry is looked
// at and acted on relative to that open folder. A folder swapped for a link,
// or for another folder, between the look and the act is never entered.
//
// Names and paths are native bytes (platform::toNative), never decoded: a
// name that is not valid UTF-8 is copied exactly. Every call answers 0 or
// the errno value of the failure, and retries EINTR itself.
#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <cerrno>
#include <optional>

namespace platform {

struct FileTime {
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    bool operator==(const FileTime& other) const = default;
};

struct FileInfo {
    quint32 mode = 0; // st_mode: type and permission bits
    quint64 size = 0;
    quint64 allocatedBytes = 0; // what the file takes on disk (st_blocks * 512)
    quint64 device = 0;
    quint64 inode = 0;
    quint64 linkCount = 0;
    quint32 userId = 0;
    quint32 groupId = 0;
    FileTime accessTime;
    FileTime modifyTime;
    FileTime changeTime;

    bool isDirectory() const;
    bool isSymLink() const;
    bool isRegular() const;
    // The same inode on the same device.
    bool sameFileAs(const FileInfo& other) const
    {
        return device == other.device && inode == other.inode;
    }
    // Neither written nor otherwise changed since `earlier` was taken of the
    // same file: size, modification and change times all equal.
    bool unchangedSince(const FileInfo& earlier) const
    {
        return size == earlier.size && modifyTime == earlier.modifyTime && changeTime == earlier.changeTime;
    }
};

enum class FollowLinks { No, Yes };

// The answer for an entry that is no longer what the walk saw: a folder
// swapped for a link or for another folder between the look and the act.
constexpr int kChangedDuringWalk = ESTALE;

// An open folder: its descriptor, and the path the walk reached it by (for
// messages, failure lists and the test seams; the calls never use the path).
// Closes itself; move-only.
class Folder {
public:
    Folder() = default;
    Folder(int fd, QByteArray path) : fd_(fd), path_(std::move(path)) {}
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const QByteArray& path() const { return path_; }
    // The path of an entry of this folder.
    QByteArray entryPath(const QByteArray& name) const;

private:
    int fd_ = -1;
    QByteArray path_;
};

enum class RenameMode {
    Replace,   // an existing non-folder at the target is replaced
    NoReplace, // EEXIST when anything is at the target
    Exchange,  // both must exist; they swap places in one step
};

enum class RemoveKind { File, Folder };

enum class SeekKind { Data, Hole };

struct FileSystemSpace {
    quint64 freeBytes = 0;  // available to an unprivileged user
    quint64 totalBytes = 0; // 0 when the file system does not say
};

class FileOps {
public:
    virtual ~FileOps() = default;

    // By path: the top of a walk (links followed, as a typed path would be).
    virtual int status(const QByteArray& path, FileInfo& info, FollowLinks follow);
    virtual int openFolder(const QByteArray& path, Folder& folder);

    // Relative to an open folder.
    virtual int statusAt(const Folder& parent, const QByteArray& name, FileInfo& info, FollowLinks follow);
    virtual int folderStatus(const Folder& folder, FileInfo& info);
    // Opens a subfolder without following a link (ELOOP or ENOTDIR for a
    // link). openCheckedFolderAt below also checks it is the one expected.
    virtual int openFolderAt(const Folder& parent, const QByteArray& name, Folder& folder);
    // The names in the folder, "." and ".." left out, in directory order.
    virtual int listFolder(const Folder& folder, QList<QByteArray>& names);
    // YES when the entry is the root of a mount (a bind mount of the same
    // device too): a walk that must stay on its volume never enters it.
    virtual bool isMountRootAt(const Folder& parent, const QByteArray& name);

    // Opens a copy source for reading, an entry the caller has seen to be a
    // regular file. The open neither follows a link nor blocks (a FIFO
    // swapped in would wait for a writer forever); what turns out not to be
    // a regular file is refused with EINVAL. info receives its fstat.
    virtual int openSourceAt(const Folder& parent, const QByteArray& name, int& fd, FileInfo& info);
    // The open file's status, taken again (after its last chunk).
    virtual int openFileStatus(int fd, FileInfo& info);
    // Creates a new file for writing, mode 0600 until the copy has finished;
    // EEXIST when anything (a dangling link too) is at the name.
    virtual int createFileAt(const Folder& parent, const QByteArray& name, int& fd);
    // The same without a name: the file exists only while it is open, until
    // linkOpenFileAt gives it one, so a copy cut short leaves nothing behind.
    // Nobody else can open it meanwhile, so it may have its final
    // permissions (less the umask) from the start. EOPNOTSUPP where the file
    // system has no unnamed files.
    virtual int createUnnamedFileAt(const Folder& parent, int& fd, quint32 mode = 0600);
    // Gives the open unnamed file its name; EEXIST when the name is taken.
    virtual int linkOpenFileAt(int fd, const Folder& parent, const QByteArray& name);
    virtual int makeFolderAt(const Folder& parent, const QByteArray& name, quint32 mode);
    virtual int makeSymLinkAt(const QByteArray& text, const Folder& parent, const QByteArray& name);
    // A second name for the file at existingPath (hard links kept by a copy).
    virtual int makeHardLinkAt(const QByteArray& existingPath, const Folder& parent, const QByteArray& name);
    // The link's text, of any length.
    virtual int readLinkAt(const Folder& parent, const QByteArray& name, QByteArray& text);
    virtual int renameAt(const Folder& fromParent, const QByteArray& fromName, const Folder& toParent,
                         const QByteArray& toName, RenameMode mode);
    virtual int removeAt(const Folder& parent, const QByteArray& name, RemoveKind kind);

    // Reads until the buffer is full or the file ends; got is what arrived.
    virtual int read(int fd, char* buffer, qint64 length, qint64& got);
    // Writes the whole buffer or fails (ENOSPC, EIO, EDQUOT, ...).
    virtual int write(int fd, const char* buffer, qint64 length);
    // Copies up to length bytes from the source's file position to the
    // target's inside the kernel (no trip through our memory). copied is
    // what arrived; it falls short when the source ends or the kernel stops
    // early, and the caller goes on with read and write from there. Errors
    // for which isKernelCopyUnsupported holds mean: use read and write.
    virtual int copyRange(int sourceFd, int targetFd, qint64 length, qint64& copied);
    static bool isKernelCopyUnsupported(int error);
    // The next offset at or after `from` where data (or a hole) starts;
    // ENXIO when no data follows. Moves the file position there.
    virtual int seek(int fd, qint64 from, SeekKind kind, qint64& offset);
    // Sets both files' positions (the target's may lie past its end).
    virtual int setPositions(int sourceFd, int targetFd, qint64 offset);
    virtual int setSize(int fd, qint64 size);
    // Close can report a delayed write error (network file systems).
    virtual int close(int fd);

    // Metadata of an open file or folder.
    virtual int setOwner(int fd, quint32 userId, quint32 groupId);
    // The group only (-1 for the owner), what an unprivileged copy can keep.
    virtual int setGroup(int fd, quint32 groupId);
    // Extended attributes and ACLs. Answers the error of the first attribute
    // the target refused, 0 when all arrived; the caller decides whether that
    // matters (a file system without them is not a failure of the copy).
    // written receives how many arrived.
    virtual int copyExtendedAttributes(int sourceFd, int targetFd, int& written);
    virtual int setMode(int fd, quint32 mode);
    virtual int setTimes(int fd, const FileTime& access, const FileTime& modify);
    // The entry's own owner and times, links not followed (for links).
    virtual int setOwnerAt(const Folder& parent, const QByteArray& name, quint32 userId, quint32 groupId);
    virtual int setTimesAt(const Folder& parent, const QByteArray& name, const FileTime& access,
                           const FileTime& modify);

    // A lock on the open file or folder that no other holder can take while
    // this descriptor is open; the kernel drops it when the holder dies.
    // Marks a temporary that a running job still writes.
    virtual int lock(int fd, bool wait);

    virtual std::optional<FileSystemSpace> fileSystemSpace(const QByteArray& path);

    // By path, for single items outside the walks (rename, a new folder).
    // Renames only when nothing exists at `to` (EEXIST otherwise).
    virtual int renameNoReplace(const QByteArray& from, const QByteArray& to);
    virtual int unlink(const QByteArray& path);
    virtual int removeDirectory(const QByteArray& path);
    virtual int makeDirectory(const QByteArray& path, quint32 mode);
    // The names in the folder at path, "." and ".." left out.
    virtual int listDirectory(const QByteArray& path, QList<QByteArray>& names);
    // The regular file at path for reading, as openSourceAt opens it (the
    // path's own item: a link is refused).
    virtual int openSource(const QByteArray& path, int& fd, FileInfo& info);
    // The canonical path (links and "." / ".." resolved); the item must exist.
    virtual int realPath(const QByteArray& path, QByteArray& resolved);

    // Test seam: called by every walk after it has looked at an entry and
    // before it acts on it. Does nothing in the real calls.
    virtual void beforeEntry(const Folder& parent, const QByteArray& name);
};

// The calls in use: the real ones unless a test set its own.
FileOps& fileOps();
// A test's stand-in (not owned); null returns to the real calls. Set it
// only while no job runs.
void setFileOps(FileOps* ops);

// Opens the subfolder and checks it is the folder `expected` describes
// (device and inode); kChangedDuringWalk when it is not, or is a link now.
int openCheckedFolderAt(const Folder& parent, const QByteArray& name, const FileInfo& expected, Folder& folder);

// The open folder of the item's parent and the item's name: the one way the
// engines reach a top-level item given by its path. "/" has no parent.
int openParentOf(const QByteArray& path, Folder& parent, QByteArray& name);

} // namespace platform
