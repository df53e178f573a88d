// The folder tree's nodes over real folders: which entries are child folders,
// in what order, hidden names, re-reads, long link texts, names that are not
// UTF-8 and folders that cannot be read.
#include "model/Settings.h"
#include "panes/DirData.h"
#include "platform/NativeName.h"
#include "support/TempTree.h"

#include <QDir>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The node of an absolute path below a root node of "/", read level by level.
DirData* nodeAt(DirData& root, const QString& path)
{
    // Walks down one name at a time: "/a/b" asks the root for "a" and that node for "b", while "/"
    // has no parts and gives the root itself. Each level is read before the lookup, so the walk
    // does not depend on childNamed reading it.
    DirData* node = &root;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        node->children();
        node = node->childNamed(part);
        // Null also when a part of the path is a dot folder and hidden items are off, so the
        // temporary folder's own path must have none.
        if (!node)
            return nullptr;
    }
    // The node found is read as well. Folders made after this call are therefore missing from it
    // until refresh.
    node->children();
    return node;
}

// Keeps the order of the nodes; callers that do not test the order sort the result.
QStringList childNames(DirData* node)
{
    QStringList names;
    for (const auto& child : node->children())
        names << child->relativePath();
    return names;
}

// The entries the kernel lists for a folder, in its order, "." and ".." left out.
QStringList readdirOrder(const QString& folder)
{
    QStringList names;
    DIR* dir = opendir(platform::toNative(folder).constData());
    // A folder that cannot be opened gives a null dir, and the loop ends at once with an empty
    // list.
    while (const dirent* entry = dir ? readdir(dir) : nullptr) {
        const QString name = platform::fromNative(QByteArray(entry->d_name));
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    if (dir)
        closedir(dir);
    return names;
}

class DirDataTest : public ::testing::Test {
protected:
    // The setting is shared by the whole process, so it is set before and after each test.
    void SetUp() override { appSettings->setIsShowingHiddenItems(false); }
    void TearDown() override { appSettings->setIsShowingHiddenItems(false); }

    TempTree tree;
    // A root of the test's own, not the shared rootItem, so no test sees children read by an
    // earlier one.
    DirData root{QStringLiteral("/"), nullptr};
};

// A link counts as a child folder when its text, resolved from the folder that holds it, names a
// real folder. Links to a file, to nothing or to another link are left out.
TEST_F(DirDataTest, FoldersAndLinksWhoseTextNamesAFolderAreChildren)
{
    tree.folder("top/plain");
    tree.folder("top/sibling");
    tree.file("top/file.txt", "x");
    tree.symlink("top/toSibling", "sibling");
    tree.symlink("top/upAndBack", "../top/sibling");
    tree.symlink("top/absolute", tree.path("top/plain"));
    tree.symlink("top/toFile", "file.txt");
    tree.symlink("top/dangling", "nowhere");
    // The item a link names is looked at without following it further.
    tree.symlink("top/toLinkToFolder", "toSibling");

    DirData* top = nodeAt(root, tree.path("top"));
    ASSERT_NE(top, nullptr);
    QStringList names = childNames(top);
    names.sort();
    EXPECT_EQ(names, (QStringList{"absolute", "plain", "sibling", "toSibling", "upAndBack"}));
    EXPECT_EQ(top->childNamed("toSibling")->fullPath(), tree.path("top/toSibling"));
    EXPECT_EQ(top->childNamed("toSibling")->parent(), top);
    // Reading a folder makes nodes for its children without reading those in turn.
    EXPECT_FALSE(top->childNamed("toSibling")->isRead());
}

TEST_F(DirDataTest, ChildrenComeInTheFileSystemsOrder)
{
    // 37 and 60 share no factor, so the sixty names all differ and are made out of order: f00,
    // f37, f14 and so on. A listing sorted by name or by creation would then be likely to stand
    // out.
    for (int i = 0; i < 60; ++i)
        tree.folder(QStringLiteral("many/f%1").arg((i * 37) % 60, 2, 10, QLatin1Char('0')));
    DirData* many = nodeAt(root, tree.path("many"));
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(childNames(many), readdirOrder(tree.path("many")));
}

// One value of the setting with the names expected under it; the name becomes the end of the
// test's name.
struct HiddenCase {
    const char* name;
    bool showHidden;
    QStringList expected;
};

class DirDataHidden : public DirDataTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(DirDataHidden, DotNamesFollowTheSetting)
{
    tree.folder("h/.Trash");
    tree.folder("h/.config");
    tree.folder("h/visible");
    // Set before the node is read, since the names are filtered when a folder is read.
    appSettings->setIsShowingHiddenItems(GetParam().showHidden);
    DirData* node = nodeAt(root, tree.path("h"));
    ASSERT_NE(node, nullptr);
    QStringList names = childNames(node);
    names.sort();
    EXPECT_EQ(names, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, DirDataHidden,
                         ::testing::Values(HiddenCase{"Hidden", false, {"visible"}},
                                           HiddenCase{"Shown", true, {".Trash", ".config", "visible"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirDataTest, RefreshReadsAgainWithNewNodes)
{
    tree.folder("r/old");
    DirData* node = nodeAt(root, tree.path("r"));
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(childNames(node), QStringList{"old"});
    // The number is kept instead of the node's address, because refresh replaces the nodes.
    const quint64 before = node->childNamed("old")->serial();
    tree.folder("r/new");
    // Read once: the new folder is not seen until a re-read.
    EXPECT_EQ(node->numberOfChildren(), 1);
    node->refresh();
    QStringList names = childNames(node);
    names.sort();
    EXPECT_EQ(names, (QStringList{"new", "old"}));
    EXPECT_NE(node->childNamed("old")->serial(), before);
}

TEST_F(DirDataTest, LongLinkTextsAndNamesThatAreNotTextWork)
{
    tree.folder("l/target");
    // A link text far longer than the first buffer readlink is given.
    QString longText;
    // Each "./" stays in the same folder, so the text grows to 1500 characters and still leads to
    // target.
    while (longText.size() < 1500)
        longText += QStringLiteral("./");
    tree.symlink("l/far", longText + QStringLiteral("target"));
    // A lone 0xE9 byte is "é" in Latin-1 but not valid UTF-8. The path is put together as bytes
    // and given to mkdir directly, so no conversion can change it.
    const QByteArray latin1 = platform::toNative(tree.path("l")) + "/caf\xe9";
    ASSERT_EQ(mkdir(latin1.constData(), 0755), 0);

    DirData* node = nodeAt(root, tree.path("l"));
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->childNamed("far"), nullptr);
    DirData* cafe = node->childNamed(platform::fromNative(QByteArray("caf\xe9")));
    ASSERT_NE(cafe, nullptr);
    // The name must survive the way from bytes to text and back unchanged, or the folder could be
    // listed but not opened.
    EXPECT_EQ(platform::toNative(cafe->fullPath()), latin1);
    // Names compare exactly: another letter case is another folder.
    EXPECT_EQ(node->childNamed("TARGET"), nullptr);
    // The temporary folder's clean-up cannot spell the name.
    rmdir(latin1.constData());
}

TEST_F(DirDataTest, AFolderThatCannotBeOpenedHasNoChildrenAndSaysSo)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    tree.folder("locked/inside");
    ASSERT_EQ(chmod(platform::toNative(tree.path("locked")).constData(), 0), 0);
    DirData* parent = nodeAt(root, tree.path(""));
    ASSERT_NE(parent, nullptr);
    DirData* locked = parent->childNamed("locked");
    ASSERT_NE(locked, nullptr);
    // The node has not been read so far, so the count below is its first read and the message
    // falls inside the capture.
    testing::internal::CaptureStderr();
    EXPECT_EQ(locked->numberOfChildren(), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // Opened again so that the temporary folder can be removed.
    chmod(platform::toNative(tree.path("locked")).constData(), 0755);
    EXPECT_EQ(said, "cannot open directory: " + tree.path("locked").toStdString() + "\n");
    // A failed read also counts as a read.
    EXPECT_TRUE(locked->isRead());
}

TEST_F(DirDataTest, TheRootIsSlashAndPathsJoinBelowIt)
{
    EXPECT_EQ(root.relativePath(), "/");
    // Joining must not double the slash: a child of the root is "/tmp", not "//tmp".
    EXPECT_EQ(root.fullPath(), "/");
    DirData* tmp = nodeAt(root, tree.path());
    ASSERT_NE(tmp, nullptr);
    EXPECT_EQ(tmp->fullPath(), tree.path());
    // Both calls give the same node, so the tree is shared by those who ask for it.
    EXPECT_EQ(DirData::rootItem(), DirData::rootItem());
    EXPECT_EQ(DirData::rootItem()->fullPath(), "/");
}

} // namespace
