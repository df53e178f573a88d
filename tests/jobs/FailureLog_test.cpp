// The failure log on the Desktop: its name, its contents, and the question
// that offers it.
#include "jobs/FailureLog.h"
#include "platform/NativeName.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Checks the failure log from its file name to the question that offers it. Each test starts with
// no Desktop folder, a US English locale and a recording opener in place of the real one. Most
// tests call writeFailureLog with a fixed time and read the file back byte for byte, while the
// last one goes through offerFailureLog with a scripted message box. SetUp and TearDown must stay
// paired, since the opener and the default locale are global to the process.
QString desktop()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// The marker text makes an unreadable file fail a comparison visibly, where an empty array could
// pass for an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class FailureLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log name is built from the locale's short date, so the names expected below hold
        // only under US English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // removeRecursively clears a Desktop that is a folder, and the plain remove after it
        // clears one that is a file, as UncreatableDesktopWritesNothing leaves behind.
        QDir(desktop()).removeRecursively();
        QFile::remove(desktop());
        // The lambda captures this fixture, so TearDown has to unset it before the fixture is
        // destroyed.
        setFailureLogOpenerForTesting([this](const QString& path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        setFailureLogOpenerForTesting({});
        QLocale::setDefault(QLocale::c());
    }
    QStringList opened;
    // 15:04 shows as 3:04 PM in the log name, which also proves the 12-hour form.
    const QDateTime when{QDate(2026, 12, 17), QTime(15, 4)};
};

TEST_F(FailureLogTest, DesktopIsHomeDesktopByDefault)
{
    EXPECT_EQ(desktop(), QDir::homePath() + "/Desktop");
}

TEST_F(FailureLogTest, NameIsTheShortDateMadeSafe)
{
    // Slashes of the short date become "_"; the colon and blanks stay.
    EXPECT_EQ(failureLogFileName(when).toStdString(), "Fernhollow_Log_12_17_26 3:04 PM.txt");
}

TEST_F(FailureLogTest, WritesHeaderAndPathsExactlyIntoAFreshFileEachTime)
{
    const QStringList failed{"/data/ünïcode name.txt", "/data/folder"};
    const struct {
        QString header;
        QByteArray expected;
    } cases[] = {
        {failureLogHeaderCopyMove(), "*** These items are Failed to Copy/Move ***\n\n"},
        {failureLogHeaderDelete(), "*** These items are Failed to Delete ***\n\n"},
        {failureLogHeaderChange(), "*** These items are Failed to Change ***\n\n"},
    };
    QStringList written;
    // All three rounds use the same time, so they compete for one file name and the later ones
    // must find another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.constData());
        // The Desktop is made when missing (the first round).
        const QString path = writeFailureLog(c.header, failed, when);
        ASSERT_FALSE(path.isEmpty());
        // Only the start of the name is compared, because a second log of the same minute needs
        // something added to it.
        EXPECT_TRUE(path.startsWith(desktop() + "/Fernhollow_Log_12_17_26 3:04 PM"));
        // The header ends with a blank line, then each path follows in UTF-8 with its own newline.
        EXPECT_EQ(readAll(path), c.expected + QString("/data/ünïcode name.txt\n/data/folder\n").toUtf8());
        EXPECT_FALSE(written.contains(path));
        written << path;
    }
    // Three logs of the same minute: none replaced another.
    EXPECT_EQ(QDir(desktop()).entryList(QDir::Files).size(), 3);
}

TEST_F(FailureLogTest, NamesWithControlCharactersOrOtherBytesAreQuoted)
{
    // Blanks and valid UTF-8 leave a name as it is. A control character or a byte that is not
    // UTF-8 puts the whole name in quotes, and inside them quotes and backslashes are escaped too.
    // The lone byte e9 becomes \xe9, while the two-byte letters of ünïcode stay readable.
    const struct {
        QString path;
        const char* logged;
    } cases[] = {
        {"/data/plain name.txt", "/data/plain name.txt"},
        {"/data/two\nlines.txt", "\"/data/two\\nlines.txt\""},
        {"/data/tab\there \"q\" back\\slash", "\"/data/tab\\there \\\"q\\\" back\\\\slash\""},
        {QString("/data/bell") + QChar(7), "\"/data/bell\\x07\""},
        {platform::fromNative(QByteArray("/data/caf\xe9.txt")), "\"/data/caf\\xe9.txt\""},
        {"/data/ünïcode", "/data/ünïcode"},
    };
    QStringList paths;
    QByteArray expected = failureLogHeaderDelete().toUtf8();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        EXPECT_EQ(failureLogName(c.path).toStdString(), c.logged);
        paths << c.path;
        expected += QByteArray(c.logged) + "\n";
    }
    // One line per path, whatever its name holds.
    const QString path = writeFailureLog(failureLogHeaderDelete(), paths, when);
    EXPECT_EQ(readAll(path), expected);
    // The header brings two newlines and the six cases one each, so the count is 8. A raw newline
    // from the second case would make it 9.
    EXPECT_EQ(readAll(path).count('\n'), 2 + qsizetype(std::size(cases)));
}

TEST_F(FailureLogTest, NeverWritesThroughALinkAtTheName)
{
    TempTree tree;
    const QString elsewhere = tree.file("precious.txt", "keep");
    QDir().mkpath(desktop());
    const QString name = desktop() + "/" + failureLogFileName(when);
    // The link occupies exactly the name the log would take. Opening it for writing would truncate
    // precious.txt through the link.
    ASSERT_TRUE(QFile::link(elsewhere, name));

    const QString path = writeFailureLog(failureLogHeaderDelete(), {"/x"}, when);
    EXPECT_NE(path, name);
    EXPECT_FALSE(path.isEmpty());
    EXPECT_EQ(readAll(elsewhere), QByteArray("keep"));
}

TEST_F(FailureLogTest, UncreatableDesktopWritesNothing)
{
    // A file where the Desktop folder should be: no log, no report.
    QDir().mkpath(QFileInfo(desktop()).path());
    // With a plain file at this path, no folder of that name can be made.
    QFile blocker(desktop());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(writeFailureLog(failureLogHeaderCopyMove(), {"/x"}, when).isEmpty());
}

TEST_F(FailureLogTest, OfferAsksThenWritesAndOpensOnYes)
{
    // The message title takes the last part of the first path and the number of paths, here
    // 'a.txt' and 2. The slash at the end of the second path is kept in the log.
    const QStringList failed{"/data/a.txt", "/data/sub/b.txt/"};
    {
        SCOPED_TRACE("No");
        // Each answerer lives in its own block, so the first is gone before the second one starts
        // answering.
        MessageBoxAnswerer answerer(MessageBoxAnswerer::Answer::ClickSecondButton);
        EXPECT_TRUE(offerFailureLog(failureLogHeaderCopyMove(), failed).isEmpty());
        ASSERT_EQ(answerer.count(), 1);
        EXPECT_EQ(answerer.titles[0].toStdString(), "'a.txt' with 2 item(s) have Failed.");
        EXPECT_EQ(answerer.messages[0].toStdString(),
                  "Please check the files & folders permissions.\nThey may be READONLY or don't have WRITE "
                  "permission.\n\nDo you want to see Error log file ?");
        EXPECT_TRUE(opened.isEmpty());
        // SetUp removed the Desktop, so its absence shows that answering No creates neither log
        // nor folder.
        EXPECT_FALSE(QFileInfo::exists(desktop()));
    }
    {
        SCOPED_TRACE("Yes by Return");
        // Return presses the default button, so getting a path back also shows that Yes is the
        // default.
        MessageBoxAnswerer answerer(MessageBoxAnswerer::Answer::PressReturn);
        const QString path = offerFailureLog(failureLogHeaderCopyMove(), failed);
        ASSERT_FALSE(path.isEmpty());
        // offerFailureLog takes no time, so the name depends on the clock. The test therefore
        // compares the opened path with the returned one.
        EXPECT_EQ(opened, QStringList{path});
        EXPECT_EQ(readAll(path),
                  QByteArray("*** These items are Failed to Copy/Move ***\n\n/data/a.txt\n/data/sub/b.txt/\n"));
    }
}

} // namespace
