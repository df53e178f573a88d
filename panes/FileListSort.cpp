#include "panes/FileListSort.h"

#include "util/TextHelpers.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <string>

namespace filelist {

namespace {

// One row as the sort sees it: everything a comparison reads, taken from
// the record once before the sort starts, in 24 bytes. Names compare through
// their byte keys (appendNumericSortKey) in one shared buffer; extensions
// and kinds, of which a folder has few distinct ones, through their rank
// among the distinct texts.
struct SortEntry {
    quint32 row;
    quint32 lead;     // the group, then recent before the rest
    quint64 value;    // the column's own key; 0 for Name
    quint32 nameAt;   // the name's key in the shared buffer
    quint32 nameSize;
};

// Ranks of texts by compareNumericIgnoringCase, equal texts equal ranks,
// counting from 1.
class TextRanks {
public:
    quint64 idOf(const QString& text)
    {
        const auto found = index_.constFind(text);
        if (found != index_.constEnd())
            return *found;
        const int id = int(texts_.size());
        index_.insert(text, quint64(id));
        texts_.push_back(text);
        return quint64(id);
    }

    // The same for texts that many rows share (kinds come from one cache):
    // found by where their characters are before their contents are hashed.
    quint64 idOfShared(const QString& text)
    {
        const auto found = byData_.constFind(text.constData());
        if (found != byData_.constEnd())
            return *found;
        const quint64 id = idOf(text);
        byData_.insert(text.constData(), id);
        return id;
    }

    // The rank of each id handed out.
    std::vector<quint64> finish() const
    {
        std::vector<int> order(texts_.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            return compareNumericIgnoringCase(texts_[size_t(a)], texts_[size_t(b)]) < 0;
        });
        std::vector<quint64> rank(texts_.size());
        quint64 current = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i == 0 || compareNumericIgnoringCase(texts_[size_t(order[i - 1])], texts_[size_t(order[i])]) != 0)
                ++current;
            rank[size_t(order[i])] = current;
        }
        return rank;
    }

private:
    QHash<QString, quint64> index_;
    QHash<const QChar*, quint64> byData_;
    std::vector<QString> texts_;
};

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
    std::vector<SortEntry> entries;
    entries.reserve(rows.size());
    std::string names;
    names.reserve(rows.size() * 32);
    TextRanks ranks;
    const bool byAdded = context.justAddedFirst && context.now.isValid();
    const qint64 now = byAdded ? context.now.toSecsSinceEpoch() : 0;
    // The records lie all over the heap in an order the last sort chose:
    // each is fetched a few rows ahead, and its name a few rows after that,
    // so the reads below wait on memory far less.
    constexpr size_t kRecordAhead = 16, kNameAhead = 8;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i + kRecordAhead < rows.size())
            __builtin_prefetch(rows[i + kRecordAhead].get());
        if (i + kNameAhead < rows.size()) {
            __builtin_prefetch(rows[i + kNameAhead]->Name().constData());
            if (column == ExtColumn)
                __builtin_prefetch(rows[i + kNameAhead]->Ext().constData());
        }
        const FileData& row = *rows[i];
        const qint64 group = row.Package() ? qint64(FileDataTypeFile) : row.Type();
        const bool recent = byAdded && row.isAddedRecetly(now);
        SortEntry entry{quint32(i), quint32(group * 2 + (recent ? 0 : 1)), 0, quint32(names.size()), 0};
        appendNumericSortKey(names, row.Name());
        entry.nameSize = quint32(names.size() - entry.nameAt);
        switch (column) {
        case ExtColumn:
            // Without an extension first (0), then by the extension's rank.
            entry.value = row.Ext().isEmpty() ? 0 : ranks.idOf(row.Ext()) + 1;
            break;
        case SizeColumn:
            entry.value = row.Size();
            break;
        case DateColumn:
            entry.value = quint64(row.dateSeconds()) ^ (quint64(1) << 63); // signed order as unsigned
            break;
        case KindColumn:
            entry.value = ranks.idOfShared(row.Kind());
            break;
        default:
            break;
        }
        entries.push_back(entry);
    }
    if (column == ExtColumn || column == KindColumn) {
        const std::vector<quint64> rank = ranks.finish();
        for (SortEntry& entry : entries)
            if (column == KindColumn || entry.value != 0)
                entry.value = column == KindColumn ? rank[entry.value] : rank[entry.value - 1] + 1;
    }

    const char* const keys = names.data();
    const auto compareNames = [keys](const SortEntry& a, const SortEntry& b) {
        const int c = std::memcmp(keys + a.nameAt, keys + b.nameAt, std::min(a.nameSize, b.nameSize));
        if (c != 0)
            return c;
        return a.nameSize < b.nameSize ? -1 : (a.nameSize > b.nameSize ? 1 : 0);
    };
    // The two leading keys are never reversed; then the column's key in the
    // chosen direction; ties by name ascending (Name itself has none).
    std::stable_sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
        if (a.lead != b.lead)
            return a.lead < b.lead;
        if (column == NameColumn) {
            const int c = compareNames(a, b);
            return ascending ? c < 0 : c > 0;
        }
        if (a.value != b.value)
            return ascending ? a.value < b.value : a.value > b.value;
        return compareNames(a, b) < 0;
    });
    FileRows sorted;
    sorted.reserve(rows.size());
    for (const SortEntry& entry : entries)
        sorted.push_back(std::move(rows[entry.row]));
    rows.swap(sorted);
}

} // namespace filelist
