#pragma once
// What one search of the find window looks for, fixed when it starts, and
// the folder options the walk reads afresh at every folder.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// A size limit of all bits set means none.
inline constexpr quint64 kNoSizeLimit = ~quint64(0);

struct SearchCriteria {
    // A whole number of units (FolderOptions::unit); kNoSizeLimit: none.
    quint64 sizeLimit = kNoSizeLimit;
    // 0: the size must be at least the limit; any other value: at most.
    qint32 compareOption = -1;
    // The range counts only when both are valid.
    QDateTime dateFrom;
    QDateTime dateTo;
    // Name masks as the walk matches them; nothing: every name.
    std::optional<QStringList> filters;
    // Empty: no content test.
    QString findText;

    bool hasDateRange() const { return dateFrom.isValid() && dateTo.isValid(); }
};

struct FolderOptions {
    bool includeHidden = false;
    bool onlyFolders = false;
    bool skipFolders = false;
    bool descend = true;
    bool caseSensitive = false;
    bool wholeWord = false;
    // 0 bytes, 1 KB, 2 MB, 3 GB.
    int unit = 0;

    bool operator==(const FolderOptions&) const = default;
};

// The masks of a mask text: split at every ";", nothing trimmed; nothing at
// all (every name matches) for an empty text or when one element is exactly
// "*" or "*.*".
std::optional<QStringList> masksFromText(const QString& text);

// The limit in bytes: shifted left by 10, 20 or 30 bits for units 1 to 3,
// unchanged for any other unit; kNoSizeLimit stays.
quint64 sizeLimitInBytes(quint64 limit, int unit);
