// The naming rules the folder loader applies to every entry.
#include "panes/FileViewControllerEntries.h"
#include "model/FileData.h"
#include "platform/NativeName.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// Every name is kept; one that is not well-formed UTF-8 keeps its bytes as
// escapes, and its text turns back into the very same bytes.
TEST(FileViewEntries, EveryNameKeepsItsBytes)
{
    const struct {
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"plain.txt", true},
        {"\xED\x95\x9C\xEA\xB8\x80.txt", true},   // Hangul
        {"\xF0\x9F\x93\x81", true},               // U+1F4C1, four bytes
        {"bad-\xFF.txt", false},
        {"\xC0\xAF", false},                      // overlong "/"
        {"\xE0\x80\xAF", false},                  // overlong, three bytes
        {"\xED\xA0\x80", false},                  // a surrogate
        {"\xF4\x90\x80\x80", false},              // beyond U+10FFFF
        {"cut-\xE2\x82", false},                  // truncated at the end
        {"\xE2\x28\xA1", false},                  // bad continuation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const QString name = platform::fromNative(c.bytes);
        EXPECT_EQ(platform::hasEscapedBytes(name), !c.valid);
        EXPECT_EQ(platform::toNative(name), c.bytes);
    }
}

TEST(FileViewEntries, PackagesAreKnownBundleFolders)
{
    for (const char* name : {"Mail.app", "X.BUNDLE", "a.b.framework", "Notes.rtfd", "Library.photoslibrary"})
        EXPECT_TRUE(fileview::isPackageName(QString::fromUtf8(name))) << name;
    for (const char* name : {"app", ".app", "apps.", "x.apps", "Documents"})
        EXPECT_FALSE(fileview::isPackageName(QString::fromUtf8(name))) << name;
}

// The loader's media test answers what the record's image and movie tests
// and "pdf" answer, for every entry of their lists in any case and for names
// that are not on them.
TEST(FileViewEntries, MediaExtensionsAreTheImageAndMovieListsAndPdf)
{
    QStringList exts = {QString(), QStringLiteral("peg"), QStringLiteral("jpgx"), QStringLiteral("txt"),
                        QStringLiteral("mp3"), QStringLiteral("heics"), QStringLiteral("\u212Akv"),
                        QString::fromUtf8("j\xC3\xA9g"), QStringLiteral("PdF")};
    for (const char* known : {"jpg", "jpeg", "png", "gif", "tif", "tiff", "bmp", "ico", "icns", "cur", "xbm", "psd",
                              "ai", "eps", "heic", "svg", "mov", "avi", "mp4", "mkv", "wmv", "mpg", "m4v", "pdf"}) {
        const QString ext = QString::fromLatin1(known);
        exts << ext << ext.toUpper() << ext.left(1).toUpper() + ext.mid(1);
    }
    for (const QString& ext : std::as_const(exts)) {
        const bool expected = isImageExtension(ext) || isMovieExtension(ext)
                              || ext.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
        EXPECT_EQ(fileview::isMediaExtension(ext), expected) << ext.toStdString();
    }
    EXPECT_TRUE(fileview::isMediaExtension(QStringLiteral("JPEG")));
    EXPECT_FALSE(fileview::isMediaExtension(QStringLiteral("mp3")));
}

} // namespace
