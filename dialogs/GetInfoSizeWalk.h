#pragma once
// The information window's count of what its items hold: for each path in
// order, a folder (links followed) counts one folder and everything below
// it, anything else whose status can be read (a link not followed) counts
// one file of its own size. Hidden entries count; a folder inside that
// cannot be opened writes "cannot open directory: %s\n" to standard error
// and is passed over. The walk stays on each folder's own device and has no
// path length limit (panes/DirectorySize.h does the walking).
//
// Widget-free; runs on the calling thread (the window's size thread).
#include "panes/DirectorySize.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

struct FolderSizeWalkHooks {
    // Asked before every path and at every entry; YES stops the count.
    std::function<bool()> cancelled;
    // The running totals after each path.
    std::function<void(const DirectoryTotals&)> pathCounted;
    // The running totals during a walk, once at least a whole second has
    // passed since the last such report of any information window.
    std::function<void(const DirectoryTotals&)> progress;
};

// Counts the paths into totals; NO when it was cancelled.
bool folderSizeWalk(const QStringList& paths, DirectoryTotals& totals, const FolderSizeWalkHooks& hooks);

// The one clock of every information window's progress reports.
std::atomic<qint64>& folderSizeProgressClock();

// "%@ (%@ bytes)\n%@ files, %@ folders": the size text of the bytes, then
// the bytes, files and folders grouped in the locale's style.
QString folderTotalsText(const DirectoryTotals& totals);
