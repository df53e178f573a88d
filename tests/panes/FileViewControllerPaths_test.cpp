// The text operations on the paths a file view is given: standardised as
// they are entered, so no "." or ".." reaches a label or a later step.
#include "panes/FileViewControllerPaths.h"

#include <gtest/gtest.h>

namespace {

// Checks path handling as plain text, on paths the tests do not create. An absolute path drops a
// ".." that would climb above the root, while a relative one keeps it once there is no name left
// to cancel: "a/../../x" becomes "../x", and "a/.." becomes empty. The label and parent functions
// are held to the same rule.
TEST(FileViewPaths, EnteredPathsAreStandardisedAsText)
{
    const struct {
        const char* path;
        const char* standardized;
    } cases[] = {
        {"/", "/"},
        {"", ""},
        {"/a/b", "/a/b"},
        {"/a/b/", "/a/b"},
        {"//a///b//", "/a/b"},
        {"/a/./b/.", "/a/b"},
        {"/a/b/..", "/a"},
        {"/a/b/../..", "/"},
        {"/..", "/"},
        {"/../a/../../b", "/b"},
        {"/a/b/../c/./d/..", "/a/c"},
        {"name", "name"},
        {"a/../b", "b"},
        {"a/..", ""},
        {"../x", "../x"},
        {"a/../../x", "../x"},
        {"/a/...", "/a/..."},
        {"/a/..b/.c", "/a/..b/.c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileview::standardizedPath(QString::fromUtf8(c.path)).toStdString(), c.standardized);
    }
}

TEST(FileViewPaths, LabelsAndParentsNeverShowDots)
{
    EXPECT_EQ(fileview::lastPathComponent(QStringLiteral("/a/b/..")), QStringLiteral("a"));
    EXPECT_EQ(fileview::lastPathComponent(QStringLiteral("/a/b/.")), QStringLiteral("b"));
    EXPECT_EQ(fileview::lastPathComponent(QStringLiteral("/")), QStringLiteral("/"));
    // The dots are resolved before the last part is removed: "/a/b/.." is "/a", and its parent is
    // the root.
    EXPECT_EQ(fileview::deletingLastPathComponent(QStringLiteral("/a/b/..")), QStringLiteral("/"));
    EXPECT_EQ(fileview::deletingLastPathComponent(QStringLiteral("/a")), QStringLiteral("/"));
    // The root is its own parent, so a walk upwards has to stop there by itself.
    EXPECT_EQ(fileview::deletingLastPathComponent(QStringLiteral("/")), QStringLiteral("/"));
}

} // namespace
