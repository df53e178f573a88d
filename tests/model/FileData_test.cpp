/*
 * Exercises the FileData record end to end: sort order, display texts, paths, dates, permissions,
 * thumbnails, copying and concurrent access. The ordering tests mostly build rows through make and
 * listing, pick a comparator by its selector string, and compare the sorted names with a
 * written-out order. Time-dependent checks pass a fixed "now" instead of reading the clock, so
 * their results do not drift. Tests that need real files create them in a temporary tree, while
 * the rest use paths that need not exist. The default locale is process-wide state, so the tests
 * whose texts depend on it set it themselves.
 */
#include "model/FileData.h"

#include "platform/FileStatus.h"
#include "support/TempTree.h"

#include <QBuffer>
#include <QLocale>
#include <QMimeDatabase>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sys/stat.h>
#include <thread>

// Lets failed assertions show readable text. It sits outside the anonymous namespace because
// googletest finds PrintTo by argument-dependent lookup, which searches the namespace of QString.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Record = std::shared_ptr<FileData>;

// The fixed present moment for the tests. Both constants are in UTC, so the offsets between them
// do not depend on the machine's time zone.
const QDateTime kNow = QDateTime(QDate(2025, 7, 15), QTime(12, 0), Qt::UTC);
// Thirty days before kNow, far outside the one-hour window for recently added items, so rows built
// with the default added date do not count as recent.
const QDateTime kBase = kNow.addDays(-30);

// Compact description of one row. It is filled positionally in the tables below, so reordering the
// fields would silently change what those tables mean.
struct RowFacts {
    QString name;
    QString ext;
    // 0 is the ".." row, 1 a volume, 2 a folder and 3 a file. A package is a type 2 row with the
    // package flag set.
    qint64 type;
    quint64 size;
    qint64 dateOffset; // seconds after kBase; -1 for no date
    bool package = false;
    bool symLink = false;
};

// Builds a record in the directory "/listed". The added date is passed explicitly, so it comes
// from the test rather than from a file on disk.
Record make(const RowFacts& s, const QDateTime& added = kBase)
{
    // A negative offset gives an invalid QDateTime, which is how the ".." row ends up without a
    // date. An offset of 5 gives kBase plus five seconds.
    const QDateTime date = s.dateOffset < 0 ? QDateTime() : kBase.addSecs(s.dateOffset);
    const quint64 mode = s.type == FileDataTypeFile ? (S_IFREG | 0644) : (S_IFDIR | 0755);
    auto record = std::make_shared<FileData>(QStringLiteral("/listed"), s.name, s.ext, s.size, date,
                                             s.type == 0 ? 0 : mode, s.type, QImage(),
                                             FileData::AddedDate{added});
    record->setPackage(s.package);
    record->setSymLink(s.symLink);
    return record;
}

// Returns eleven rows in a deliberately unsorted order. Names in recentNames get an added date 600
// seconds before kNow and the others keep kBase. file9 and file10 share size, date and extension,
// so only their names can separate them.
QList<Record> listing(const QStringList& recentNames = {})
{
    const QList<RowFacts> rows = {
        {"file10", "txt", 3, 20, 2},
        {"Docs", {}, 2, 0, 5},
        {"a", "c", 3, 10, 3},
        {"..", {}, 0, 0, -1},
        {"Makefile", {}, 3, 30, 1},
        {"App", "app", 2, 500, 9, true},
        {"src", {}, 2, 0, 7},
        {"B", "h", 3, 5, 4},
        {"Disk", {}, 1, 0, 8},
        {"linkdir", {}, 2, 0, 6, false, true},
        {"file9", "txt", 3, 20, 2},
    };
    QList<Record> records;
    for (const RowFacts& s : rows)
        records.append(make(s, recentNames.contains(s.name) ? kNow.addSecs(-600) : kBase));
    return records;
}

// Takes the list by value, so sorting leaves the caller's rows in their original order and the
// same list can be reused for another selector.
QStringList sortedNames(QList<Record> records, const QString& selector, const SortContext& context)
{
    const FileData::Comparator compare = FileData::comparatorNamed(selector);
    // A fatal assertion cannot be used in a function that returns a value, so an unknown selector
    // is recorded as a failure and an empty list comes back instead of a call through a null
    // member pointer.
    EXPECT_NE(compare, nullptr) << selector.toStdString();
    if (!compare)
        return {};
    // The sort is stable, so records that compare equal stay in input order. This makes undecided
    // ties visible in the result.
    std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
        return ((*a).*compare)(*b, context) < 0;
    });
    QStringList names;
    for (const Record& r : records)
        names.append(r->Name());
    return names;
}

// Every expected list has the same groups: "..", volumes, folders, then files together with
// packages. Descending selectors reverse the order inside the folder and file groups but not the
// groups themselves. For size, date and extension, ties fall back to ascending names even when
// descending, so file9 stays before file10 in comparisonBySize2, whereas comparisonByName2 swaps
// them.
TEST(FileDataOrder, EveryComparatorAndDirection)
{
    const SortContext off{false, kNow};
    const SortContext on{true, kNow};
    // Digits compare as numbers, so file9 comes before file10. In comparisonBySize the file group
    // runs 5, 10, 20, 20, 30, 500, which puts App last although it is a folder on disk.
    const struct { const char* selector; SortContext context; QStringList recent; QStringList expected; } cases[] = {
        {"comparisonByName:", off, {},
         {"..", "Disk", "Docs", "linkdir", "src", "a", "App", "B", "file9", "file10", "Makefile"}},
        {"comparisonByName2:", off, {},
         {"..", "Disk", "src", "linkdir", "Docs", "Makefile", "file10", "file9", "B", "App", "a"}},
        {"comparisonByExt:", off, {},
         {"..", "Disk", "Docs", "linkdir", "src", "Makefile", "App", "a", "B", "file9", "file10"}},
        {"comparisonByExt2:", off, {},
         {"..", "Disk", "Docs", "linkdir", "src", "file9", "file10", "B", "a", "App", "Makefile"}},
        {"comparisonBySize:", off, {},
         {"..", "Disk", "Docs", "linkdir", "src", "B", "a", "file9", "file10", "Makefile", "App"}},
        {"comparisonBySize2:", off, {},
         {"..", "Disk", "Docs", "linkdir", "src", "App", "Makefile", "file9", "file10", "a", "B"}},
        {"comparisonByDate:", off, {},
         {"..", "Disk", "Docs", "linkdir", "src", "Makefile", "file9", "file10", "a", "B", "App"}},
        {"comparisonByDate2:", off, {},
         {"..", "Disk", "src", "linkdir", "Docs", "App", "B", "a", "file9", "file10", "Makefile"}},
        // Recently added items lead their group in both directions, only with the switch on.
        {"comparisonByName:", on, {"file10", "src"},
         {"..", "Disk", "src", "Docs", "linkdir", "file10", "a", "App", "B", "file9", "Makefile"}},
        {"comparisonByName2:", on, {"file10", "src"},
         {"..", "Disk", "src", "linkdir", "Docs", "file10", "Makefile", "file9", "B", "App", "a"}},
        {"comparisonBySize2:", on, {"B"},
         {"..", "Disk", "Docs", "linkdir", "src", "B", "App", "Makefile", "file9", "file10", "a"}},
        {"comparisonByName:", off, {"file10", "src"},
         {"..", "Disk", "Docs", "linkdir", "src", "a", "App", "B", "file9", "file10", "Makefile"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.selector) + (c.context.justAddedFirst ? " just-added-first" : ""));
        QList<Record> records = listing(c.recent);
        // The order must not depend on the order the rows came in.
        EXPECT_EQ(sortedNames(records, c.selector, c.context), c.expected);
        // file9 and file10 tie on size, date and extension. If a comparator left that tie
        // undecided, the stable sort would keep input order and this reversed pass would swap the
        // two.
        std::reverse(records.begin(), records.end());
        EXPECT_EQ(sortedNames(records, c.selector, c.context), c.expected);
    }
    // An unknown selector must yield a null comparator, which callers have to check before using
    // it.
    EXPECT_EQ(FileData::comparatorNamed(QStringLiteral("comparisonByColour:")), nullptr);
}

// Checks the algebra that std::sort and std::stable_sort rely on, for twelve selectors over all 11
// x 11 x 11 triples. A comparator that breaks these rules makes sorting undefined, even if simple
// examples look right.
TEST(FileDataOrder, EveryComparatorIsAStrictWeakOrder)
{
    const char* selectors[] = {
        "comparisonByName:", "comparisonByExt:", "comparisonBySize:", "comparisonByDate:",
        "comparisonByKind:", "comparisonByName2:", "comparisonByExt2:", "comparisonBySize2:",
        "comparisonByDate2:", "comparisonByKind2:", "comparisonByFileName:", "comparisonByFileLocation:",
    };
    // One recent file and one recent folder, with the switch on, bring the just-added rule into
    // the checks as well.
    const QList<Record> records = listing({"a", "Docs"});
    const SortContext context{true, kNow};
    for (const char* selector : selectors) {
        SCOPED_TRACE(selector);
        const FileData::Comparator compare = FileData::comparatorNamed(QString::fromLatin1(selector));
        ASSERT_NE(compare, nullptr);
        auto cmp = [&](const Record& a, const Record& b) { return ((*a).*compare)(*b, context); };
        for (const Record& a : records) {
            EXPECT_EQ(cmp(a, a), 0);
            for (const Record& b : records) {
                // Swapping the operands must negate the exact value, not merely flip its sign, so
                // a comparator returning 2 one way and -1 the other would fail.
                ASSERT_EQ(cmp(a, b), -cmp(b, a)) << a->Name().toStdString() << " " << b->Name().toStdString();
                for (const Record& c : records) {
                    if (cmp(a, b) < 0 && cmp(b, c) < 0) {
                        ASSERT_LT(cmp(a, c), 0);
                    }
                    // Equivalence has to be transitive too. Without it, "equal" items could not be
                    // grouped consistently and the result would depend on input order.
                    if (cmp(a, b) == 0 && cmp(b, c) == 0) {
                        ASSERT_EQ(cmp(a, c), 0);
                    }
                }
            }
        }
    }
}

// Descending by kind reverses the kinds but not the names within one kind: x.png stays before
// z.png in both directions, and the folder stays first.
TEST(FileDataOrder, KindOrderKeepsNameTiesAscending)
{
    const QMimeDatabase db;
    const QString png = db.mimeTypeForName(QStringLiteral("image/png")).comment();
    const QString text = db.mimeTypeForName(QStringLiteral("text/plain")).comment();
    // Kind texts come from the MIME database and may vary with the system or language, so the test
    // asks which one sorts first. The two must differ, or neither expected list would apply.
    ASSERT_NE(png.compare(text, Qt::CaseInsensitive), 0);
    const bool pngFirst = png.compare(text, Qt::CaseInsensitive) < 0;
    QList<Record> records = {
        make({"z", "png", 3, 1, 1}), make({"y", "txt", 3, 1, 1}), make({"x", "png", 3, 1, 1}),
        make({"folder", {}, 2, 0, 1}),
    };
    const SortContext context{false, kNow};
    EXPECT_EQ(sortedNames(records, "comparisonByKind:", context),
              pngFirst ? QStringList({"folder", "x", "z", "y"}) : QStringList({"folder", "y", "x", "z"}));
    EXPECT_EQ(sortedNames(records, "comparisonByKind2:", context),
              pngFirst ? QStringList({"folder", "y", "x", "z"}) : QStringList({"folder", "x", "z", "y"}));
}

// A search hit has a null directory and carries its whole path in the name. By location, folders
// lead, then parent paths in numeric-aware order (/a, /a9, /a10, /b), then names.
TEST(FileDataOrder, SearchResultsByFileNameAndLocation)
{
    auto hit = [](const char* path, qint64 type) {
        return std::make_shared<FileData>(QString(), QString::fromUtf8(path), QString(), 1, kBase, 0644,
                                          type, QImage(), FileData::AddedDate{kBase});
    };
    const QList<Record> hits = {hit("/b/x.txt", 3), hit("/a/y.txt", 3), hit("/a/x.txt", 3),
                                hit("/a10/a.txt", 3), hit("/a9/a.txt", 3), hit("/c/dir", 2)};
    const SortContext context{false, kNow};
    EXPECT_EQ(sortedNames(hits, "comparisonByFileLocation:", context),
              QStringList({"/c/dir", "/a/x.txt", "/a/y.txt", "/a9/a.txt", "/a10/a.txt", "/b/x.txt"}));
    // Only the last path component counts here, so /a10/a.txt and /a9/a.txt tie and keep their
    // input order, as do /b/x.txt and /a/x.txt.
    EXPECT_EQ(sortedNames(hits, "comparisonByFileName:", context),
              QStringList({"/c/dir", "/a10/a.txt", "/a9/a.txt", "/b/x.txt", "/a/x.txt", "/a/y.txt"}));
    // Confirms that the tie is a real zero from the comparator, not an accident of the sort.
    EXPECT_EQ(hits[0]->comparisonByFileName(*hits[2], context), 0);
}

TEST(FileData, SizeTexts)
{
    // The thousands separator in "1,023B" comes from the default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto calculating = make({"big", {}, 2, FileData::kSizeCalculating, 1});
    // A folder shows a tag while its size is 0 and a number once the size is known, so Docs with
    // 2048 bytes reads "2KB". Below 1024 the text stays in bytes, and 1536 bytes, which is 1.5 KB,
    // rounds up to "2KB".
    const struct { Record record; const char* text; } cases[] = {
        {make({"Docs", {}, 2, 0, 1}), "<DIR>"},
        {make({"..", {}, 0, 0, -1}), "<DIR>"},
        {make({"Disk", {}, 1, 0, 1}), "<VOL>"},
        {make({"App", "app", 2, 0, 1, true}), "<PKG>"},
        {make({"Docs", {}, 2, 2048, 1}), "2KB"},
        {calculating, "Calculating..."},
        {make({"empty", "txt", 3, 0, 1}), "0B"},
        {make({"some", "txt", 3, 1536, 1}), "2KB"},
        {make({"more", "txt", 3, 1023, 1}), "1,023B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record->Name().toStdString());
        EXPECT_EQ(c.record->getSize(), QString::fromUtf8(c.text));
    }
}

TEST(FileData, NamesAndPaths)
{
    auto archive = make({"archive", "tar", 3, 1, 1});
    EXPECT_EQ(archive->getFileName(), QStringLiteral("archive.tar"));
    EXPECT_EQ(archive->getFullPath(), QStringLiteral("/listed/archive.tar"));
    EXPECT_EQ(archive->imageTitle(), QStringLiteral("archive"));
    EXPECT_EQ(archive->imageSubtitle(), QStringLiteral(".tar"));

    // The ".." row stands for the directory itself: it has no file name, and its full path is the
    // directory without a trailing "/..".
    auto up = make({"..", {}, 0, 0, -1});
    EXPECT_EQ(up->getFileName(), QString());
    EXPECT_EQ(up->getFullPath(), QStringLiteral("/listed"));
    EXPECT_EQ(up->imageTitle(), QStringLiteral(".."));
    // QString equality treats null and empty as the same, so isNull is checked separately where
    // the difference matters.
    EXPECT_TRUE(up->imageSubtitle().isNull());
    EXPECT_FALSE(up->Date().isValid());
    EXPECT_EQ(up->getTime(), QString());

    // An empty extension is stored as none.
    FileData noExt(QStringLiteral("/"), QStringLiteral("etc"), QStringLiteral(""), 0, kBase, S_IFDIR | 0755,
                   2, QImage(), FileData::AddedDate{});
    EXPECT_TRUE(noExt.Ext().isNull());
    EXPECT_EQ(noExt.getFileName(), QStringLiteral("etc"));
    // A root directory already ends in a slash, and joining must not produce "//etc".
    EXPECT_EQ(noExt.getFullPath(), QStringLiteral("/etc"));
    EXPECT_TRUE(noExt.imageSubtitle().isNull());

    FileData hit(QString(), QStringLiteral("/a/b.txt"), QString(), 1, kBase, 0644, 3);
    EXPECT_EQ(hit.getFileName(), QStringLiteral("/a/b.txt"));
    // With a null directory no path is assembled, so code handling search hits must take the path
    // from the name.
    EXPECT_TRUE(hit.getFullPath().isNull());
    EXPECT_EQ(hit.Kind(), QString());
}

TEST(FileData, DatesAreWholeSecondsAndTimeTextIsLocal)
{
    // The 750 milliseconds show that the fraction is cut off: rounding to the nearest second would
    // give 09:05:04. No time spec is given, so this is local time, which getTime must print
    // unchanged.
    const QDateTime local(QDate(2025, 7, 15), QTime(9, 5, 3, 750));
    FileData record(QStringLiteral("/x"), QStringLiteral("a"), QString(), 1, local, 0644, 3, QImage(),
                    FileData::AddedDate{});
    EXPECT_EQ(record.Date().toMSecsSinceEpoch() % 1000, 0);
    EXPECT_EQ(record.Date().toSecsSinceEpoch(), local.toSecsSinceEpoch());
    EXPECT_EQ(record.DateAdded(), record.Date()); // no birth time known
    EXPECT_EQ(record.getTime(), QStringLiteral("2025-07-15, 09:05:03"));
}

// Mode 0754 gives each class different rights. In the table, who is 2 for owner, 1 for group and 0
// for others; method is 0 for read, 1 for write and 2 for execute. Group has 5, which is read and
// execute, so {1, 1} is false. Values outside 0 to 2 yield false.
TEST(FileData, Permissions)
{
    FileData record(QStringLiteral("/x"), QStringLiteral("a"), QString(), 1, kBase, S_IFREG | 0754, 3,
                    QImage(), FileData::AddedDate{});
    const struct { int who, method; bool allowed; } cases[] = {
        {2, 0, true}, {2, 1, true}, {2, 2, true}, {1, 0, true}, {1, 1, false}, {1, 2, true},
        {0, 0, true}, {0, 1, false}, {0, 2, false}, {2, 3, false}, {2, -1, false}, {3, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "who " << c.who << " method " << c.method);
        EXPECT_EQ(record.getPermission(c.who, c.method), c.allowed);
    }
}

TEST(FileData, RecentlyAddedAndTheDateColumn)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // An item is recent when its age is more than 0 and less than 3600 seconds. Both ends are
    // excluded, and an added date in the future, shown as -60, does not count.
    const struct { qint64 addedSecondsAgo; bool recent; } cases[] = {
        {600, true}, {1, true}, {3599, true}, {3600, false}, {0, false}, {-60, false}, {86400, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.addedSecondsAgo);
        auto record = make({"f", "txt", 3, 1, 0}, kNow.addSecs(-c.addedSecondsAgo));
        EXPECT_EQ(record->isAddedRecetly(kNow), c.recent);
    }
    FileData recent(QStringLiteral("/x"), QStringLiteral("f"), QString(), 1, kNow.addSecs(-600), 0644, 3,
                    QImage(), FileData::AddedDate{kNow.addSecs(-600)});
    // The flag adds stars only around recently added items. The age text itself is the same
    // without it: 600 seconds reads as 10 minutes.
    EXPECT_EQ(recent.getDateSmart(true, kNow), QStringLiteral("★10min. ago★"));
    EXPECT_EQ(recent.getDateSmart(false, kNow), QStringLiteral("10min. ago"));
    auto old = make({"f", "txt", 3, 1, 0});
    EXPECT_EQ(old->getDateSmart(true, kNow), old->getDateSmart(false, kNow));
    // A record without a date gives empty text, whatever the flag.
    EXPECT_EQ(make({"..", {}, 0, 0, -1})->getDateSmart(true, kNow), QString());
}

TEST(FileData, BirthTimeBecomesDateAdded)
{
    TempTree tree;
    const QString path = tree.file("born.txt", "x");
    // Moves the modification time away from the creation moment, so that a birth time, where
    // available, can be told apart from Date.
    TempTree::setTime(path, kBase);
    const std::optional<platform::FileStatus> status = platform::fileStatus(path);
    ASSERT_TRUE(status);
    // No AddedDate argument is given here, so the record has to look up the birth time through its
    // path.
    FileData record(tree.path(), QStringLiteral("born"), QStringLiteral("txt"), 1, kBase, status->mode, 3);
    // Not every file system reports a birth time. Without one the record falls back to Date, so
    // the expectation does the same.
    const qint64 expected = status->birthSeconds ? *status->birthSeconds : kBase.toSecsSinceEpoch();
    EXPECT_EQ(record.DateAdded().toSecsSinceEpoch(), expected);
    // A path that cannot be reached keeps Date.
    FileData gone(tree.path(), QStringLiteral("gone"), QString(), 1, kBase, 0644, 3);
    EXPECT_EQ(gone.DateAdded(), gone.Date());
}

// The type outranks the name: a folder called pictures.png, the ".." row and a package all get the
// directory text. Files go by extension, and an unknown one gives an empty kind.
TEST(FileData, KindFromTheNameAndType)
{
    const QMimeDatabase db;
    const QString folder = db.mimeTypeForName(QStringLiteral("inode/directory")).comment();
    EXPECT_EQ(make({"pictures", "png", 2, 0, 1})->Kind(), folder); // a folder whose name looks like a file
    EXPECT_EQ(make({"..", {}, 0, 0, -1})->getKind(), folder);
    EXPECT_EQ(make({"App", "app", 2, 0, 1, true})->Kind(), folder);
    EXPECT_EQ(make({"photo", "png", 3, 1, 1})->Kind(), db.mimeTypeForName(QStringLiteral("image/png")).comment());
    EXPECT_EQ(make({"blob", "qqqzzz", 3, 1, 1})->Kind(), QString());
}

TEST(FileData, ThumbnailItem)
{
    TempTree tree;
    const QString path = tree.file("pic.png");
    ASSERT_TRUE(TempTree::setTime(path, QDateTime::fromSecsSinceEpoch(1700000000)));
    FileData pic(tree.path(), QStringLiteral("pic"), QStringLiteral("png"), 0, kBase, S_IFREG | 0644, 3,
                 QImage(), FileData::AddedDate{});
    // The identifier joins the path and the file's modification time on disk in seconds, not the
    // record's Date, which is kBase here. A changed file therefore gets a new identifier.
    EXPECT_EQ(pic.imageUID(), path + QStringLiteral("-1700000000"));
    // Without a thumbnail the view is handed a path. Once setImage supplies a picture, that
    // picture is handed over instead.
    EXPECT_EQ(pic.imageRepresentationType(), FileData::RepresentationType::Path);
    EXPECT_EQ(std::get<QString>(pic.imageRepresentation()), path);
    QImage thumb(8, 8, QImage::Format_ARGB32);
    thumb.fill(Qt::green);
    pic.setImage(thumb);
    pic.invalidateCache();
    EXPECT_EQ(pic.imageVersion(), 1u);
    EXPECT_EQ(pic.imageRepresentationType(), FileData::RepresentationType::Image);
    EXPECT_EQ(std::get<QImage>(pic.imageRepresentation()), thumb);

    FileData gone(tree.path(), QStringLiteral("gone"), QString(), 0, kBase, 0644, 3, QImage(),
                  FileData::AddedDate{});
    // There is no modification time for a missing file, so the identifier is the bare path.
    EXPECT_EQ(gone.imageUID(), tree.path("gone"));

    auto up = make({"..", {}, 0, 0, -1});
    EXPECT_EQ(up->imageUID(), QStringLiteral("_upDirImage*?"));
    EXPECT_EQ(up->imageRepresentationType(), FileData::RepresentationType::Image);
    EXPECT_EQ(std::get<QImage>(up->imageRepresentation()).size(), QSize(360, 360));
}

TEST(FileData, UpFolderImagePlacesTheArrowFromTheBottom)
{
    const QImage image = FileData::upFolderImage();
    ASSERT_EQ(image.size(), QSize(360, 360));
    QImage arrow(QStringLiteral(":/images/up_arrow.png"));
    ASSERT_FALSE(arrow.isNull());
    arrow = arrow.scaled(180, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Its top-left corner, in y-down terms, is at (90, 360 - 77.4 - 180).
    auto distance = [](QRgb a, QRgb b) {
        // Sums the differences over three channels, giving 0 for equal colours and 765 for black
        // against white. The limit of 40 leaves room for blending, since the arrow lands on the
        // fractional row 102.6.
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    const QPoint inShaft(90, 150); // arrow coordinates: the shaft's middle, near its foot
    // Placed 77.4 from the top instead, the shaft would end above this row.
    EXPECT_LT(distance(image.pixel(90 + inShaft.x(), 103 + inShaft.y()), arrow.pixel(inShaft)), 40);
    // The arrow's tip is 28/360 down its picture: above it the folder shows.
    EXPECT_GT(distance(image.pixel(180, 103), arrow.pixel(90, 60)), 40);
}

TEST(FileData, SafeImageSizeMeasuresUntilItKnows)
{
    TempTree tree;
    FileData pic(tree.path(), QStringLiteral("later"), QStringLiteral("png"), 0, kBase, S_IFREG | 0644, 3,
                 QImage(), FileData::AddedDate{});
    // The file does not exist yet. The zero size must not be remembered, or the later call would
    // never see the real 40 x 30.
    EXPECT_EQ(pic.getSafeImageSize(), QSizeF(0, 0));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(tree.path("later.png")));
    EXPECT_EQ(pic.getSafeImageSize(), QSizeF(40, 30));
    EXPECT_EQ(pic.imageSize(), QSizeF(40, 30));
    // Removing the file proves that the next answer comes from the record and not from disk.
    QFile::remove(tree.path("later.png"));
    EXPECT_EQ(pic.getSafeImageSize(), QSizeF(40, 30)); // remembered
}

// Gives the source distinctive values, such as a red 4 x 4 icon against a blue 6 x 6 image, so
// that a dropped or swapped field shows up in the copy.
TEST(FileData, CopyKeepsFieldsButNotVersionOrImageTemp)
{
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // The added date is five seconds after Date, so a copy that derived it from Date again would
    // be noticed.
    FileData source(QStringLiteral("/x"), QStringLiteral("a"), QStringLiteral("png"), 77, kBase,
                    S_IFREG | 0600, 3, icon, FileData::AddedDate{kBase.addSecs(5)});
    source.setImage(image);
    source.setImageTemp(image);
    source.setMarked(true);
    source.setHidden(true);
    source.setSymLink(true);
    source.setLoadedIcon(true);
    source.setColumn(4);
    source.setImageSize(QSizeF(6, 6));
    source.invalidateCache();
    source.invalidateCache();
    const QString kind = source.Kind();

    const std::shared_ptr<FileData> copy = source.copy();
    EXPECT_EQ(copy->version(), 0u);
    EXPECT_TRUE(copy->imageTemp().isNull());
    EXPECT_EQ(copy->Dir(), source.Dir());
    EXPECT_EQ(copy->Name(), source.Name());
    EXPECT_EQ(copy->Ext(), source.Ext());
    EXPECT_EQ(copy->Size(), 77u);
    EXPECT_EQ(copy->Date(), source.Date());
    EXPECT_EQ(copy->DateAdded(), kBase.addSecs(5));
    EXPECT_EQ(copy->Kind(), kind);
    EXPECT_EQ(copy->Attr(), source.Attr());
    EXPECT_EQ(copy->Type(), 3);
    EXPECT_EQ(copy->Icon(), icon);
    EXPECT_EQ(copy->Image(), image);
    EXPECT_TRUE(copy->Marked() && copy->Hidden() && copy->SymLink() && copy->loadedIcon());
    EXPECT_FALSE(copy->Package());
    EXPECT_EQ(copy->column(), 4);
    EXPECT_EQ(copy->imageSize(), QSizeF(6, 6));
}

// One thread keeps replacing values while another reads and copies them. Each value read must be
// one that was written whole, or the initial one.
TEST(FileData, WorkersWriteWhileTheMainThreadReads)
{
    auto record = make({"f", "png", 3, 1, 1});
    QImage a(16, 16, QImage::Format_ARGB32), b(32, 32, QImage::Format_ARGB32);
    a.fill(Qt::red);
    b.fill(Qt::blue);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int i = 0; !stop.load(); ++i) {
            record->setIcon(i % 2 ? a : b);
            record->setImage(i % 2 ? b : a);
            record->setSize(i % 2 ? 10 : 20);
            // Width and height change together, so a torn read would show up as a mixed pair such
            // as (1, 4).
            record->setImageSize(i % 2 ? QSizeF(1, 2) : QSizeF(3, 4));
        }
    });
    for (int i = 0; i < 20000; ++i) {
        const QImage icon = record->Icon();
        // A null icon is allowed because the reader may run before the worker's first write.
        ASSERT_TRUE(icon.isNull() || icon.size() == QSize(16, 16) || icon.size() == QSize(32, 32));
        const QSizeF size = record->imageSize();
        ASSERT_TRUE(size == QSizeF(0, 0) || size == QSizeF(1, 2) || size == QSizeF(3, 4));
        // The copy belongs to this thread alone, so the repeated Image() calls in the next check
        // see the same picture.
        const std::shared_ptr<FileData> copy = record->copy();
        ASSERT_TRUE(copy->Image().isNull() || copy->Image().width() == 16 || copy->Image().width() == 32);
    }
    // The worker loops until it sees this flag, so it must be set before join, which would
    // otherwise wait forever.
    stop = true;
    worker.join();
}

// Matching ignores case but needs the whole extension: "peg" must not match as part of "jpeg", nor
// "txt;" with its extra character. Empty and null extensions belong to no group.
TEST(FileData, ExtensionTests)
{
    const struct { const char* ext; bool image, movie, audio, document; } cases[] = {
        {"JPEG", true, false, false, false}, {"jpg", true, false, false, false},
        {"peg", false, false, false, false}, {"", false, false, false, false},
        {"svg", true, false, false, false},  {"MKV", false, true, false, false},
        {"m4a", false, false, true, false},  {"key", false, false, false, true},
        {"Docx", false, false, false, true}, {"txt;", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const QString ext = QString::fromUtf8(c.ext);
        EXPECT_EQ(isImageExtension(ext), c.image);
        EXPECT_EQ(isMovieExtension(ext), c.movie);
        EXPECT_EQ(isAudioExtension(ext), c.audio);
        EXPECT_EQ(isDocumentExtension(ext), c.document);
    }
    EXPECT_FALSE(isImageExtension(QString()));
}

} // namespace
