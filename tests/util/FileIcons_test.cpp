// File icons: the type by name, and who may draw them.
#include "util/FileIcons.h"

#include "support/TempTree.h"

#include <QMimeDatabase>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(FileIcons, TheTypeOfANameIsTheDatabasesEvenWhenAnswersAreKept)
{
    // Twice over: the second pass answers from what the first one kept, and
    // a kept answer must never stand in for a name whose type depends on
    // more than its extension ("CMakeLists.txt" after "notes.txt").
    const QStringList names = {"notes.txt", "CMakeLists.txt", "Makefile", "makefile", "Makefile.am", "README",
                               "README.md", "x.md", "core", "a.tar.gz", "b.gz", "photo.JPG", "p.jpg", "main.C",
                               "main.c", "libx.so.1", "ls.1", "draft~", "noext", ".bashrc", "a.b.c.png"};
    const QMimeDatabase database;
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& name : names) {
            // MatchExtension goes by the name alone, so none of these files has to exist.
            const QMimeType type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
            const fileicons::IconName icon = fileicons::forFileName(name);
            EXPECT_EQ(icon.specific, type.iconName()) << name.toStdString();
            EXPECT_EQ(icon.generic, type.genericIconName()) << name.toStdString();
        }
    }
}

TEST(FileIcons, WorkersGetOnlyWhatTheMainThreadHasDrawn)
{
    // The two names differ in both parts, so drawing the first cannot supply a picture for the
    // second through a shared generic name.
    const fileicons::IconName drawn{QStringLiteral("x-test-drawn"), QStringLiteral("image-x-generic")};
    const fileicons::IconName never{QStringLiteral("x-test-never"), QStringLiteral("video-x-generic")};
    const QImage onMain = fileicons::image(drawn, QSize(22, 22));
    // A null image here would make the later comparison with the worker's result meaningless, so
    // the test stops.
    ASSERT_FALSE(onMain.isNull());
    EXPECT_EQ(onMain.size(), QSize(22, 22));
    QImage seenDrawn;
    QImage seenNever;
    QThread* worker = QThread::create([&] {
        seenDrawn = fileicons::image(drawn, QSize(22, 22));
        seenNever = fileicons::image(never, QSize(22, 22));
    });
    worker->start();
    // Joining the worker before the images are read makes its writes visible here without a lock.
    // The main thread handles no events meanwhile, so the worker must get its answers without help
    // from it.
    worker->wait();
    delete worker;
    EXPECT_EQ(seenDrawn, onMain);
    EXPECT_TRUE(seenNever.isNull());
}

TEST(FileIcons, FoldersPackagesAndFilesByPath)
{
    TempTree tree;
    const QSize size(22, 22);
    // A folder named like a photo must still get the folder icon: what is on disk outranks the
    // extension.
    EXPECT_EQ(fileicons::imageForPath(tree.folder(QStringLiteral("photos.jpg")), size),
              fileicons::image(fileicons::folder(), size));
    EXPECT_EQ(fileicons::imageForPath(tree.folder(QStringLiteral("Tool.app")), size),
              fileicons::image(fileicons::package(), size));
    // The link has no extension to go by and points at the folder made above, so the folder icon
    // shows that links are followed.
    EXPECT_EQ(fileicons::imageForPath(tree.symlink(QStringLiteral("link"), tree.path(QStringLiteral("photos.jpg"))), size),
              fileicons::image(fileicons::folder(), size));
    EXPECT_EQ(fileicons::imageForPath(tree.file(QStringLiteral("notes.txt")), size),
              fileicons::image(fileicons::forFileName(QStringLiteral("notes.txt")), size));
    // Guards the comparisons above: if folders and text files shared one picture, those would pass
    // even with the wrong kind chosen.
    EXPECT_NE(fileicons::image(fileicons::folder(), size), fileicons::image(fileicons::forFileName(QStringLiteral("notes.txt")), size));
}

} // namespace
