// The compare engine over real files, checked against cmp -s on every row:
// empty files, different lengths, chunking, a difference in the last byte,
// a FIFO, files that cannot be read, and a cancel between chunks.
#include "jobs/CompareFiles.h"
#include "support/TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs compareFileContents on pairs of real files and checks its result, its counters and the
// calls it makes on its host. Each table row builds two files in a temporary tree, and
// RecordingHost copies the shared counter at each update, so its list shows where the chunks
// ended. Where both paths are regular files, cmp has to agree with the row. The last two tests act
// from inside the host, one by cancelling and one by shortening a file between chunks.
constexpr quint64 MiB = 1024 * 1024;

// Keeps a reference to the caller's counter, not a copy, so the counter must outlive the host.
class RecordingHost : public CompareHost {
public:
    explicit RecordingHost(std::atomic<quint64>& count) : count_(count) {}
    void waitWhilePaused() override {}
    // A negative cancelAfter never cancels. With 1, the answer turns true as soon as the first
    // update is recorded.
    bool isCancelled() const override { return cancelAfter >= 0 && qint64(updates.size()) >= cancelAfter; }
    void prepareCompare() override { ++prepares; }
    void updateTotal() override { updates.push_back(count_.load()); }

    int prepares = 0;
    std::vector<quint64> updates; // the compared counter at each update
    qint64 cancelAfter = -1;

private:
    std::atomic<quint64>& count_;
};

// cmp -s: 0 same, 1 different, 2 trouble.
int cmpSilent(const QString& a, const QString& b)
{
    QProcess cmp;
    cmp.start(QStringLiteral("/usr/bin/cmp"), {QStringLiteral("-s"), a, b});
    cmp.waitForFinished(60000);
    return cmp.exitCode();
}

// Gives bytes that depend on their position: byte 0 is 0 and byte 7 is 918 & 255 = 150 with no
// salt. Without the i / 7 term the data would repeat every 256 bytes, all 4 MiB chunks would be
// alike, and comparing the wrong chunks would go unnoticed.
QByteArray pattern(quint64 size, char salt = 0)
{
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    for (quint64 i = 0; i < size; ++i)
        data[qsizetype(i)] = char((i * 131 + i / 7 + salt) & 0xff);
    return data;
}

struct CompareCase {
    const char* name;
    // Makes the two files; returns their paths.
    std::function<std::pair<QString, QString>(TempTree&)> make;
    qint32 expected;
    // The compared counter at each update; empty: no update expected.
    std::vector<quint64> updates;
    // Whether prepareCompare is expected, once. It is true just for the rows that get as far as
    // comparing contents.
    bool prepared;
    // Root ignores permission bits, so such a row could not fail as expected and is skipped for
    // root.
    bool rootCanRead = false; // the row needs a permission failure
};

class CompareFilesTest : public ::testing::TestWithParam<CompareCase> {};

} // namespace

TEST_P(CompareFilesTest, AgreesWithCmp)
{
    const CompareCase& c = GetParam();
    if (c.rootCanRead && geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempTree tree;
    const auto [first, second] = c.make(tree);
    std::atomic<quint64> count{0};
    std::atomic<quint64> size{0};
    RecordingHost host(count);
    // The last argument is the chunk size. It makes a 10 MiB pair report 4, 8 and 10 MiB.
    const qint32 result = compareFileContents(first, second, count, size, host, 4 * MiB);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(host.updates, c.updates);
    EXPECT_EQ(host.prepares, c.prepared ? 1 : 0);
    // cmp would wait for a writer on a FIFO; its answer there is ours too.
    if (QFileInfo(first).isFile() && QFileInfo(second).isFile()) {
        // No mapping is needed because the engine's same, different and unreadable results have
        // the values 0, 1 and 2, like cmp's exit codes.
        EXPECT_EQ(cmpSilent(first, second), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareFilesTest,
    ::testing::Values(
        CompareCase{"two empty files are the same without reading",
                    [](TempTree& t) { return std::pair{t.file("a"), t.file("b")}; }, CompareResultSame, {}, false},
        CompareCase{"10 and 11 bytes differ at once",
                    [](TempTree& t) {
                        // The lengths alone settle this, so neither a prepare call nor an update
                        // is expected.
                        return std::pair{t.file("a", "0123456789"), t.file("b", "0123456789X")};
                    },
                    CompareResultDifferent, {}, false},
        CompareCase{"equal 10 MiB read in 4, 4 and 2 MiB",
                    [](TempTree& t) {
                        return std::pair{t.file("a", pattern(10 * MiB)), t.file("b", pattern(10 * MiB))};
                    },
                    CompareResultSame, {4 * MiB, 8 * MiB, 10 * MiB}, true},
        CompareCase{"the last byte differs",
                    [](TempTree& t) {
                        QByteArray other = pattern(10 * MiB);
                        // Flipping one bit at offset 10485759 keeps the sizes equal and the first
                        // two chunks identical. The third chunk fails, so no update for 10 MiB
                        // follows.
                        other[other.size() - 1] = char(other.at(other.size() - 1) ^ 1);
                        return std::pair{t.file("a", pattern(10 * MiB)), t.file("b", other)};
                    },
                    CompareResultDifferent, {4 * MiB, 8 * MiB}, true},
        CompareCase{"links are followed",
                    [](TempTree& t) {
                        t.file("real", "same");
                        return std::pair{t.symlink("link", "real"), t.file("b", "same")};
                    },
                    CompareResultSame, {4}, true},
        CompareCase{"a missing file is unreadable",
                    [](TempTree& t) { return std::pair{t.file("a", "x"), t.path("missing")}; },
                    CompareResultUnreadable, {}, false},
        CompareCase{"a file without read permission is unreadable",
                    [](TempTree& t) { return std::pair{t.file("a", "x"), t.file("b", "x", 0000)}; },
                    CompareResultUnreadable, {}, false, true},
        CompareCase{"a folder is unreadable",
                    [](TempTree& t) { return std::pair{t.folder("d"), t.folder("e")}; },
                    CompareResultUnreadable, {}, false},
        CompareCase{"a FIFO is unreadable and never waited for",
                    [](TempTree& t) {
                        // Nobody opens this FIFO for writing, so an ordinary blocking open for
                        // reading would hang the test.
                        const QString fifo = t.path("fifo");
                        EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
                        return std::pair{t.file("a", "x"), fifo};
                    },
                    CompareResultUnreadable, {}, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(CompareFiles, ACancelStopsBetweenChunks)
{
    TempTree tree;
    const QString a = tree.file("a", pattern(10 * MiB));
    const QString b = tree.file("b", pattern(10 * MiB));
    std::atomic<quint64> count{0};
    std::atomic<quint64> size{0};
    RecordingHost host(count);
    host.cancelAfter = 1;
    EXPECT_EQ(compareFileContents(a, b, count, size, host, 4 * MiB), CompareResultCancelled);
    EXPECT_EQ(host.updates, std::vector<quint64>{4 * MiB});
    // The size is the full length even though only 4 MiB were compared.
    EXPECT_EQ(size.load(), 10 * MiB);
}

TEST(CompareFiles, AFileCutShortMeanwhileIsUnreadable)
{
    TempTree tree;
    const QString a = tree.file("a", pattern(10 * MiB));
    const QString b = tree.file("b", pattern(10 * MiB));
    std::atomic<quint64> count{0};
    std::atomic<quint64> size{0};
    // After the first chunk the second file loses its end.
    struct TruncatingHost : RecordingHost {
        using RecordingHost::RecordingHost;
        QString victim;
        void updateTotal() override
        {
            // The base call comes first because it adds the entry that the size check counts. The
            // cut then happens once, after the first chunk: the second needs bytes 4 to 8 MiB, but
            // the file now ends at 5 MiB.
            RecordingHost::updateTotal();
            if (updates.size() == 1)
                ::truncate(QFile::encodeName(victim).constData(), 5 * MiB);
        }
    } truncating(count);
    truncating.victim = b;
    // The bytes that remain still match, so a short read must not be reported as a difference, nor
    // as equality.
    EXPECT_EQ(compareFileContents(a, b, count, size, truncating, 4 * MiB), CompareResultUnreadable);
}
