// Finding applications by name and handing files to them, with desktop
// entries of this test's own XDG folders and one outside them.
#include "platform/LaunchApp.h"

#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// This suite needs XDG_DATA_HOME set beforehand: if unset it reads as an empty string, and the
// entries would go to "/applications".
QString dataHome()
{
    return qEnvironmentVariable("XDG_DATA_HOME");
}

// Returns void because ASSERT_TRUE needs it. A failed open leaves only this helper, so the caller
// carries on with the failure recorded.
void writeFile(const QString& path, const QByteArray& contents, QFile::Permissions permissions = {})
{
    // Dropping the last section leaves the parent folder:
    // ".../applications/tools/fh-nested.desktop" gives ".../applications/tools", which is made if
    // missing.
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
    file.close();
    // Empty flags keep the default mode; only the script asks for its own, since it must be
    // executable.
    if (permissions)
        file.setPermissions(permissions);
}

QByteArray entryText(const QString& name, const QString& exec)
{
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec.toUtf8() + "\n";
}

class LaunchApp : public ::testing::Test {
protected:
    // GIO reads the applications folders at its first look-up, so every
    // entry exists before any test asks.
    static void SetUpTestSuite()
    {
        // Shared by the whole suite, because the paths below are written into entries that are
        // read once.
        stage = new TempTree;
        const QString apps = dataHome() + QStringLiteral("/applications");
        argsFile = stage->path(QStringLiteral("args.txt"));
        const QString recorder = stage->path(QStringLiteral("record-args.sh"));
        // The script writes one argument per line to a ".part" file and renames it at the end. So
        // once args.txt exists it is complete, and a test may wait for its mere existence.
        writeFile(recorder,
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(argsFile) + ".part'\nmv '"
                      + QFile::encodeName(argsFile) + ".part' '" + QFile::encodeName(argsFile) + "'\n",
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // "%F" stands for the whole list of files in one launch; "%f" would take a single file.
        writeFile(apps + QStringLiteral("/fh-recorder.desktop"),
                  entryText(QStringLiteral("Argument Recorder"), recorder + QStringLiteral(" %F")));
        // One folder down, so that the id has to include the subfolder: "tools/fh-nested.desktop"
        // becomes "tools-fh-nested.desktop".
        writeFile(apps + QStringLiteral("/tools/fh-nested.desktop"),
                  entryText(QStringLiteral("Nested Tool"), QStringLiteral("true %F")));
        outsideEntry = stage->path(QStringLiteral("Downloads/evil.desktop"));
        writeFile(outsideEntry, entryText(QStringLiteral("Evil"), QStringLiteral("true %F")));
        // The target comes first, then the link. This makes the outside entry reachable as
        // "applications/linked/evil.desktop", a path that looks as if it were inside.
        QFile::link(stage->path(QStringLiteral("Downloads")), apps + QStringLiteral("/linked"));
    }
    static void TearDownTestSuite()
    {
        delete stage;
        stage = nullptr;
    }

    static inline TempTree* stage = nullptr;
    static inline QString argsFile;
    static inline QString outsideEntry;
};

} // namespace

TEST_F(LaunchApp, IdsComeFromThePathBelowAnApplicationsFolderOnly)
{
    const QString apps = dataHome() + QStringLiteral("/applications");
    // A missing id means the path names no application, either because of where it lies or because
    // it does not end in ".desktop".
    const struct {
        QString path;
        std::optional<QString> id;
    } cases[] = {
        {apps + QStringLiteral("/fh-recorder.desktop"), QStringLiteral("fh-recorder.desktop")},
        {apps + QStringLiteral("/tools/fh-nested.desktop"), QStringLiteral("tools-fh-nested.desktop")},
        // Paths that only start inside the folder: one climbs out of it, one
        // passes through a linked folder that lies elsewhere.
        {apps + QLatin1Char('/') + QDir(apps).relativeFilePath(outsideEntry), std::nullopt},
        {apps + QStringLiteral("/linked/evil.desktop"), std::nullopt},
        {outsideEntry, std::nullopt},
        {apps + QStringLiteral("/fh-recorder.txt"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(platform::applicationIdForPath(c.path), c.id);
    }
}

TEST_F(LaunchApp, NamesFindEntriesOfTheApplicationsFoldersAndNothingElse)
{
    // One entry is found by four spellings: its id, its display name, its id without the suffix,
    // and its full path.
    const QString recorder = dataHome() + QStringLiteral("/applications/fh-recorder.desktop");
    EXPECT_EQ(platform::applicationPathForName(QStringLiteral("fh-recorder.desktop")), recorder);
    EXPECT_EQ(platform::applicationPathForName(QStringLiteral("Argument Recorder")), recorder);
    EXPECT_EQ(platform::applicationPathForName(QStringLiteral("fh-recorder")), recorder);
    EXPECT_EQ(platform::applicationPathForName(recorder), recorder);
    EXPECT_EQ(platform::applicationPathForName(outsideEntry), std::nullopt);
    // Listed by the desktop through the linked folder, which lies outside.
    EXPECT_EQ(platform::applicationPathForName(QStringLiteral("Evil")), std::nullopt);
    EXPECT_EQ(platform::applicationPathForName(QStringLiteral("No Such Application")), std::nullopt);
    // A null name must find nothing rather than match some entry by accident.
    EXPECT_EQ(platform::applicationPathForName(QString()), std::nullopt);
}

TEST_F(LaunchApp, AllFilesGoToTheApplicationInOneRequest)
{
    // The names hold a space, "docs/file 0.txt" to "docs/file 11.txt", so a path split into words
    // would show up as extra lines.
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files << stage->file(QStringLiteral("docs/file %1.txt").arg(i), "x");
    ASSERT_TRUE(platform::openFilesWithApplication(files, QStringLiteral("fh-recorder.desktop")));
    // The application runs as a separate process, so a successful launch does not mean that it has
    // written its arguments yet.
    ASSERT_TRUE(waitFor([] { return QFile::exists(argsFile); }, 10000));
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The script ends each line with a newline; skipping empty parts drops the piece after the
    // last one, so twelve arguments give twelve strings.
    const QStringList received = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each run of the script replaces args.txt, so one launch per file would leave a single name
    // here instead of twelve in order.
    EXPECT_EQ(received, files);

    EXPECT_FALSE(platform::openFilesWithApplication(files, QStringLiteral("fh-nobody.desktop")));
    EXPECT_FALSE(platform::openFilesWithApplication(files, QString()));
}
