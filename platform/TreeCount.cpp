/*
 * Walks a tree depth first from a folder already looked at and adds what it finds to two atomic
 * counters, so another thread can read the totals while they grow. countTree builds one Count,
 * whose below() calls itself for nested folders and shares the counters, the cancel test and the
 * ancestor list. The counters are added to, not reset.
 */
#include "platform/TreeCount.h"

#include "platform/NativeName.h"

#include <QList>
#include <QPair>
#include <cstdio>

namespace platform {

namespace {

using Ancestors = QList<QPair<quint64, quint64>>;

struct Count {
    std::atomic<quint64>& items;
    std::atomic<quint64>& bytes;
    const std::function<bool()>& isCancelled;
    const QByteArray& skipPrefix;
    Ancestors ancestors;

    void below(const Folder& parent, const QByteArray& name, const FileInfo& seen)
    {
        Folder folder;
        QList<QByteArray> names;
        if (openCheckedFolderAt(parent, name, seen, folder) != 0 || fileOps().listFolder(folder, names) != 0) {
            std::fprintf(stderr, "cannot open directory: %s\n",
                         escapedName(fromNative(parent.entryPath(name))).toUtf8().constData());
            return;
        }
        // Only folders on the current path are listed; each is taken off again at the end, so
        // siblings are not ancestors.
        ancestors.append({seen.device, seen.inode});
        for (const QByteArray& entry : names) {
            if (isCancelled())
                break;
            FileInfo info;
            if ((!skipPrefix.isEmpty() && entry.startsWith(skipPrefix))
                || fileOps().statusAt(folder, entry, info, FollowLinks::No) != 0)
                continue;
            // A folder found again below itself still counts as an item, but entering it would
            // never end.
            if (info.isDirectory() && !ancestors.contains({info.device, info.inode}))
                below(folder, entry, info);
            else if (!info.isDirectory())
                bytes += info.size;
            ++items;
        }
        ancestors.removeLast();
    }
};

} // namespace

void countTree(const Folder& parent, const QByteArray& name, const FileInfo& seen, std::atomic<quint64>& itemCounter,
               std::atomic<quint64>& byteCounter, const std::function<bool()>& isCancelled,
               const QByteArray& skipPrefix)
{
    Count count{itemCounter, byteCounter, isCancelled, skipPrefix, {}};
    count.below(parent, name, seen);
}

} // namespace platform
