// What opening an item does, by kind, over a real folder: folders and links
// to them are entered, packages and files go to their applications, and the
// preview-open types show in the preview window first.
#include "panes/OpenItems.h"

#include "model/Settings.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Checks the decision of what an open does apart from carrying it out. The type list is matched
// first on bare path strings, then decideOpen is run on rows over a real temporary folder, because
// links, packages and missing items can only be told apart on disk. Its answer is a kind plus a
// path: a plain name for a folder to enter, a resolved full path for something to open or preview,
// and an empty string otherwise. The last tests cover package detection and the start of an
// application from its desktop entry.
const QString kDefaultTypes = QStringLiteral(
    "jpg;jpeg;png;gif;tif;tiff;bmp;ico;icns;cur;xbm;psd;ai;eps;heic;svg;mov;mp4;m4v;mp3;m4a;txt;rtf;");

// Builds a row by hand, with the extension held apart from the name and without its dot: "Tool"
// and "app" stand for Tool.app. Nothing is checked against the disk, so a row may name an item
// that is not there.
std::shared_ptr<FileData> rowFor(const QString& dir, const QString& name, const QString& ext,
                                 qint64 type = FileDataTypeFile)
{
    return std::make_shared<FileData>(dir, name, ext, 0, QDateTime(), 0, type, QImage(), FileData::AddedDate{});
}

// Resolves every link in the path, including those above the temporary folder, so expected paths
// compare equal to resolved ones. Qt returns an empty string for an item that does not exist, so
// the item has to be created first.
QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

// Only the part after the last dot counts as the extension: archive.tar.gz is matched as "gz", so
// a piece "tar.gz" can't match it. The path is lower-cased and the list is not, which is why "PNG"
// in the list misses even a.png.
TEST(OpenItems, PreviewTypesCompareTheLowerCasedExtensionWithEachPiece)
{
    const struct {
        QString path;
        QString types;
        bool preview;
    } cases[] = {
        {QStringLiteral("/p/photo.jpg"), kDefaultTypes, true},
        {QStringLiteral("/p/PHOTO.JPG"), kDefaultTypes, true},
        {QStringLiteral("/p/clip.Mov"), kDefaultTypes, true},
        {QStringLiteral("/p/paper.pdf"), kDefaultTypes, false},
        // The empty piece after the final ";" takes names without extension.
        {QStringLiteral("/p/README"), kDefaultTypes, true},
        {QStringLiteral("/p/README"), QStringLiteral("jpg;png"), false},
        {QStringLiteral("/p/archive.tar.gz"), QStringLiteral("gz"), true},
        {QStringLiteral("/p/archive.tar.gz"), QStringLiteral("tar.gz"), false},
        // Pieces are not trimmed or lower-cased.
        {QStringLiteral("/p/a.png"), QStringLiteral("jpg; png"), false},
        {QStringLiteral("/p/a.png"), QStringLiteral("PNG"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.path + QLatin1Char(' ') + c.types).toStdString());
        EXPECT_EQ(isPreviewOpenType(c.path, c.types), c.preview);
    }
}

TEST(OpenItems, TheOpenDependsOnWhatTheItemResolvesTo)
{
    TempTree tree;
    const QString dir = tree.path();
    tree.folder(QStringLiteral("docs"));
    tree.symlink(QStringLiteral("docs-link"), QStringLiteral("docs"));
    // Making this file also makes the folder Tool.app around it, and that folder is the package
    // under test.
    tree.file(QStringLiteral("Tool.app/Contents/Info"));
    tree.symlink(QStringLiteral("tool-link"), QStringLiteral("Tool.app"));
    tree.file(QStringLiteral("photo.jpg"));
    tree.file(QStringLiteral("SHOT.PNG"));
    tree.file(QStringLiteral("README"));
    tree.file(QStringLiteral("paper.pdf"));
    // The link has no extension of its own. Judged by its own name it would match the empty last
    // piece of the default types and be previewed; judged by paper.pdf it goes to the application.
    tree.symlink(QStringLiteral("paper-link"), QStringLiteral("paper.pdf"));
    tree.symlink(QStringLiteral("broken"), QStringLiteral("nowhere"));

    using Kind = OpenDecision::Kind;
    const struct {
        std::shared_ptr<FileData> item;
        bool previewShown;
        OpenDecision expected;
    } cases[] = {
        {rowFor(dir, QStringLiteral(".."), QString(), FileDataTypeUpDirectory), false, {Kind::GoUp, QString()}},
        {rowFor(dir, QStringLiteral("docs"), QString(), FileDataTypeFolder), false,
         {Kind::EnterFolder, QStringLiteral("docs")}},
        // Entered under the link's own name.
        {rowFor(dir, QStringLiteral("docs-link"), QString(), FileDataTypeFolder), false,
         {Kind::EnterFolder, QStringLiteral("docs-link")}},
        {rowFor(dir, QStringLiteral("Tool"), QStringLiteral("app"), FileDataTypeFolder), false,
         {Kind::OpenPackage, canonical(dir + QStringLiteral("/Tool.app"))}},
        {rowFor(dir, QStringLiteral("tool-link"), QString(), FileDataTypeFolder), false,
         {Kind::OpenPackage, canonical(dir + QStringLiteral("/Tool.app"))}},
        {rowFor(dir, QStringLiteral("photo"), QStringLiteral("jpg")), false,
         {Kind::ShowPreview, canonical(dir + QStringLiteral("/photo.jpg"))}},
        // The second open, with the preview on screen, goes to the application.
        {rowFor(dir, QStringLiteral("photo"), QStringLiteral("jpg")), true,
         {Kind::OpenFile, canonical(dir + QStringLiteral("/photo.jpg"))}},
        {rowFor(dir, QStringLiteral("SHOT"), QStringLiteral("PNG")), false,
         {Kind::ShowPreview, canonical(dir + QStringLiteral("/SHOT.PNG"))}},
        {rowFor(dir, QStringLiteral("README"), QString()), false,
         {Kind::ShowPreview, canonical(dir + QStringLiteral("/README"))}},
        {rowFor(dir, QStringLiteral("paper"), QStringLiteral("pdf")), false,
         {Kind::OpenFile, canonical(dir + QStringLiteral("/paper.pdf"))}},
        // A link opens its target, whose extension decides.
        {rowFor(dir, QStringLiteral("paper-link"), QString()), false,
         {Kind::OpenFile, canonical(dir + QStringLiteral("/paper.pdf"))}},
        {rowFor(dir, QStringLiteral("broken"), QString()), false, {Kind::Nothing, QString()}},
        {rowFor(dir, QStringLiteral("vanished"), QStringLiteral("txt")), false, {Kind::Nothing, QString()}},
        {nullptr, false, {Kind::Nothing, QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item ? c.item->getFileName().toStdString() : std::string("no item"));
        // The row may be null, and the answer is then Nothing. The flag for a visible preview
        // matters for preview types only: the same photo.jpg gives ShowPreview with false and
        // OpenFile with true.
        const OpenDecision decision = decideOpen(c.item.get(), dir, c.previewShown, kDefaultTypes);
        // Compared as numbers so that a failure prints readable values for the enum.
        EXPECT_EQ(int(decision.kind), int(c.expected.kind));
        EXPECT_EQ(decision.path, c.expected.path);
    }
}

// Two things must hold: the path is an existing folder, and its extension is a bundle one in
// whatever case, as Slides.KEY shows. A plain file called fake.app fails the first, photos.d the
// second.
TEST(OpenItems, OnlyFoldersWithABundleExtensionArePackages)
{
    TempTree tree;
    tree.folder(QStringLiteral("Tool.app"));
    tree.folder(QStringLiteral("Slides.KEY"));
    tree.folder(QStringLiteral("photos.d"));
    tree.file(QStringLiteral("fake.app"));
    EXPECT_TRUE(isFilePackageAtPath(tree.path(QStringLiteral("Tool.app"))));
    EXPECT_TRUE(isFilePackageAtPath(tree.path(QStringLiteral("Slides.KEY"))));
    EXPECT_FALSE(isFilePackageAtPath(tree.path(QStringLiteral("photos.d"))));
    EXPECT_FALSE(isFilePackageAtPath(tree.path(QStringLiteral("fake.app"))));
    EXPECT_FALSE(isFilePackageAtPath(tree.path(QStringLiteral("missing.app"))));
}

// A desktop entry of the applications folders is an application: opening it
// starts that application (here a script that leaves a mark).
TEST(OpenItems, ADesktopEntryOfTheApplicationsFoldersStartsItsApplication)
{
    TempTree tree;
    const QString mark = tree.path(QStringLiteral("started"));
    const QString script =
        tree.file(QStringLiteral("start.sh"), "#!/bin/sh\ntouch '" + QFile::encodeName(mark) + "'\n", 0700);
    // The variable has to be set before the tests run: an unset one reads as an empty string and
    // would turn this path into /applications.
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    QDir().mkpath(apps);
    const QString entry = apps + QStringLiteral("/fh-open-test.desktop");
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Open Test\nExec=" + QFile::encodeName(script) + "\n");
    // Closing writes out the buffered text, so the entry is complete on disk before it is read for
    // the launch.
    file.close();

    EXPECT_TRUE(openWithWorkspace(entry));
    // The script runs in a process of its own and may leave its mark after the call has returned,
    // hence the wait of up to ten seconds.
    EXPECT_TRUE(waitFor([&] { return QFile::exists(mark); }, 10000));
}
