// What a drop is allowed to name: our own list only from this process, else
// local file URIs decoded to the path's bytes, nothing remote or relative.
#include "platform/ClipboardFileList.h"
#include "platform/NativeName.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Runs a table of drops through fileListFromDrop, each row giving a URI list, an own list, the
// source and the expected result. The test builds the MIME data from the row, calls the function
// once and compares paths and cut. Rows that hold both forms show which one wins: the own list for
// a drag of this process, the URIs for any other.
struct DropCase {
    const char* name;
    QByteArray uriList;
    QStringList ownList; // empty: no own type
    bool fromThisProcess;
    QStringList expected; // empty: nothing
    bool cut = false;
};

class FileListFromDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(FileListFromDrop, TakesOnlyWhatTheSourceMayName)
{
    const DropCase& row = GetParam();
    QMimeData data;
    // An empty field leaves its type out of the data altogether, so a row can offer one form
    // alone.
    if (!row.uriList.isEmpty())
        data.setData("text/uri-list", row.uriList);
    if (!row.ownList.isEmpty())
        data.setData(platform::fileListMimeType, platform::encodePathArray(row.ownList));
    const auto list = platform::fileListFromDrop(&data, row.fromThisProcess);
    if (row.expected.isEmpty()) {
        EXPECT_FALSE(list.has_value());
        return;
    }
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->paths, row.expected);
    EXPECT_EQ(list->cut, row.cut);
}

// The byte e9 alone is not valid UTF-8, so the expected name is made with fromNative instead of a
// text literal.
const QString latin1Name = platform::fromNative(QByteArray("/tmp/caf\xe9"));

// The cut marker is spelled out in these rows, which ties the reader to that exact text: /tmp/a
// plus the marker gives one path with cut set.
INSTANTIATE_TEST_SUITE_P(
    Drops, FileListFromDrop,
    ::testing::Values(
        DropCase{"LocalUris", "file:///tmp/a.txt\r\nfile://localhost/tmp/b%20c.txt\r\n", {}, false,
                 {"/tmp/a.txt", "/tmp/b c.txt"}},
        DropCase{"CommentsAndBlankLinesSkipped", "# from a file manager\r\n\r\nfile:///tmp/a\r\n", {}, false,
                 {"/tmp/a"}},
        DropCase{"BytesThatAreNotTextKept", "file:///tmp/caf%E9\r\n", {}, false, {latin1Name}},
        DropCase{"RemoteAndOtherSchemesIgnored",
                 "http://example.org/a\r\nfile://server/etc/passwd\r\nsmb://x/y\r\nfile:relative\r\n", {}, false, {}},
        DropCase{"NulInsideThePathIgnored", "file:///tmp/a%00b\r\n", {}, false, {}},
        DropCase{"OwnListFromThisProcess", "file:///tmp/other\r\n", {"/tmp/a", "/!@#$/CUT_MAGIC"}, true, {"/tmp/a"},
                 true},
        DropCase{"OwnListFromElsewhereIgnored", "file:///tmp/real\r\n", {"/etc/shadow", "/!@#$/CUT_MAGIC"}, false,
                 {"/tmp/real"}},
        DropCase{"OwnListAloneFromElsewhereNamesNothing", {}, {"/etc/shadow"}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
