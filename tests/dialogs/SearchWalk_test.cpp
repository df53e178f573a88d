// The search walk over real folders: its results against find and grep, the
// edge cases of its tests, names that are not UTF-8, paths of any length,
// FIFOs and kernel files, and what it tells its host.
#include "dialogs/SearchWalk.h"

#include "SearchTestHost.h"
#include "support/TempTree.h"

#include <QFile>
#include <QProcess>
#include <QTimeZone>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The text carries no offset, so Qt reads it as local time, the same zone in which find reads its
// -newermt dates.
QDateTime local(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Swaps descriptor 2 itself for a temporary file, so anything run() writes there is caught,
// whether it goes through C stdio, C++ streams or Qt. The saved duplicate puts the old target back
// afterwards.
QByteArray captureStderr(const std::function<void()>& run)
{
    // Text buffered before the swap has to leave now, or it would land in the capture. The flush
    // after run() does the reverse and pushes late output into the file before descriptor 2 is
    // restored.
    std::fflush(stderr);
    const int saved = ::dup(2);
    FILE* capture = std::tmpfile();
    ::dup2(::fileno(capture), 2);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // After dup2 both descriptors share one file offset, which now stands at the end of what was
    // written. Without the rewind the loop would read nothing.
    std::rewind(capture);
    QByteArray out;
    char buffer[512];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, capture))
        out.append(buffer, qsizetype(n));
    std::fclose(capture);
    return out;
}

// The fixture all comparisons share.
class SearchWalkTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = tree.path();
        tree.file("a.txt", "hello fernquartz\n");
        tree.file("B.TXT", "FERNQUARTZ in capitals\n");
        tree.file("report.md", "nothing here\n");
        tree.file("My Report 2.doc", "fern quartz\n");
        // The sizes sit on the limits the tests use: 1048576 is exactly 1 MB, the next file is one
        // byte more, and small.bin is exactly 2 KB.
        tree.file("big.bin", QByteArray(1048576, 'b'));
        tree.file("big2.bin", QByteArray(1048577, 'b'));
        tree.file("small.bin", QByteArray(2048, 's'));
        tree.file("[ab].txt", "brackets\n");
        tree.file("sub/c.txt", "concat cat\n");
        // The length is given because the text holds a NUL, which would otherwise end it after
        // "x". The word behind the NUL must still be found.
        tree.file("sub/deep/d.txt", QByteArray("x\0y fernquartz", 14));
        tree.file(".hidden/h.txt", "fernquartz\n");
        tree.file(".dot.txt", "fernQuartz\n");
        tree.symlink("linkdir", "sub");
        tree.symlink("linkfile", "report.md");
        // Times are set only once the whole tree exists, since creating an entry changes its
        // folder's modification time. Everything starts well outside the date range, then a few
        // items are moved in or to its edges.
        const QDateTime old = local("2020-01-01T12:00:00");
        for (const char* item : {"a.txt", "B.TXT", "report.md", "My Report 2.doc", "big.bin", "big2.bin", "small.bin",
                                 "[ab].txt", "sub/c.txt", "sub/deep/d.txt", "sub/deep", "sub", ".hidden/h.txt",
                                 ".hidden", ".dot.txt", "linkdir", "linkfile"})
            TempTree::setTime(tree.path(item), old);
        TempTree::setTime(tree.path("a.txt"), local("2021-03-10T08:00:00"));
        TempTree::setTime(tree.path("B.TXT"), local("2021-03-12T23:00:00"));
        // One second before 10 March, the first day of the range. small.bin below gets the first
        // second of 13 March, just past the last day, so an error of a second at either end shows
        // up.
        TempTree::setTime(tree.path("report.md"), local("2021-03-09T23:59:59"));
        TempTree::setTime(tree.path("small.bin"), local("2021-03-13T00:00:00"));
        TempTree::setTime(tree.path("sub/c.txt"), local("2021-03-11T12:00:00"));
        TempTree::setTime(tree.path("sub"), local("2021-03-11T12:00:00"));
        TempTree::setTime(tree.path("linkfile"), local("2021-03-11T00:00:00"));
        // find and grep -r visit dot names too, so the walk must do so for the lists to agree.
        everything.includeHidden = true;
    }

    // Runs one search on a fresh host and returns full paths in walk order. The host stays in the
    // fixture so that a test can look at its records afterwards. Replacing it also drops any pause
    // or cancel hook, so tests that need a hook call searchDirectory themselves.
    QStringList walk(const SearchCriteria& criteria, const FolderOptions& options, const QString& location = {})
    {
        host = RecordingSearchHost();
        host.options = options;
        // Only a null location means root. An empty string literal gives an empty but non-null
        // QString and is passed on as it is.
        searchDirectory(location.isNull() ? root : location, criteria, host);
        QStringList names;
        for (const auto& result : host.results)
            names << result->Name();
        return names;
    }

    // Returns the program's output, one entry per line, so names with spaces stay whole. The C
    // locale keeps its matching and output the same on every machine.
    QStringList run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "C");
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // The walk reports only what lies below its location, so -mindepth 1 keeps root itself out of
    // find's list.
    QStringList find(const QStringList& tests) { return run("find", QStringList{root, "-mindepth", "1"} + tests); }

    TempTree tree;
    QString root;
    FolderOptions everything;
    RecordingSearchHost host;
};

SearchCriteria masks(const QStringList& list)
{
    SearchCriteria criteria;
    criteria.filters = list;
    return criteria;
}

// The limit is counted in the unit from the folder options, not in bytes: in the cases below unit
// 1 is KB and unit 2 is MB. A compare value of 0 means at least, 1 means at most.
SearchCriteria sizeLimit(quint64 limit, qint32 compare)
{
    SearchCriteria criteria;
    criteria.sizeLimit = limit;
    criteria.compareOption = compare;
    return criteria;
}

SearchCriteria content(const char* text)
{
    SearchCriteria criteria;
    criteria.findText = QString::fromUtf8(text);
    return criteria;
}

TEST_F(SearchWalkTree, ResultsEqualFindAndGrep)
{
    struct Case {
        const char* label;
        SearchCriteria criteria;
        int unit;
        bool caseSensitive;
        QStringList expected;
    };
    // Both times of day should be ignored. a.txt, from 08:00 on the 10th, is earlier than
    // dateFrom, and B.TXT, from 23:00 on the 12th, is later than dateTo, yet both belong to the
    // result because their days do.
    SearchCriteria range;
    range.dateFrom = local("2021-03-10T10:00:00");
    range.dateTo = local("2021-03-12T09:00:00");
    const QStringList grep = {"-r", "-l", "-F"};
    // The find sizes are strict comparisons in bytes: +1048575c starts at 1048576, and -2049c ends
    // at 2048. The brackets are escaped for find because the walk's masks take them literally.
    const Case cases[] = {
        {"extension", masks({"*.txt"}), 0, false, find({"-iname", "*.txt"})},
        {"wrapped", masks({"report"}), 0, false, find({"-iname", "*report*"})},
        {"two masks", masks({"*.txt", "*.md"}), 0, false, find({"(", "-iname", "*.txt", "-o", "-iname", "*.md", ")"})},
        {"brackets", masks({"[ab]*"}), 0, false, find({"-iname", "\\[ab\\]*"})},
        {"at least 1 MB", sizeLimit(1, 0), 2, false, find({"!", "-type", "d", "-size", "+1048575c"})},
        {"at most 2 KB", sizeLimit(2, 1), 1, false, find({"!", "-type", "d", "-size", "-2049c"})},
        {"whole days", range, 0, false,
         find({"-newermt", "2021-03-09 23:59:59", "!", "-newermt", "2021-03-12 23:59:59"})},
        {"content", content("fernquartz"), 0, true, run("grep", grep + QStringList{"fernquartz", root})},
        {"content without case", content("fernquartz"), 0, false,
         run("grep", grep + QStringList{"-i", "fernquartz", root})},
    };
    for (const Case& c : cases) {
        FolderOptions options = everything;
        options.unit = c.unit;
        options.caseSensitive = c.caseSensitive;
        // Two empty lists would compare equal, so a case whose find or grep failed to run or
        // matched nothing must stop here.
        ASSERT_FALSE(c.expected.isEmpty()) << c.label;
        EXPECT_EQ(sorted(walk(c.criteria, options)), sorted(c.expected)) << c.label;
    }
}

TEST_F(SearchWalkTree, FolderOptionsAndEdgeCases)
{
    struct Case {
        const char* label;
        SearchCriteria criteria;
        std::function<void(FolderOptions&)> options;
        QStringList expected; // relative, in walk order is not promised
    };
    const auto none = [](FolderOptions&) {};
    // Each function changes a copy of the options that include hidden names, so a case states only
    // its difference. In the whole word case "concat cat" holds "cat" at offset 3, inside a word,
    // and at offset 7, on its own; the search must go on past the first.
    const Case cases[] = {
        {"hidden names are neither listed nor entered", masks({"*.txt"}),
         [](FolderOptions& o) { o.includeHidden = false; }, {"a.txt", "B.TXT", "[ab].txt", "sub/c.txt", "sub/deep/d.txt"}},
        {"only folders", SearchCriteria(), [](FolderOptions& o) { o.onlyFolders = true; },
         {"sub", "sub/deep", ".hidden"}},
        {"only folders with a size limit finds nothing", sizeLimit(0, 0),
         [](FolderOptions& o) { o.onlyFolders = true; }, {}},
        {"exactly 1 MB is at least 1 MB, no folder", sizeLimit(1, 0), [](FolderOptions& o) { o.unit = 2; },
         {"big.bin", "big2.bin"}},
        {"content finds no folder but walks them", content("fernquartz"),
         [](FolderOptions& o) { o.caseSensitive = true; }, {"a.txt", "sub/deep/d.txt", ".hidden/h.txt"}},
        {"skip folders", masks({"*e*"}), [](FolderOptions& o) { o.skipFolders = true; },
         {"report.md", "My Report 2.doc", "linkfile"}},
        {"no descent", masks({"*.txt"}), [](FolderOptions& o) { o.descend = false; },
         {"a.txt", "B.TXT", "[ab].txt", ".dot.txt"}},
        {"a link to a folder is a file and is not entered", masks({"linkdir", "c.txt"}), none, {"linkdir", "sub/c.txt"}},
        {"whole word takes a later occurrence", content("cat"), [](FolderOptions& o) { o.wholeWord = true; },
         {"sub/c.txt"}},
    };
    for (const Case& c : cases) {
        FolderOptions options = everything;
        c.options(options);
        walk(c.criteria, options);
        EXPECT_EQ(sorted(host.relative(root)), sorted(c.expected)) << c.label;
    }
}

TEST_F(SearchWalkTree, ResultRecords)
{
    walk(masks({"linkdir", "sub", "big.bin"}), everything);
    ASSERT_EQ(host.results.size(), 3u);
    for (const auto& result : host.results) {
        EXPECT_TRUE(result->Dir().isNull());
        EXPECT_TRUE(result->Ext().isNull());
        EXPECT_EQ(result->getFileName(), result->Name());
        // lstat describes a link itself and not its target, so linkdir must be recorded as a file
        // whose size is the length of "sub".
        struct stat status;
        ASSERT_EQ(::lstat(QFile::encodeName(result->Name()).constData(), &status), 0);
        EXPECT_EQ(result->Size(), quint64(status.st_size));
        EXPECT_EQ(result->dateSeconds(), qint64(status.st_mtime));
        EXPECT_EQ(result->Attr(), quint64(status.st_mode));
        EXPECT_EQ(result->Type(), S_ISDIR(status.st_mode) ? FileDataTypeFolder : FileDataTypeFile) << result->Name().toStdString();
    }
    // Folders count but add no size.
    EXPECT_EQ(host.totalCount, 3u);
    EXPECT_EQ(host.totalSize, 1048576u + 3u); // big.bin and the link's own three bytes
}

TEST_F(SearchWalkTree, TellsTheHostPerFolder)
{
    walk(masks({"*.txt"}), everything);
    // Each folder once, in walk order from the location; a result refresh
    // at the end of every folder that added results.
    EXPECT_EQ(host.searched.size(), 4);
    // The four folders are root, sub, sub/deep and .hidden; linkdir is not entered. Each holds a
    // match for the mask, hence at least four refreshes, and the options are read anew for each
    // folder.
    EXPECT_EQ(host.searched.front(), root);
    EXPECT_EQ(host.folderReads, 4);
    EXPECT_GE(host.added, 4);

    // A pause shows the folder's results before it waits, once per wait.
    host = RecordingSearchHost();
    host.options = everything;
    // True from the first result until the host has recorded a wait. That record turns the
    // condition off again, so the walk waits once and then carries on.
    host.pauseWhen = [this] { return host.results.size() == 1 && !host.events.contains("wait"); };
    searchDirectory(root, masks({"*.txt"}), host);
    const qsizetype wait = host.events.indexOf("wait");
    // indexOf gives -1 when no wait happened. Requiring more than 0 also makes the index wait - 1
    // below valid.
    ASSERT_GT(wait, 0);
    EXPECT_EQ(host.events[wait - 1], "added");
    EXPECT_TRUE(host.events.mid(0, wait).contains("result"));
    // All seven .txt names are still found, so the pause loses nothing.
    EXPECT_EQ(host.results.size(), 7u);

    // A cancel is seen at the next check: before the next entry.
    host = RecordingSearchHost();
    host.options = everything;
    // The host remembers the cancel once this has been true, so every later check sees it too.
    host.cancelWhen = [this] { return host.results.size() == 2; };
    searchDirectory(root, masks({"*"}), host);
    EXPECT_EQ(host.results.size(), 2u);
}

TEST_F(SearchWalkTree, NamesThatAreNotUtf8)
{
    const QByteArray folder = QFile::encodeName(root);
    const QByteArray odd = folder + "/caf\xe9-\xff.txt";
    const int fd = ::open(odd.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "fernquartz", 10), 10);
    ::close(fd);
    // The literal is split because "d" is a hex digit and would otherwise be read as part of the
    // \xfe escape.
    ASSERT_EQ(::mkdir((folder + "/\xfe" "dir").constData(), 0755), 0);
    ASSERT_EQ(::close(::open((folder + "/\xfe" "dir/inner.txt").constData(), O_CREAT | O_WRONLY, 0644)), 0);

    // In the mask each ? must match one undecodable byte. The second search shows that such a file
    // can also be opened and read by its name.
    for (const SearchCriteria& criteria : {masks({"caf?-?.txt", "inner.txt"}), content("fernquartz")}) {
        walk(criteria, everything);
        QList<QByteArray> found;
        // Compared as bytes, since the point is that the original name comes back unchanged from
        // the QString.
        for (const auto& result : host.results)
            found << platform::toNative(result->Name());
        std::sort(found.begin(), found.end());
        if (criteria.filters) {
            EXPECT_EQ(found, (QList<QByteArray>{odd, folder + "/\xfe" "dir/inner.txt"})); // sorted: 'c' < 0xfe
        } else {
            // Other files of the fixture hold the word too, so only this one is checked. inner.txt
            // is empty and cannot match.
            EXPECT_TRUE(found.contains(odd));
        }
    }
}

TEST_F(SearchWalkTree, PathsOfAnyLength)
{
    // 1,100 bytes the ordinary way, then past the system's path limit.
    QString relative;
    // Levels 0 to 9 add 49 characters each and later ones 50, so the loop stops after 23 levels at
    // 1140.
    for (int level = 0; relative.size() < 1100; ++level)
        relative += QStringLiteral("level-%1-%2/").arg(level).arg(QString(40, QLatin1Char('n')));
    tree.file(relative + "deep.txt", "fernquartz");

    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    const QByteArray name(200, 'p');
    std::vector<int> chain;
    // Thirty names of 200 bytes, each with a slash, make 6030 bytes, beyond the 4096 of Linux's
    // PATH_MAX. Each folder is made and opened relative to its parent's descriptor, so no call
    // here is given the long path. The chain keeps the parents open for the clean-up.
    for (int level = 0; level < 30; ++level) {
        ASSERT_EQ(::mkdirat(fd, name.constData(), 0755), 0);
        chain.push_back(fd);
        fd = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
    }
    ::close(::openat(fd, "deepest.txt", O_CREAT | O_WRONLY, 0644));

    walk(masks({"deep.txt", "deepest.txt"}), everything);
    ASSERT_EQ(host.results.size(), 2u);
    qsizetype longest = 0;
    for (const auto& result : host.results)
        longest = std::max(longest, platform::toNative(result->Name()).size());
    EXPECT_GT(longest, 6000);
    // A folder's entries come in no fixed order, so either result may be first.
    EXPECT_TRUE(host.results[0]->Name().endsWith("/deep.txt") || host.results[1]->Name().endsWith("/deep.txt"));

    // The deep chain goes before the temporary folder's own clean-up, which
    // cannot reach past the limit.
    ::unlinkat(fd, "deepest.txt", 0);
    ::close(fd);
    // Works from the innermost folder outwards, because a folder must be empty to be removed. The
    // last descriptor in the chain is always the parent of the folder being removed.
    while (!chain.empty()) {
        ::unlinkat(chain.back(), name.constData(), AT_REMOVEDIR);
        ::close(chain.back());
        chain.pop_back();
    }
}

TEST_F(SearchWalkTree, JoinsPathsWithSingleSlashes)
{
    // Without this the search from "/" would go through the whole system.
    FolderOptions shallow = everything;
    shallow.descend = false;
    const QStringList top = walk(masks({"tmp", "usr"}), shallow, "/");
    EXPECT_TRUE(top.contains("/tmp")) << top.join(',').toStdString();
    for (const QString& path : top)
        EXPECT_FALSE(path.startsWith("//")) << path.toStdString();
    EXPECT_EQ(walk(masks({"a.txt"}), shallow, root + "/"), QStringList{root + "/a.txt"});
}

TEST_F(SearchWalkTree, FoldersThatCannotBeOpened)
{
    QStringList found;
    // The message must appear exactly once and hold the path as given, so the full text is
    // compared.
    const QByteArray errors = captureStderr([&] { found = walk(SearchCriteria(), everything, root + "/missing"); });
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(errors, "cannot open directory: " + QFile::encodeName(root) + "/missing\n");
    EXPECT_TRUE(walk(SearchCriteria(), everything, "").isEmpty());
    EXPECT_TRUE(walk(SearchCriteria(), everything, "relative/path").isEmpty());

    // The unprivileged user cannot read a closed folder; the walk goes on.
    tree.folder("closed", 0);
    const QByteArray more = captureStderr([&] { found = walk(masks({"*.txt"}), everything); });
    ::chmod(QFile::encodeName(tree.path("closed")).constData(), 0755);
    EXPECT_TRUE(found.contains(root + "/sub/deep/d.txt"));
    // Root can read a folder whatever its mode, so for root no message is due.
    if (::geteuid() != 0) {
        EXPECT_EQ(more, "cannot open directory: " + QFile::encodeName(root) + "/closed\n");
    }
}

TEST_F(SearchWalkTree, ReadsOnlyRegularFilesOffKernelFileSystems)
{
    // Opening a FIFO for reading blocks until a writer comes, so a content search that opened it,
    // directly or through the link, would hang here. A link to a regular file is still read, which
    // is why to-a.txt is expected.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("x.txt")).constData(), 0644), 0);
    tree.symlink("to-fifo.txt", "x.txt");
    tree.symlink("to-a.txt", "a.txt");
    FolderOptions options = everything;
    options.descend = false;
    options.caseSensitive = true;
    EXPECT_EQ(sorted(walk(content("fernquartz"), options)), sorted({root + "/a.txt", root + "/to-a.txt"}));
    // /proc/self/status holds "Name:", but nothing there is read; only its
    // links lead to files elsewhere (exe, the test program).
    walk(content("Name:"), options, "/proc/self");
    for (const auto& result : host.results)
        EXPECT_TRUE(result->SymLink()) << result->Name().toStdString();
}

} // namespace
