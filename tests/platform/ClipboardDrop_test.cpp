// What a drop offers: our own file list only from a drag of this program, and
// from anywhere else only local file URIs, decoded to their bytes.
#include "platform/ClipboardFileList.h"
#include "platform/NativeName.h"

#include <QMimeData>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Feeds hand-built MIME data to fileListFromDrop and compares the optional list it returns with
// the paths a drop may name. A table of URI lists runs through one parameterised test, each row
// once as this program's drag and once as a foreign one, since without our own type the answer
// must not depend on the source. The later tests put our own type beside or instead of the URIs,
// and send what fileListMimeData writes back through the reader.
const QString ownType = QString::fromLatin1(platform::fileListMimeType);
const QString marker = QString::fromLatin1(platform::cutMarkerPath);

// The caller owns the result and keeps it alive while fileListFromDrop works on the raw pointer.
std::unique_ptr<QMimeData> uriList(const QByteArray& lines)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"), lines);
    return data;
}

struct UriCase {
    const char* name;
    QByteArray lines;
    QList<QByteArray> paths; // native bytes; empty: nothing to drop
};

class DroppedUris : public ::testing::TestWithParam<UriCase> {};

TEST_P(DroppedUris, OnlyLocalAbsoluteFilesCount)
{
    const UriCase& c = GetParam();
    const auto data = uriList(c.lines);
    for (const bool ours : {false, true}) {
        SCOPED_TRACE(ours ? "from this program" : "from another program");
        const std::optional<platform::PastedFileList> list = platform::fileListFromDrop(data.get(), ours);
        if (c.paths.isEmpty()) {
            EXPECT_FALSE(list);
            // Not a return: the same row must still run with the other value of ours.
            continue;
        }
        ASSERT_TRUE(list);
        QList<QByteArray> bytes;
        // Compared as bytes, because a name may hold bytes that are not UTF-8: %E6%96%87%FF%20z
        // must come back as e6 96 87 ff, a space and z.
        for (const QString& path : list->paths)
            bytes << platform::toNative(path);
        EXPECT_EQ(bytes, c.paths);
        EXPECT_FALSE(list->cut);
    }
}

// A refused line does not spoil its neighbours: HttpBesideAFile still yields /ok. In
// QueryOrFragment both lines are refused, so there is no list at all.
INSTANTIATE_TEST_SUITE_P(
    Table, DroppedUris,
    ::testing::Values(
        UriCase{"Plain", "file:///home/u/a.txt\r\n", {"/home/u/a.txt"}},
        UriCase{"SeveralWithComment", "# from a test\r\nfile:///a\r\nfile:///b/c d\r\n", {"/a", "/b/c d"}},
        UriCase{"PercentBytesStayBytes", "file:///x/%E6%96%87%FF%20z\n", {"/x/\xe6\x96\x87\xff z"}},
        UriCase{"Localhost", "file://localhost/etc/hosts\r\n", {"/etc/hosts"}},
        UriCase{"LocalhostAnyCase", "FILE://LocalHost/etc/hosts\r\n", {"/etc/hosts"}},
        UriCase{"EmptyHostOnly", "file:/single/slash\r\n", {"/single/slash"}},
        UriCase{"OtherHost", "file://server/share/f\r\n", {}},
        UriCase{"Http", "http://example.org/a.txt\r\nhttps://example.org/b\r\n", {}},
        UriCase{"HttpBesideAFile", "http://example.org/a.txt\r\nfile:///ok\r\n", {"/ok"}},
        UriCase{"Relative", "file:relative/path\r\n", {}},
        UriCase{"NulInside", "file:///a%00b\r\n", {}},
        UriCase{"QueryOrFragment", "file:///a?b\r\nfile:///c#d\r\n", {}},
        UriCase{"Nothing", "", {}}),
    [](const ::testing::TestParamInfo<UriCase>& info) { return std::string(info.param.name); });

TEST(DroppedFileList, OurOwnTypeCountsOnlyFromThisProgram)
{
    auto data = std::make_unique<QMimeData>();
    // The marker sits between two paths to show that its position does not matter: it sets cut and
    // is left out of paths, so three entries give two paths.
    data->setData(ownType, platform::encodePathArray({"/mine/one", marker, "/mine/two"}));
    data->setData(QStringLiteral("text/uri-list"), "file:///theirs/three\r\n");

    // Our drag: our array, with its cut.
    std::optional<platform::PastedFileList> list = platform::fileListFromDrop(data.get(), true);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->paths, (QStringList{"/mine/one", "/mine/two"}));
    EXPECT_TRUE(list->cut);

    // Another program's drag may carry our type: it is not read, and no cut
    // comes from outside.
    list = platform::fileListFromDrop(data.get(), false);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->paths, QStringList{"/theirs/three"});
    EXPECT_FALSE(list->cut);

    // Our type alone from another program names nothing: it is never read.
    auto ownOnly = std::make_unique<QMimeData>();
    ownOnly->setData(ownType, platform::encodePathArray({"/etc/shadow"}));
    EXPECT_FALSE(platform::fileListFromDrop(ownOnly.get(), false));

    // Once the marker is taken out no path remains, and the answer is no list rather than an empty
    // one with cut set.
    auto markerOnly = std::make_unique<QMimeData>();
    markerOnly->setData(ownType, platform::encodePathArray({marker}));
    EXPECT_FALSE(platform::fileListFromDrop(markerOnly.get(), true));
    EXPECT_FALSE(platform::fileListFromDrop(markerOnly.get(), false));
    EXPECT_FALSE(platform::fileListFromDrop(nullptr, true));
}

TEST(DroppedFileList, WhatACopyWritesReadsBackAsTheSamePaths)
{
    const QStringList paths = {"/home/u/a b.txt", QString::fromUtf8("/home/u/\xc3\xbc\xe6\x96\x87")};
    const std::unique_ptr<QMimeData> data(platform::fileListMimeData(paths, false));
    // The foreign pass cannot use our own type, so it succeeds only if the copy also wrote a URI
    // list. Both forms must give equal paths in the same order.
    for (const bool ours : {true, false}) {
        const std::optional<platform::PastedFileList> list = platform::fileListFromDrop(data.get(), ours);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->paths, paths);
        EXPECT_FALSE(list->cut);
    }
}

} // namespace
