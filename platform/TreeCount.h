#pragma once
// Counting what lies below a folder, by descriptor: the count a copy or a
// delete shows before it starts.
#include "platform/FileOps.h"

#include <QByteArray>
#include <atomic>
#include <functional>

namespace platform {

// Adds each entry below the folder `name` of parent (seen: what the look at
// it found) to itemCounter, and the size of each non-folder to byteCounter;
// nested folders add no bytes of their own. Links are not followed, a folder
// that is already being counted above (a bind mount of itself) is counted
// once, and our own temporaries (names starting with skipPrefix) not at all.
// Stops when isCancelled answers YES; an unreadable folder is written to
// standard error as "cannot open directory: <path>".
void countTree(const Folder& parent, const QByteArray& name, const FileInfo& seen, std::atomic<quint64>& itemCounter,
               std::atomic<quint64>& byteCounter, const std::function<bool()>& isCancelled,
               const QByteArray& skipPrefix = QByteArray());

} // namespace platform
