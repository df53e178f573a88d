#include "panes/FileListSort.h"

#include "util/TextHelpers.h"

#include <algorithm>

namespace filelist {

namespace {

// What one comparison reads of a row, taken before the sort starts. The
// texts are shared copies: reading them through the key, not through the
// record, saves a cache miss per comparison on a large folder.
struct SortKey {
    size_t index;
    qint64 group;
    bool recent;
    quint64 size;
    qint64 date;
    QString name;
    QString ext;
    QString kind;
};

inline int compareNames(const QString& a, const QString& b)
{
    return compareNumericIgnoringCase(a, b);
}

// The two leading keys of every order; neither is reversed by a descending
// sort.
inline int compareLeading(const SortKey& a, const SortKey& b)
{
    if (a.group != b.group)
        return a.group < b.group ? -1 : 1;
    if (a.recent != b.recent)
        return a.recent ? -1 : 1;
    return 0;
}

template <class T>
inline int compareValues(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareKeys(const SortKey& a, const SortKey& b, int column, bool ascending)
{
    if (const int lead = compareLeading(a, b))
        return lead;
    const int direction = ascending ? 1 : -1;
    int own = 0;
    switch (column) {
    case NameColumn:
        return direction * compareNames(a.name, b.name);
    case ExtColumn: {
        const bool has = !a.ext.isEmpty();
        const bool otherHas = !b.ext.isEmpty();
        if (has != otherHas)
            return (has ? 1 : -1) * direction;
        if (has)
            own = direction * compareNames(a.ext, b.ext);
        break;
    }
    case SizeColumn:
        own = direction * compareValues(a.size, b.size);
        break;
    case DateColumn:
        own = direction * compareValues(a.date, b.date);
        break;
    case KindColumn:
        own = direction * compareNames(a.kind, b.kind);
        break;
    default:
        break;
    }
    if (own)
        return own;
    return compareNames(a.name, b.name);
}

} // namespace

const QStringList& columnIdentifiers()
{
    static const QStringList identifiers = {
        QStringLiteral("Icon"), QStringLiteral("Name"), QStringLiteral("Ext"),
        QStringLiteral("Size"), QStringLiteral("Date"), QStringLiteral("Kind"),
    };
    return identifiers;
}

int columnIndex(const QString& identifier)
{
    return int(columnIdentifiers().indexOf(identifier));
}

int sortTag(int column, bool ascending)
{
    if (!isSortColumn(column))
        return -1;
    return 2 * (column - 1) + (ascending ? 0 : 1);
}

bool columnOfSortTag(qint64 tag, int& column, bool& ascending)
{
    if (tag < 0 || tag > 9)
        return false;
    column = int(tag / 2) + 1;
    ascending = tag % 2 == 0;
    return true;
}

QString comparatorSelector(const QString& identifier, bool ascending)
{
    return QLatin1String("comparisonBy") + identifier + QLatin1String(ascending ? ":" : "2:");
}

void sortRows(FileRows& rows, int column, bool ascending, const SortContext& context)
{
    if (!isSortColumn(column) || rows.size() < 2)
        return;
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const FileData& row = *rows[i];
        SortKey key{i,
                    row.Package() ? qint64(FileDataTypeFile) : row.Type(),
                    context.justAddedFirst && row.isAddedRecetly(context.now),
                    row.Size(),
                    row.dateSeconds(),
                    row.Name(),
                    column == ExtColumn ? row.Ext() : QString(),
                    column == KindColumn ? row.Kind() : QString()};
        keys.push_back(std::move(key));
    }
    std::stable_sort(keys.begin(), keys.end(), [column, ascending](const SortKey& a, const SortKey& b) {
        return compareKeys(a, b, column, ascending) < 0;
    });
    FileRows sorted;
    sorted.reserve(rows.size());
    for (const SortKey& key : keys)
        sorted.push_back(std::move(rows[key.index]));
    rows.swap(sorted);
}

} // namespace filelist
