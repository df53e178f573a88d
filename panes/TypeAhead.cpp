/*
 * Decides whether typed text may extend a search and finds rows whose file names contain it.
 * Nothing is kept between calls: the caller passes in the text, the rows and the cursor. Both
 * searches test rows through rowMatches, so they agree on what matches, and empty text matches
 * nothing.
 */
#include "panes/TypeAhead.h"

#include <QChar>

namespace typeahead {

bool isTypeAheadText(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Going through UCS-4 makes a letter stored as a surrogate pair count as one character instead
    // of two surrogates, which would be refused.
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            break;
        default:
            return false;
        }
    }
    return true;
}

bool rowMatches(const FileData& row, const QString& typed)
{
    return !typed.isEmpty() && row.getFileName().contains(typed, Qt::CaseInsensitive);
}

qint64 firstMatchingRow(const Rows& rows, const QString& typed)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rowMatches(*rows[i], typed))
            return qint64(i);
    return -1;
}

qint64 nextMatchingRow(const Rows& rows, qint64 cursor, const QString& typed, bool backward)
{
    const qint64 n = qint64(rows.size());
    if (n == 0)
        return -1;
    // A cursor outside the list starts the walk just outside it, so every
    // row is tried once.
    qint64 start = cursor;
    if (start < 0 || start >= n)
        start = backward ? n : -1;
    const qint64 step = backward ? -1 : 1;
    const qint64 tries = (cursor >= 0 && cursor < n) ? n - 1 : n;
    qint64 row = start;
    for (qint64 k = 0; k < tries; ++k) {
        // C++ remainders keep the dividend's sign, hence the added n: with 5 rows, one step back
        // from row 0 gives (-1 % 5 + 5) % 5 = 4.
        row = ((row + step) % n + n) % n;
        if (rowMatches(*rows[size_t(row)], typed))
            return row;
    }
    return -1;
}

} // namespace typeahead
