#pragma once
// Reading and writing whole files by their native paths, for the readers and
// writers of pictures.
//
// Readers open regular files only, after following links, and never block on
// the open: a FIFO or a device named like a picture is refused at once
// instead of hanging the caller. Writers never leave a half-written file at
// the target: the bytes go to a temporary file in the same folder, which
// then replaces the target in one rename.
#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace platform {

struct OpenedFile {
    int fd = -1;
    quint64 size = 0;
    qint64 mtimeSeconds = 0;
};

// The regular file at the path (links followed), opened read-only without
// blocking; nothing for anything else, a missing path included. The caller
// closes the descriptor.
std::optional<OpenedFile> openRegularFile(const QByteArray& nativePath);

// Whether the bytes reach the disk before the rename: a user's file does; a
// cache entry that can be made again need not wait for the disk.
enum class Durability { Synced, Cache };

// Writes the bytes to a new file beside the path and renames it over the
// path. mode: the new file's permission bits; without one, those of the
// file it replaces, else 0666 less the umask. 0 or the errno value of the
// failure; on failure the path is as it was and no temporary file remains.
int replaceFileAtomically(const QByteArray& nativePath, const QByteArray& bytes,
                          std::optional<quint32> mode = std::nullopt, Durability durability = Durability::Synced);

// Makes the folder and the missing folders above it with the mode; YES when
// it exists as a folder afterwards.
bool makeFolders(const QByteArray& nativePath, quint32 mode);

} // namespace platform
