#pragma once
// Type-ahead search over a file view's rows: which characters extend the
// typed text, and which row the cursor goes to.
//
// A row matches when its file name (getFileName: the name with its
// extension, empty for the ".." row) contains the typed text anywhere,
// ignoring case and nothing else: the user types part of a name and does not
// care about its capitals.
#include "model/FileData.h"

#include <QString>
#include <memory>
#include <vector>

namespace typeahead {

using Rows = std::vector<std::shared_ptr<FileData>>;

// YES when the text is not empty and every character is a letter, a mark or
// a number; only such keys extend the typed text.
bool isTypeAheadText(const QString& text);

bool rowMatches(const FileData& row, const QString& typed);

// The first matching row of the whole list, wherever the cursor is; -1 when
// none matches (or nothing is typed).
qint64 firstMatchingRow(const Rows& rows, const QString& typed);

// The nearest matching row after the cursor (backward: before it), wrapping
// round the end of the list; the cursor row itself is never taken. With no
// cursor (-1) every row is tried once, from the first row forward or from the
// last backward. -1 when no other row matches.
qint64 nextMatchingRow(const Rows& rows, qint64 cursor, const QString& typed, bool backward);

} // namespace typeahead
