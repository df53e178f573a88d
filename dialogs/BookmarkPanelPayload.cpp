/*
 * Packs dragged row numbers into a keyed archive and gets the first one back out of it. encodeRows
 * reduces the rows to one range, and firstIndex accepts only an archive of that class and shape.
 * It does not know the list's length, so its caller must check the upper bound.
 */
#include "dialogs/BookmarkPanelPayload.h"

#include "platform/KeyedArchive.h"

#include <algorithm>

namespace bookmarkdrag {

namespace {

const QString kRootKey = QStringLiteral("root");
const QString kClassName = QStringLiteral("NSIndexSet");

} // namespace

QString mimeType() { return QStringLiteral("_BookmarkTableViewDataType"); }

QByteArray encodeRows(const QList<int>& rows)
{
    if (rows.isEmpty())
        return {};
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Counts the unbroken run from the lowest row: 5, 2, 3, 2 becomes 2, 3, 5, so location 2 and
    // length 2 are written and 5 is left out. A repeated 2 would end the run early, hence the
    // unique step.
    qsizetype length = 1;
    while (length < sorted.size() && sorted[length] == sorted[0] + length)
        ++length;
    platform::ArchiveValue set = platform::ArchiveValue::object({kClassName, QStringLiteral("NSObject")});
    set.set(QStringLiteral("NSRangeCount"), platform::ArchiveValue::fromInt(1));
    set.set(QStringLiteral("NSLocation"), platform::ArchiveValue::fromInt(sorted[0]));
    set.set(QStringLiteral("NSLength"), platform::ArchiveValue::fromInt(length));
    return platform::encodeKeyedArchive(kRootKey, set);
}

std::optional<qint64> firstIndex(const QByteArray& payload)
{
    const std::optional<platform::ArchiveValue> root = platform::decodeKeyedArchive(payload, kRootKey, {kClassName});
    if (!root || root->kind() != platform::ArchiveValue::Kind::Object || root->className() != kClassName)
        return std::nullopt;
    const platform::ArchiveValue count = root->field(QStringLiteral("NSRangeCount"));
    const platform::ArchiveValue location = root->field(QStringLiteral("NSLocation"));
    const platform::ArchiveValue length = root->field(QStringLiteral("NSLength"));
    using Kind = platform::ArchiveValue::Kind;
    // The kinds are checked before toInt is used, so a missing or non-integer field refuses the
    // whole payload.
    for (const platform::ArchiveValue* number : {&count, &location, &length})
        if (number->kind() != Kind::Integer)
            return std::nullopt;
    if (count.toInt() < 1 || length.toInt() < 1 || location.toInt() < 0)
        return std::nullopt;
    return location.toInt();
}

} // namespace bookmarkdrag
