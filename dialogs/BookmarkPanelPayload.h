#pragma once
// What a row drag of the bookmark editor carries: under the private type
// "_BookmarkTableViewDataType", a keyed archive whose root object is an
// "NSIndexSet" of the dragged rows, written as its first range
// ("NSRangeCount", "NSLocation", "NSLength"). Only the first index is ever
// used: dragging several rows moves the first of them.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace bookmarkdrag {

QString mimeType();

// The archive of the rows' first range (the rows in any order); empty for no rows.
QByteArray encodeRows(const QList<int>& rows);
// The first index of such an archive; nothing for anything else (another
// class, a damaged archive, a negative or missing index).
std::optional<qint64> firstIndex(const QByteArray& payload);

} // namespace bookmarkdrag
