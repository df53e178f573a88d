// Local file URIs of native paths: made from the path's bytes, and read back
// only when they name a file of this machine.
#include "platform/FileUri.h"
#include "platform/NativeName.h"

#include <gtest/gtest.h>

namespace {

// Checks the two directions between native paths and file URIs. The first test encodes each path,
// compares the exact URI, then decodes it and expects the starting bytes again. The second feeds
// hand-written URIs to the decoder alone, including forms the encoder is not shown to make, such
// as a localhost host or a single slash.
TEST(FileUri, PathsBecomePercentEncodedBytes)
{
    const struct {
        QByteArray path;
        QByteArray uri;
    } cases[] = {
        {"/", "file:///"},
        {"/home/u/a b.txt", "file:///home/u/a%20b.txt"},
        {"/x/100%#?.txt", "file:///x/100%25%23%3F.txt"},
        {"/a'b;$(c)\"d", "file:///a'b;$(c)%22d"},
        {"/\xc3\xbc", "file:///%C3%BC"},
        {"/caf\xe9/\xff", "file:///caf%E9/%FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toHex().toStdString());
        const QString path = platform::fromNative(c.path);
        EXPECT_EQ(platform::fileUriForPath(path), c.uri);
        const std::optional<QString> back = platform::pathFromFileUri(c.uri);
        ASSERT_TRUE(back);
        // Compared as bytes, since /caf\xe9/\xff is not valid UTF-8 and must still survive the
        // round trip.
        EXPECT_EQ(platform::toNative(*back), c.path);
    }
}

// Scheme case and surrounding white space are forgiven. A missing path, a foreign host, an encoded
// NUL, a query or a fragment refuses the whole URI, with nothing cut off to rescue it.
TEST(FileUri, OnlyLocalAbsoluteFilesAreRead)
{
    const struct {
        const char* uri;
        const char* path; // nullptr: refused
    } cases[] = {
        {"file:///a/b", "/a/b"},
        {"FILE:///a/b", "/a/b"},
        {"file://localhost/a/b", "/a/b"},
        {"file:/a/b", "/a/b"},
        {"  file:///a/b\r", "/a/b"},
        {"file://server/a/b", nullptr},
        {"sftp://host/a", nullptr},
        {"file://", nullptr},
        {"file:a/b", nullptr},
        {"file:///a%00b", nullptr},
        {"file:///a/b?x=1", nullptr},
        {"file:///a/b#frag", nullptr},
        {"/a/b", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        const std::optional<QString> path = platform::pathFromFileUri(QByteArray(c.uri));
        if (!c.path) {
            EXPECT_FALSE(path);
            continue;
        }
        ASSERT_TRUE(path);
        EXPECT_EQ(path->toStdString(), c.path);
    }
}

} // namespace
