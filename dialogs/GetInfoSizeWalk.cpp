/*
 * Sorts each path into folder or other entry and adds it to the caller's totals, which are not
 * reset here, so a count can be carried on from earlier values. One cancellation test serves both
 * the loop and the directory walk; a cancelled count leaves the totals partly filled.
 */
#include "dialogs/GetInfoSizeWalk.h"

#include "platform/NativeName.h"
#include "util/TextHelpers.h"

#include <QCoreApplication>

#include <sys/stat.h>

bool folderSizeWalk(const QStringList& paths, DirectoryTotals& totals, const FolderSizeWalkHooks& hooks)
{
    const auto cancelled = [&hooks] { return hooks.cancelled && hooks.cancelled(); };
    DirectoryWalkControl control;
    control.cancelled = cancelled;
    control.progressClock = &folderSizeProgressClock();
    control.skipUnreadable = true;
    control.progress = [&](quint64) {
        if (hooks.progress)
            hooks.progress(totals);
    };
    for (const QString& path : paths) {
        if (cancelled())
            return false;
        const QByteArray native = platform::toNative(path);
        struct stat st;
        // stat follows links, so a link to a folder is walked. A link to a file, or one whose
        // target is gone, goes on to lstat and adds the link's own size.
        if (!native.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            ++totals.folders;
            // An unreadable folder has said so on standard error; it adds
            // nothing, and the count goes on.
            calcDirectorySize(native, totals, control);
            // Returns before pathCounted, so that hook is not given a half-walked folder.
            if (cancelled())
                return false;
        } else if (!native.isEmpty() && ::lstat(native.constData(), &st) == 0) {
            ++totals.files;
            totals.bytes += quint64(st.st_size);
        }
        // Also reached for a path that could not be read, with the totals unchanged.
        if (hooks.pathCounted)
            hooks.pathCounted(totals);
    }
    return true;
}

std::atomic<qint64>& folderSizeProgressClock()
{
    static std::atomic<qint64> clock{0};
    return clock;
}

QString folderTotalsText(const DirectoryTotals& totals)
{
    return QCoreApplication::translate("GetInfoPanel", "%1 (%2 bytes)\n%3 files, %4 folders")
        .arg(stringFromFileSize(double(totals.bytes)), stringFromInteger(qint64(totals.bytes)),
             stringFromInteger(qint64(totals.files)), stringFromInteger(qint64(totals.folders)));
}
