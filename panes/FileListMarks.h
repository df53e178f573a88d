#pragma once
// Marks of the file list: marking by moving the cursor, marking by masks,
// the selected items, and the running totals behind the status line.
//
// Marks are the Marked flags of the rows; the ".." row is never marked. The
// selected items of a command are the marked rows, or the cursor row alone
// when nothing is marked and the cursor is not on "..".
//
// The status line is recomputed after every key press that marks. On a
// folder of a hundred thousand rows a walk per key press would be felt, so
// MarkTally keeps the counts as running totals: a marking operation reports
// each row it toggled, and a full count is taken only when the rows were
// replaced or changed in ways the tally was not told of.
#include "panes/FileListSort.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace filelist {

// Counts of one listing: folders (Type 2, packages included) and files
// (Type 3), all and marked, and the bytes of the marked files. The ".." row
// and volumes count as neither; a marked volume counts only in markedOthers.
struct MarkTally {
    qint64 files = 0;
    qint64 markedFiles = 0;
    qint64 dirs = 0;
    qint64 markedDirs = 0;
    qint64 markedOthers = 0;
    quint64 markedSize = 0;

    static MarkTally of(const FileRows& rows);
    // A row's mark has just been turned to marked.
    void markChanged(const FileData& row, bool marked);

    qint64 markedCount() const { return markedFiles + markedDirs + markedOthers; }
    // A marked row is a folder, package, volume or link to a folder.
    bool markedHasFolder() const { return markedDirs + markedOthers > 0; }

    bool operator==(const MarkTally&) const = default;
};

// What a marking move did: the rows whose marks it turned over, in the order
// it visited them, the new cursor row and the new moving-mark direction
// (1 down, -1 up, 0 none).
struct MarkMove {
    std::vector<qint64> toggled;
    qint64 cursor = -1;
    qint64 flagMovingMark = 0;
};

// Toggles the marks of the rows the cursor passes over while it moves from
// row `from` to row `to`. Both are clamped into the list; `to` below 0 means
// "before the start", `to` beyond the last row (or below 0, read as an
// unsigned number) "past the end", which decides whether the last row visited
// is toggled too. flagMovingMark is the direction of the previous marking
// move, so reversing a move does not toggle the turning row twice. An empty
// list changes nothing.
MarkMove setMarkToggleItems(const FileRows& rows, qint64 from, qint64 to, qint64 flagMovingMark,
                            MarkTally* tally = nullptr);

// YES when a file name matches a mask: the name contains the mask ignoring
// case, or the whole name matches it as a wildcard ("?" one character, "*"
// any run). An empty mask matches nothing.
bool matchesMask(const QString& fileName, const QString& mask);

// Unmarks every row, then, with masks, marks each row but ".." whose file
// name matches one of them. Returns the new tally.
MarkTally markByMasks(const FileRows& rows, const std::optional<QStringList>& masks);

// The marked rows in row order, or else the cursor row when it exists and is
// not "..".
std::vector<qint64> selectedItemIndexes(const FileRows& rows, qint64 cursor);

} // namespace filelist
