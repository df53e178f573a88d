#pragma once
// The measurement of a folder's size: every file, link and device below it
// by its own size (links are not followed), folders counted, all on the
// folder's own device (mounted file systems inside are left out, as du -x
// does). The walk goes from the open folder (openat), so no path length
// limit applies. A folder that cannot be opened anywhere inside fails the
// whole measurement, with "cannot open directory: %s\n" on standard error
// (unless the control says to skip it).
//
// Widget-free; runs on the calling thread.
#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <functional>

struct DirectoryTotals {
    quint64 files = 0;
    quint64 folders = 0;
    quint64 bytes = 0;
};

struct DirectoryWalkControl {
    // Asked at every entry; YES ends the walk as failed.
    std::function<bool()> cancelled;
    // Told the byte total so far, at most once a second across the whole
    // process, each time a folder has been read to its end.
    std::function<void(quint64 bytes)> progress;
    // The clock "once a second" is measured on (milliseconds of the steady
    // clock of the last report); null: the one the file views share.
    std::atomic<qint64>* progressClock = nullptr;
    // A folder inside that cannot be opened still writes its line, but the
    // walk goes on past it: the folder counts, its contents do not.
    bool skipUnreadable = false;
};

// Adds the folder's contents to the totals (the folder itself not counted).
// YES when the whole folder was measured.
bool calcDirectorySize(const QByteArray& nativePath, DirectoryTotals& totals, const DirectoryWalkControl& control);
