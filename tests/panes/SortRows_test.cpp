// The orders of the file list's rows and the sort tags.
#include "panes/FileListSort.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace filelist;

namespace {

const QDateTime kNow = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

struct RowSpec {
    const char* name;
    const char* ext; // nullptr: none
    qint64 type;
    quint64 size;
    qint64 ageSeconds; // Date = now - age
    bool package = false;
    qint64 addedAgo = 86400; // DateAdded = now - addedAgo
};

std::shared_ptr<FileData> makeRow(const RowSpec& spec)
{
    const QDateTime date = spec.type == FileDataTypeUpDirectory ? QDateTime() : kNow.addSecs(-spec.ageSeconds);
    FileData::AddedDate added{kNow.addSecs(-spec.addedAgo)};
    auto row = std::make_shared<FileData>(QStringLiteral("/folder"), QString::fromUtf8(spec.name),
                                          spec.ext ? QString::fromUtf8(spec.ext) : QString(), spec.size, date,
                                          0644, spec.type, QImage(), added);
    row->setPackage(spec.package);
    return row;
}

FileRows makeRows(const std::vector<RowSpec>& specs)
{
    FileRows rows;
    for (const RowSpec& spec : specs)
        rows.push_back(makeRow(spec));
    return rows;
}

QStringList fileNames(const FileRows& rows)
{
    QStringList names;
    for (const auto& row : rows)
        names << (row->isUpDirectory() ? QStringLiteral("..") : row->getFileName());
    return names;
}

// A listing with every kind of row and the ties that matter: equal sizes,
// equal dates, names that differ only in case or in a number.
std::vector<RowSpec> mixedListing()
{
    return {
        {"zeta", "txt", FileDataTypeFile, 300, 50},
        {"file10", "txt", FileDataTypeFile, 100, 40},
        {"Beta", nullptr, FileDataTypeFolder, 0, 10},
        {"file9", "txt", FileDataTypeFile, 100, 40},
        {"Makefile", nullptr, FileDataTypeFile, 20, 5},
        {"a", "c", FileDataTypeFile, 20, 70},
        {"..", nullptr, FileDataTypeUpDirectory, 0, 0},
        {"Tool", "app", FileDataTypeFolder, FileData::kSizeCalculating, 30, true},
        {"alpha", nullptr, FileDataTypeFolder, 0, 20},
        {"photo", "JPG", FileDataTypeFile, 5000, 1},
        {"notes", "md", FileDataTypeFile, 0, 100},
    };
}

} // namespace

TEST(SortTags, TagsNameColumnAndDirection)
{
    for (int column = NameColumn; column <= KindColumn; ++column) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(column * 2 + ascending);
            const int tag = sortTag(column, ascending);
            EXPECT_EQ(tag, 2 * (column - 1) + (ascending ? 0 : 1));
            int back = -1;
            bool backAscending = !ascending;
            ASSERT_TRUE(columnOfSortTag(tag, back, backAscending));
            EXPECT_EQ(back, column);
            EXPECT_EQ(backAscending, ascending);
        }
    }
    EXPECT_EQ(sortTag(IconColumn, true), -1);
    int column = 0;
    bool ascending = false;
    EXPECT_FALSE(columnOfSortTag(10, column, ascending));
    EXPECT_FALSE(columnOfSortTag(-1, column, ascending));
    EXPECT_EQ(columnIndex(QStringLiteral("Kind")), KindColumn);
    EXPECT_EQ(columnIndex(QStringLiteral("kind")), -1);
    EXPECT_EQ(comparatorSelector(QStringLiteral("Size"), false), QStringLiteral("comparisonBySize2:"));
    EXPECT_EQ(comparatorSelector(QStringLiteral("Ext"), true), QStringLiteral("comparisonByExt:"));
}

// The sort reads its keys once, but must give exactly the order of the
// records' own comparators, in every column and direction, with and without
// the just-added switch.
TEST(SortRows, MatchesTheRecordComparators)
{
    std::vector<RowSpec> specs = mixedListing();
    specs.push_back({"fresh", "txt", FileDataTypeFile, 1, 60, false, 600}); // added 10 minutes ago
    specs.push_back({"future", "txt", FileDataTypeFile, 1, 60, false, -60});
    specs.push_back({"hourOld", "txt", FileDataTypeFile, 1, 60, false, 3600});
    for (const bool justAdded : {false, true}) {
        const SortContext context{justAdded, kNow};
        for (int column = NameColumn; column <= KindColumn; ++column) {
            for (const bool ascending : {true, false}) {
                const QString selector = comparatorSelector(columnIdentifiers().at(column), ascending);
                SCOPED_TRACE(selector.toStdString() + (justAdded ? " just-added" : ""));
                FileRows rows = makeRows(specs);
                FileRows expected = rows;
                const FileData::Comparator comparator = FileData::comparatorNamed(selector);
                ASSERT_NE(comparator, nullptr);
                std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
                    return ((*a).*comparator)(*b, context) < 0;
                });
                sortRows(rows, column, ascending, context);
                EXPECT_EQ(fileNames(rows), fileNames(expected));
            }
        }
    }
}

struct OrderCase {
    int column;
    bool ascending;
    QStringList expected;
};

TEST(SortRows, UpRowFirstThenFoldersThenFiles)
{
    const QString up = QStringLiteral("..");
    const std::vector<OrderCase> cases = {
        {NameColumn, true,
         {up, "alpha", "Beta", "a.c", "file9.txt", "file10.txt", "Makefile", "notes.md", "photo.JPG", "Tool.app",
          "zeta.txt"}},
        {NameColumn, false,
         {up, "Beta", "alpha", "zeta.txt", "Tool.app", "photo.JPG", "notes.md", "Makefile", "file10.txt",
          "file9.txt", "a.c"}},
        // No extension first; folders have none and keep their names ascending.
        {ExtColumn, true,
         {up, "alpha", "Beta", "Makefile", "Tool.app", "a.c", "photo.JPG", "notes.md", "file9.txt", "file10.txt",
          "zeta.txt"}},
        {ExtColumn, false,
         {up, "alpha", "Beta", "file9.txt", "file10.txt", "zeta.txt", "notes.md", "photo.JPG", "a.c", "Tool.app",
          "Makefile"}},
        // A package being measured sorts as the largest; equal sizes by name.
        {SizeColumn, false,
         {up, "alpha", "Beta", "Tool.app", "photo.JPG", "zeta.txt", "file9.txt", "file10.txt", "a.c", "Makefile",
          "notes.md"}},
        {DateColumn, true,
         {up, "alpha", "Beta", "notes.md", "a.c", "zeta.txt", "file9.txt", "file10.txt", "Tool.app", "Makefile",
          "photo.JPG"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(comparatorSelector(columnIdentifiers().at(c.column), c.ascending).toStdString());
        FileRows rows = makeRows(mixedListing());
        sortRows(rows, c.column, c.ascending, SortContext{false, kNow});
        EXPECT_EQ(fileNames(rows), c.expected);
    }
}

TEST(SortRows, JustAddedFirstInBothDirections)
{
    const std::vector<RowSpec> specs = {
        {"b", "txt", FileDataTypeFile, 1, 100, false, 600},
        {"a", "txt", FileDataTypeFile, 1, 100},
        {"c", "txt", FileDataTypeFile, 1, 100},
    };
    for (const bool ascending : {true, false}) {
        FileRows rows = makeRows(specs);
        sortRows(rows, NameColumn, ascending, SortContext{true, kNow});
        EXPECT_EQ(rows.front()->Name(), QStringLiteral("b"));
        sortRows(rows, NameColumn, ascending, SortContext{false, kNow});
        EXPECT_EQ(rows.front()->Name(), ascending ? QStringLiteral("a") : QStringLiteral("c"));
    }
}

TEST(SortRows, IconColumnLeavesTheOrder)
{
    FileRows rows = makeRows(mixedListing());
    const QStringList before = fileNames(rows);
    sortRows(rows, IconColumn, true, SortContext{false, kNow});
    EXPECT_EQ(fileNames(rows), before);
}
