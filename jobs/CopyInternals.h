#pragma once
// What the copy routines' own files share: temporaries, putting a finished
// item in its place, metadata, and the copy of one file or link. Not for
// other callers; they use CopyRoutines.h.
#include "jobs/CopyRoutines.h"
#include "platform/FileOps.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace copyinternals {

using platform::FileInfo;
using platform::Folder;

QString displayPath(const QByteArray& path);
bool isAppleDoubleDSStore(const QByteArray& path);

// A fresh temporary name: the prefix and eight hex digits (short, so it fits
// wherever the target's name fits).
QByteArray newTemporaryName();
// A new, empty temporary file in parent, open for writing and locked, so no
// other job takes it for a stale one.
int createTemporaryFile(const Folder& parent, QByteArray& name, int& fd);

// Puts the finished temporary of parent in the place of `name`: under a new
// name when nothing was there, else over the existing item, which goes only
// once the new one is in place (a folder, or any item where a folder must
// go, by swapping the two in one step and then removing the old one). On
// failure the temporary stays for the caller to remove, and the old item is
// where it was.
int placeTemporary(const Folder& parent, const QByteArray& temporary, const QByteArray& name,
                   const std::optional<FileInfo>& existing);

// Gives the copy (an open file or folder) its source's owner where the
// owner may be given, its extended attributes and ACLs, its mode and its
// times. setuid and setgid stay only when owner and group were both kept.
// A file system that refuses an attribute or a mode fails nothing.
void applyMetadata(int sourceFd, int targetFd, const FileInfo& source, const QByteArray& targetPath);

// One regular file of a request, to a temporary beside the target and then
// into place; existing is what the clash left at the target.
int copyFileAt(CopyContext& context, const TransferRequest& request, const std::optional<FileInfo>& existing);
// One link of a request, with its own owner and times.
int copyLinkAt(CopyContext& context, const TransferRequest& request, const std::optional<FileInfo>& existing);

// Removes what stale temporaries of ours a killed job left in the folder:
// only those of this user that no running job holds locked.
void removeStaleTemporaries(const Folder& folder);

} // namespace copyinternals
