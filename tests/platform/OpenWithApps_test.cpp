// The applications GIO offers for a file, over applications of this test's
// own: the default first, then the recommended ones, then the rest, each
// once; the item typed by its kind and its bytes.
#include "platform/OpenWithApps.h"

#include "platform/NativeName.h"
#include "support/DesktopEntries.h"
#include "support/TempTree.h"

#include <QDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set by the environment below for the whole run; the tests only borrow it.
DesktopEntries* g_entries = nullptr;

// Creates the entries before the first test runs, so they are in place at GIO's first look-up.
class ApplicationsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_entries = new DesktopEntries;
        const QStringList text = {QStringLiteral("text/plain")};
        g_entries->addEntry(QStringLiteral("fh-alpha.desktop"), QStringLiteral("Alpha"), QStringLiteral("true %F"),
                            text, QStringLiteral("text-x-generic"));
        g_entries->addEntry(QStringLiteral("fh-beta.desktop"), QStringLiteral("Beta"), QStringLiteral("true %F"), text);
        g_entries->addEntry(QStringLiteral("fh-gamma.desktop"), QStringLiteral("Gamma"), QStringLiteral("true %F"),
                            text);
        // Registered for another type, so it must not be offered for a text file.
        g_entries->addEntry(QStringLiteral("fh-picture.desktop"), QStringLiteral("Picture"),
                            QStringLiteral("true %F"), {QStringLiteral("image/png")});
        // Gives the three text applications different ranks: Gamma is the default, Beta an added
        // association, and Alpha has only its own entry's claim to the type.
        g_entries->setMimeApps("[Default Applications]\ntext/plain=fh-gamma.desktop\n"
                               "[Added Associations]\ntext/plain=fh-beta.desktop;\n");
        ASSERT_TRUE(g_entries->updateDatabase());
    }
    void TearDown() override
    {
        delete g_entries;
        g_entries = nullptr;
    }
};

// The initializer registers the environment during static initialization, ahead of RUN_ALL_TESTS.
// GoogleTest takes ownership and deletes it, so nothing here does.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ApplicationsEnvironment);

// Keeps the order of the candidates, so an index into the result is also valid for the list it
// came from.
QStringList identifiers(const QList<platform::AppCandidate>& apps)
{
    QStringList ids;
    for (const platform::AppCandidate& app : apps)
        ids << app.identifier;
    return ids;
}

} // namespace

TEST(OpenWithApps, DefaultFirstThenTheOthersEachOnce)
{
    TempTree tree;
    const QList<platform::AppCandidate> apps = platform::applicationsForPath(tree.file("notes.txt", "some text\n"));
    const QStringList ids = identifiers(apps);
    // Three means that Picture is left out and that Gamma, both the default and registered for the
    // type, is not listed twice.
    ASSERT_EQ(ids.size(), 3) << ids.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ids.first(), QStringLiteral("fh-gamma.desktop"));
    // Beta's added association puts it ahead of Alpha.
    EXPECT_EQ(ids.mid(1, 1), QStringList{QStringLiteral("fh-beta.desktop")});
    EXPECT_TRUE(ids.contains(QStringLiteral("fh-alpha.desktop")));

    const platform::AppCandidate& alpha = apps.at(ids.indexOf(QStringLiteral("fh-alpha.desktop")));
    EXPECT_EQ(alpha.name, QStringLiteral("Alpha"));
    EXPECT_EQ(alpha.path, g_entries->applicationsFolder() + QStringLiteral("/fh-alpha.desktop"));
    EXPECT_EQ(alpha.iconName, QStringLiteral("text-x-generic"));
}

TEST(OpenWithApps, ItemsAreTypedByKindAndByTheirOwnBytes)
{
    TempTree tree;
    // A name that is not UTF-8 still names the file GIO reads.
    const QByteArray odd = platform::toNative(tree.path(QString())) + "caf\xe9.txt";
    // Plain open() takes the bytes as they are; E9 followed by "." is not valid UTF-8.
    const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "plain words\n", 12), 12);
    ::close(fd);
    EXPECT_EQ(platform::contentTypeOfPath(platform::fromNative(odd)), QStringLiteral("text/plain"));
    // The same three text applications as for an ordinary name, so the odd byte is not lost on the
    // way to GIO.
    EXPECT_EQ(identifiers(platform::applicationsForPath(platform::fromNative(odd))).size(), 3);
    ::unlink(odd.constData());

    // A FIFO named like a text file is never opened to be sniffed.
    const QString fifo = tree.path(QStringLiteral("pipe.txt"));
    // Opening a FIFO for reading blocks until a writer comes, and none does here, so sniffing its
    // contents would hang the test.
    ASSERT_EQ(::mkfifo(platform::toNative(fifo).constData(), 0600), 0);
    EXPECT_EQ(platform::contentTypeOfPath(fifo), QStringLiteral("inode/fifo"));
    // None of the entries registers inode/fifo, and the ".txt" ending must not bring in the text
    // applications.
    EXPECT_TRUE(platform::applicationsForPath(fifo).isEmpty());

    EXPECT_EQ(platform::contentTypeOfPath(tree.folder(QStringLiteral("folder"))), QStringLiteral("inode/directory"));
    // A missing item has no type, despite its telling name, and so gets no applications either.
    EXPECT_EQ(platform::contentTypeOfPath(tree.path(QStringLiteral("gone.txt"))), QString());
    EXPECT_TRUE(platform::applicationsForPath(tree.path(QStringLiteral("gone.txt"))).isEmpty());
}
