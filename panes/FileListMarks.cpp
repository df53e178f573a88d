/*
 * Changes the marks held in the rows and keeps the counts in step. setMarkToggleItems tells the
 * tally of each row it turns over, while markByMasks sets marks without telling a tally and counts
 * the whole list afterwards. The direction a move returns has to be passed to the next move, which
 * uses it to recognise a reversal.
 */
#include "panes/FileListMarks.h"

#include "platform/NativeName.h"
#include "util/TextHelpers.h"

#include <algorithm>

namespace filelist {

MarkTally MarkTally::of(const FileRows& rows)
{
    MarkTally tally;
    for (const std::shared_ptr<FileData>& row : rows) {
        const bool marked = row->Marked();
        switch (row->Type()) {
        case FileDataTypeFolder:
            ++tally.dirs;
            tally.markedDirs += marked;
            break;
        case FileDataTypeFile:
            ++tally.files;
            if (marked) {
                ++tally.markedFiles;
                tally.markedSize += row->Size();
            }
            break;
        default:
            tally.markedOthers += marked;
            break;
        }
    }
    return tally;
}

// Call it once, after the mark has really changed: a second call for the same row would count it
// twice.
void MarkTally::markChanged(const FileData& row, bool marked)
{
    const qint64 step = marked ? 1 : -1;
    switch (row.Type()) {
    case FileDataTypeFolder:
        markedDirs += step;
        break;
    case FileDataTypeFile:
        markedFiles += step;
        // A file's Size is its lstat size and stays as it was when marked,
        // so taking it off again gives back exactly what was added.
        if (marked)
            markedSize += row.Size();
        else
            markedSize -= row.Size();
        break;
    default:
        markedOthers += step;
        break;
    }
}

// In ten unmarked rows, a move from 2 to 5 with flag 0 toggles 2, 3 and 4 and returns flag 1.
// Going back from 5 to 3 with that flag skips row 5, toggles 4 back and lands on 3, returning flag
// -1.
MarkMove setMarkToggleItems(const FileRows& rows, qint64 from, qint64 to, qint64 flagMovingMark,
                            MarkTally* tally)
{
    MarkMove move;
    move.flagMovingMark = flagMovingMark;
    const qint64 n = qint64(rows.size());
    if (n == 0)
        return move;
    const qint64 last = n - 1;
    const qint64 a = std::clamp<qint64>(from, 0, last);
    const qint64 b = std::clamp<qint64>(to, 0, last);
    const bool beforeStart = to < 0;
    // A negative target is clamped to row 0, so it cannot reach the downward branch, the one place
    // that reads pastEnd.
    const bool pastEnd = quint64(to) > quint64(last);

    const auto setMark = [&](qint64 index, bool marked) {
        FileData& row = *rows[size_t(index)];
        if (row.isUpDirectory() || row.Marked() == marked)
            return;
        row.setMarked(marked);
        if (tally)
            tally->markChanged(row, marked);
        move.toggled.push_back(index);
    };
    const auto toggle = [&](qint64 index) { setMark(index, !rows[size_t(index)]->Marked()); };

    if (a < b) {
        for (qint64 r = a; r <= b; ++r) {
            // The row the cursor lands on is toggled only when the target lay beyond the list: of
            // ten rows, 7 to 12 toggles 7, 8 and 9, but 7 to 9 leaves 9 alone.
            if (r == b) {
                if (pastEnd)
                    toggle(r);
            } else if (r == a && flagMovingMark == -1 && a != 0) {
                // The turning row was toggled by the move up that ended here.
            } else {
                toggle(r);
            }
        }
        move.flagMovingMark = 1;
    } else if (a > b) {
        for (qint64 r = a; r >= b; --r) {
            if (r == b) {
                if (beforeStart)
                    toggle(r);
            } else if (r == a && flagMovingMark == 1 && a != last) {
                // The turning row was toggled by the move down that ended here.
            } else {
                toggle(r);
            }
        }
        move.flagMovingMark = -1;
    } else {
        // Here start and target are the same row after clamping. Pushing against the start or the
        // end can mark that row but never unmarks it, so repeated key presses leave it marked; a
        // target inside the list toggles it.
        if (beforeStart && b == 0)
            setMark(b, true);
        else if (to >= 0 && to <= last)
            toggle(b);
        else if (!(b == last && rows[size_t(b)]->Marked()))
            toggle(b);
        move.flagMovingMark = 0;
    }
    move.cursor = b;
    return move;
}

bool matchesMask(const QString& fileName, const QString& mask)
{
    // Needed because contains finds an empty text in every name.
    if (mask.isEmpty())
        return false;
    if (fileName.contains(mask, Qt::CaseInsensitive))
        return true;
    // The name's own bytes: "?" stands for one byte, also one that is not UTF-8.
    return matchWildcard(platform::toNative(fileName).constData(), mask.toUtf8().constData());
}

MarkTally markByMasks(const FileRows& rows, const std::optional<QStringList>& masks)
{
    // Each mask is converted once, not once per row.
    QStringList texts;
    QList<QByteArray> patterns;
    if (masks) {
        for (const QString& mask : *masks) {
            if (mask.isEmpty())
                continue;
            texts.append(mask);
            patterns.append(mask.toUtf8());
        }
    }
    for (const std::shared_ptr<FileData>& row : rows) {
        if (row->isUpDirectory())
            continue;
        bool marked = false;
        if (!texts.isEmpty()) {
            const QString name = row->getFileName();
            const QByteArray bytes = platform::toNative(name);
            for (qsizetype i = 0; i < texts.size() && !marked; ++i)
                marked = name.contains(texts[i], Qt::CaseInsensitive)
                         || matchWildcard(bytes.constData(), patterns[i].constData());
        }
        // Set to false as well, which clears earlier marks when no mask matches or none is given.
        row->setMarked(marked);
    }
    return MarkTally::of(rows);
}

std::vector<qint64> selectedItemIndexes(const FileRows& rows, qint64 cursor)
{
    std::vector<qint64> indexes;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->Marked())
            indexes.push_back(qint64(i));
    // The bounds test also turns away the cursor of -1 that a move in an empty list returns.
    if (indexes.empty() && cursor >= 0 && cursor < qint64(rows.size()) && !rows[size_t(cursor)]->isUpDirectory())
        indexes.push_back(cursor);
    return indexes;
}

} // namespace filelist
