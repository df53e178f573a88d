// The orders of the file list's rows and the sort tags.
#include "panes/FileListSort.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <random>
#include <string>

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

// The rows in the order of the record's own comparator for the column and
// direction, ties in their old order.
FileRows sortedByComparator(FileRows rows, int column, bool ascending, const SortContext& context)
{
    const FileData::Comparator comparator =
        FileData::comparatorNamed(comparatorSelector(columnIdentifiers().at(column), ascending));
    EXPECT_NE(comparator, nullptr);
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        return ((*a).*comparator)(*b, context) < 0;
    });
    return rows;
}

// sortRows puts the same records in the same places as the comparators, in
// every column and direction, with and without the just-added switch.
void expectTheComparatorsOrder(const std::vector<RowSpec>& specs)
{
    for (const bool justAdded : {false, true}) {
        const SortContext context{justAdded, kNow};
        for (int column = NameColumn; column <= KindColumn; ++column) {
            for (const bool ascending : {true, false}) {
                const QString selector = comparatorSelector(columnIdentifiers().at(column), ascending);
                SCOPED_TRACE(selector.toStdString() + (justAdded ? " just-added" : ""));
                FileRows rows = makeRows(specs);
                const FileRows expected = sortedByComparator(rows, column, ascending, context);
                sortRows(rows, column, ascending, context);
                // The same records in the same places, ties in their old order.
                ASSERT_EQ(rows, expected);
            }
        }
    }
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
    expectTheComparatorsOrder(specs);
}

// The same on a larger listing of random rows, where names, extensions,
// kinds, sizes and dates tie often and differ in case, digits and zeros.
TEST(SortRows, MatchesTheRecordComparatorsOnManyRows)
{
    std::mt19937 random(11);
    const char* const stems[] = {"file", "File", "FILE", "a", "photo", "IMG_", "Ärger", "zz"};
    const char* const exts[] = {nullptr, "txt", "TXT", "jpg", "JPG", "c", "C", "tar.gz", "md", "10", "9"};
    std::vector<std::string> names;
    std::vector<RowSpec> specs;
    names.reserve(600);
    for (int i = 0; i < 600; ++i) {
        std::string name = stems[random() % 8];
        for (int digits = int(random() % 3); digits > 0; --digits)
            name += std::to_string(random() % 3 == 0 ? 0 : random() % 120) + (random() % 2 ? "-" : "");
        names.push_back(name);
        const qint64 type = random() % 6 == 0 ? FileDataTypeFolder : FileDataTypeFile;
        specs.push_back({nullptr, type == FileDataTypeFolder ? nullptr : exts[random() % 11], type,
                         quint64(random() % 4), qint64(random() % 5), random() % 10 == 0,
                         qint64(random() % 3) * 2000});
    }
    for (size_t i = 0; i < specs.size(); ++i)
        specs[i].name = names[i].c_str();
    specs.push_back({"..", nullptr, FileDataTypeUpDirectory, 0, 0});
    expectTheComparatorsOrder(specs);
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
