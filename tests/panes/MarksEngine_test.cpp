// Marking by moving, by masks, the selected items and the running totals.
#include "panes/FileListMarks.h"
#include "platform/NativeName.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <set>

using namespace filelist;

namespace {

// Splits the name as a file row needs it: at the last dot, and only for plain files whose dot is
// not the first character. "notes.txt.bak" becomes name "notes.txt" and extension "bak", while
// "..", "Tool.app" as a folder and "readme" stay whole with an empty extension. The up row gets a
// null date.
std::shared_ptr<FileData> makeRow(const QString& fileName, qint64 type, quint64 size = 0)
{
    QString name = fileName;
    QString ext;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (type == FileDataTypeFile && dot > 0) {
        name = fileName.left(dot);
        ext = fileName.mid(dot + 1);
    }
    return std::make_shared<FileData>(QStringLiteral("/folder"), name, ext, size,
                                      type == FileDataTypeUpDirectory ? QDateTime() : QDateTime::currentDateTimeUtc(),
                                      0644, type, QImage(), FileData::AddedDate{});
}

// ".." and nine files, or the nine files alone (a listing of "/").
FileRows listing(bool withUpRow)
{
    FileRows rows;
    if (withUpRow)
        rows.push_back(makeRow(QStringLiteral(".."), FileDataTypeUpDirectory));
    for (int i = 1; i <= 9; ++i)
        rows.push_back(makeRow(QStringLiteral("f%1.txt").arg(i), FileDataTypeFile, quint64(i)));
    return rows;
}

std::set<qint64> marked(const FileRows& rows)
{
    std::set<qint64> result;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->Marked())
            result.insert(qint64(i));
    return result;
}

// Either end may lie outside the listing; several cases pass -1, -5 or 100 to exercise the
// clamping.
struct Move {
    qint64 from;
    qint64 to;
};

// The moves run in order on the same rows. The expected cursor and flag are those after the last
// move, the expected marks those left by all of them together.
struct MoveCase {
    const char* name;
    bool withUpRow;
    std::set<qint64> initiallyMarked;
    std::vector<Move> moves;
    std::set<qint64> expectedMarks;
    qint64 expectedCursor;
    qint64 expectedFlag;
};

} // namespace

TEST(MarkingByMoving, TogglesThePassedRows)
{
    // A move toggles its starting row and stops short of its target: {3, 6} toggles 3, 4 and 5. If
    // the flag shows that the direction has turned, the starting row is skipped: {6, 4} after that
    // toggles only 5, leaving {3, 4}. Row 0 without an up row is an exception: after {3, 0} has
    // marked 3, 2 and 1, {0, 2} toggles 0 and 1, giving {0, 2, 3}. A target outside the list
    // includes the edge row, and a move that stays on its row gives flag 0.
    const std::vector<MoveCase> cases = {
        {"down inside the list", true, {}, {{3, 6}}, {3, 4, 5}, 6, 1},
        {"a further move down toggles the turning row", true, {}, {{3, 6}, {6, 7}}, {3, 4, 5, 6}, 7, 1},
        {"reversing leaves the turning row", true, {}, {{3, 6}, {6, 4}}, {3, 4}, 4, -1},
        {"reversing upwards then down again", true, {}, {{6, 3}, {3, 5}}, {5, 6}, 5, 1},
        {"down past the end marks through the last row", true, {}, {{5, 100}}, {5, 6, 7, 8, 9}, 9, 1},
        {"repeating past the end keeps the last row", true, {}, {{5, 100}, {9, 10}}, {5, 6, 7, 8, 9}, 9, 0},
        {"past the end on an unmarked last row toggles it", true, {}, {{9, 12}}, {9}, 9, 0},
        {"same row toggles", true, {4}, {{4, 4}}, {}, 4, 0},
        {"to before the start marks up to the first row", true, {}, {{4, -1}}, {1, 2, 3, 4}, 0, -1},
        {"the up row is never toggled", true, {}, {{0, 0}, {2, 0}}, {2, 1}, 0, -1},
        {"before the start on row 0 only marks", false, {0}, {{0, -1}}, {0}, 0, 0},
        {"before the start on unmarked row 0 marks it", false, {}, {{0, -1}}, {0}, 0, 0},
        {"a turning row at the top is toggled again", false, {}, {{3, 0}, {0, 2}}, {0, 2, 3}, 2, 1},
        {"a clamped start", true, {}, {{-5, 2}}, {1}, 2, 1},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        FileRows rows = listing(c.withUpRow);
        for (const qint64 index : c.initiallyMarked)
            rows[size_t(index)]->setMarked(true);
        // Counted after the initial marks are set, because the moves below only adjust this tally.
        // Comparing it with a fresh count at the end shows any drift.
        MarkTally tally = MarkTally::of(rows);
        qint64 flag = 0;
        MarkMove move;
        for (const Move& step : c.moves) {
            move = setMarkToggleItems(rows, step.from, step.to, flag, &tally);
            // The direction has to be handed on to the next step; without it a reversal could not
            // be told from a first move.
            flag = move.flagMovingMark;
        }
        EXPECT_EQ(marked(rows), c.expectedMarks);
        EXPECT_EQ(move.cursor, c.expectedCursor);
        EXPECT_EQ(move.flagMovingMark, c.expectedFlag);
        EXPECT_EQ(tally, MarkTally::of(rows));
    }
}

TEST(MarkingByMoving, ReportsExactlyTheToggledRows)
{
    // Row 4 starts marked, so the move unmarks it: it is listed among the toggled rows but missing
    // from the marks. No tally is passed here, so the call must also work without one.
    FileRows rows = listing(true);
    rows[4]->setMarked(true);
    const MarkMove move = setMarkToggleItems(rows, 2, 6, 0);
    EXPECT_EQ(move.toggled, (std::vector<qint64>{2, 3, 4, 5}));
    EXPECT_EQ(marked(rows), (std::set<qint64>{2, 3, 5}));

    // With no rows there is nothing to clamp to, so the cursor becomes -1.
    FileRows empty;
    const MarkMove none = setMarkToggleItems(empty, 0, 3, -1);
    EXPECT_TRUE(none.toggled.empty());
    EXPECT_EQ(none.cursor, -1);
}

TEST(MarkingByMasks, SubstringOrWildcard)
{
    FileRows rows;
    for (const char* name : {"notes.txt.bak", "photo.jpg", "Photo2.JPG", "readme", "a.TXT", "song.mp3", "caf\xe9.md"})
        rows.push_back(makeRow(platform::fromNative(QByteArray(name)), FileDataTypeFile));
    rows.insert(rows.begin(), makeRow(QStringLiteral(".."), FileDataTypeUpDirectory));
    rows.push_back(makeRow(QStringLiteral("txt-folder"), FileDataTypeFolder));

    struct MaskCase {
        const char* name;
        std::optional<QStringList> masks;
        QStringList expected;
    };
    // Matching ignores case, and a mask without wildcards may match anywhere in the name. "txt"
    // therefore finds "notes.txt.bak", "a.TXT" and the folder, whereas "*.txt" has to cover the
    // whole name and misses "notes.txt.bak". Expected names are in row order.
    const std::vector<MaskCase> cases = {
        {"substring and wildcard", QStringList{"txt", "*.JPG"},
         {"notes.txt.bak", "photo.jpg", "Photo2.JPG", "a.TXT", "txt-folder"}},
        {"question mark", QStringList{"?eadm?"}, {"readme"}},
        // "?" is one byte, also one that is not UTF-8.
        {"a byte that is not UTF-8", QStringList{"caf?.md"}, {platform::fromNative(QByteArray("caf\xe9.md"))}},
        {"a wildcard matches the whole name only", QStringList{"*.txt"}, {"a.TXT"}},
        {"an empty mask matches nothing", QStringList{""}, {}},
        {"an empty mask list", QStringList{}, {}},
        {"no masks", std::nullopt, {}},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything but the up row starts out marked, so a row that no mask matches must lose its
        // mark for the case to pass.
        for (const auto& row : rows)
            row->setMarked(!row->isUpDirectory());
        const MarkTally tally = markByMasks(rows, c.masks);
        QStringList names;
        for (const auto& row : rows)
            if (row->Marked())
                names << row->getFileName();
        EXPECT_EQ(names, c.expected);
        EXPECT_FALSE(rows.front()->Marked());
        EXPECT_EQ(tally, MarkTally::of(rows));
    }
}

TEST(MarkTallyCounts, FoldersFilesAndMarkedBytes)
{
    FileRows rows;
    rows.push_back(makeRow(QStringLiteral(".."), FileDataTypeUpDirectory));
    rows.push_back(makeRow(QStringLiteral("a.txt"), FileDataTypeFile, 1024));
    rows.push_back(makeRow(QStringLiteral("b.txt"), FileDataTypeFile, 10));
    rows.push_back(makeRow(QStringLiteral("c.txt"), FileDataTypeFile, 20));
    rows.push_back(makeRow(QStringLiteral("dir1"), FileDataTypeFolder));
    rows.push_back(makeRow(QStringLiteral("dir2"), FileDataTypeFolder));
    rows.push_back(makeRow(QStringLiteral("Tool.app"), FileDataTypeFolder, 5000));
    rows.back()->setPackage(true);
    rows.push_back(makeRow(QStringLiteral("Disk"), FileDataTypeVolume));
    // One marked row of each kind: a file, a folder, a package and a volume.
    rows[1]->setMarked(true);
    rows[4]->setMarked(true);
    rows[6]->setMarked(true);
    rows[7]->setMarked(true);

    const MarkTally tally = MarkTally::of(rows);
    EXPECT_EQ(tally.files, 3);
    EXPECT_EQ(tally.markedFiles, 1);
    // Packages count as folders and add no bytes; volumes count nowhere.
    EXPECT_EQ(tally.dirs, 3);
    EXPECT_EQ(tally.markedDirs, 2);
    // Only a.txt contributes; the package's 5000 bytes are left out.
    EXPECT_EQ(tally.markedSize, 1024u);
    // One file and two folders make three; the marked volume is the fourth, though neither of the
    // separate counts includes it.
    EXPECT_EQ(tally.markedCount(), 4);
    EXPECT_TRUE(tally.markedHasFolder());
}

TEST(SelectedItems, MarkedRowsElseTheCursorRow)
{
    FileRows rows = listing(true);
    // Without marks, the up row, a missing cursor and an index just past the ten rows all select
    // nothing.
    EXPECT_TRUE(selectedItemIndexes(rows, 0).empty());
    EXPECT_TRUE(selectedItemIndexes(rows, -1).empty());
    EXPECT_TRUE(selectedItemIndexes(rows, 10).empty());
    EXPECT_EQ(selectedItemIndexes(rows, 3), (std::vector<qint64>{3}));
    // Marked in the order 7, 2 but returned as 2, 7. Once marks exist, the cursor row 3 is no
    // longer included.
    rows[7]->setMarked(true);
    rows[2]->setMarked(true);
    EXPECT_EQ(selectedItemIndexes(rows, 3), (std::vector<qint64>{2, 7}));
    EXPECT_EQ(selectedItemIndexes(rows, 0), (std::vector<qint64>{2, 7}));
}
