#pragma once
// One status query per item that also yields the birth time, so the folder
// loader reads everything a row needs with a single system call.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

struct FileStatus {
    quint64 mode = 0;       // st_mode: type and permission bits
    quint64 size = 0;
    quint32 uid = 0;
    quint32 gid = 0;
    quint64 device = 0;     // st_dev, for same-volume tests
    quint64 inode = 0;
    qint64 mtimeSeconds = 0;
    qint32 mtimeNanoseconds = 0;
    // Birth time in whole seconds when the file system records one.
    std::optional<qint64> birthSeconds;
};

enum class LinkMode { DoNotFollow, Follow };

// statx of the path; nothing when the item cannot be reached.
std::optional<FileStatus> fileStatus(const QString& path, LinkMode links = LinkMode::DoNotFollow);
// statx of a name (native bytes) inside an open folder, or of an absolute
// path: the kernel starts from the folder rather than walking the whole path
// from "/" again, which is half the cost of a status query in a large folder.
std::optional<FileStatus> fileStatusAt(int folderFd, const char* name, LinkMode links = LinkMode::DoNotFollow);

// The absolute path with every symbolic link, "." and ".." resolved by the
// kernel (realpath); nothing when the path or a part of it does not exist.
std::optional<QString> realPath(const QString& path);

} // namespace platform
