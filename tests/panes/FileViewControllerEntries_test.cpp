// The naming rules the folder loader applies to every entry.
#include "panes/FileViewControllerEntries.h"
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

} // namespace
