// The file list on the clipboard (our own type and the desktop's), the job a
// paste builds from it, the names a paste into the items' own folder takes,
// the same-folder and sub-folder tests, and paste as aliases, over real
// temporary folders.
#include "app/FilePasteboard.h"
#include "platform/NativeName.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The marker is one more entry inside our own list, not a separate type, so it has to be taken out
// again before the entries are used as paths.
const QString ownType = QString::fromLatin1(platform::fileListMimeType);
const QString marker = QString::fromLatin1(platform::cutMarkerPath);

// Holds exactly one type, so a test that reads it back knows which format the answer came from.
std::unique_ptr<QMimeData> mimeWith(const QString& type, const QByteArray& bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(type, bytes);
    return data;
}

} // namespace

// Writes the same three names once as a copy and once as a cut, then checks each format on its own
// before the combined read.
TEST(FilePasteboard, WritesOurListAndTheDesktopsTypes)
{
    // Names that break naive encodings: blanks, non-ASCII, a line break.
    const QStringList paths = {"/home/u/a b.txt", QString::fromUtf8("/home/u/\xc3\xbc\xe6\x96\x87"),
                               "/home/u/line\nbreak"};
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copy");
        const std::unique_ptr<QMimeData> data(platform::fileListMimeData(paths, cut));

        // An empty optional means the bytes did not decode, so this is asserted before the value
        // is used.
        const std::optional<QStringList> own = platform::decodePathArray(data->data(ownType));
        ASSERT_TRUE(own);
        // A cut adds the marker as a fourth entry after the three paths; a copy holds the paths
        // alone.
        EXPECT_EQ(*own, cut ? paths + QStringList{marker} : paths);

        // The text never names the marker: each path and a line break.
        EXPECT_EQ(data->text(), paths.join('\n') + '\n');
        QStringList fromUrls;
        for (const QUrl& url : data->urls())
            fromUrls << url.toLocalFile();
        EXPECT_EQ(fromUrls, paths);
        // The word comes first, then one URI for each path with no line break at the end: 1 + 3 =
        // 4 pieces. The break inside the third name must be percent-encoded, or the split would
        // give a fifth.
        const QList<QByteArray> copied = data->data("x-special/gnome-copied-files").split('\n');
        ASSERT_EQ(copied.size(), 4);
        EXPECT_EQ(copied.at(0), cut ? "cut" : "copy");
        // Index 0 is the word, so path 2 stands at index 3.
        EXPECT_EQ(QUrl::fromEncoded(copied.at(3)).toLocalFile(), paths.at(2));

        // The reader turns the marker into the flag: the paths come back without it, and the flag
        // alone tells a cut from a copy.
        const std::optional<platform::PastedFileList> read = platform::fileListFromMimeData(data.get());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->paths, paths);
        EXPECT_EQ(read->cut, cut);
    }
}

// A name that is not UTF-8 comes back from every type with its own bytes:
// as data in our list, percent-encoded in the URI lists.
TEST(FilePasteboard, NamesThatAreNotUtf8KeepTheirBytes)
{
    // The bytes E9 and FF are not valid UTF-8 here. An ordinary UTF-8 conversion would replace
    // them, so the name goes through fromNative and is checked again through toNative.
    const QString odd = platform::fromNative(QByteArray("/home/u/caf\xe9 \xff.txt"));
    const QStringList paths = {QStringLiteral("/home/u/plain"), odd};
    const std::unique_ptr<QMimeData> data(platform::fileListMimeData(paths, false));

    EXPECT_EQ(platform::decodePathArray(data->data(ownType)), paths);
    // The raw byte E9 becomes %E9, not the %C3%A9 that a re-encoded letter would give. Each URI
    // ends with CR LF, the last one too.
    EXPECT_EQ(data->data("text/uri-list"), QByteArray("file:///home/u/plain\r\nfile:///home/u/caf%E9%20%FF.txt\r\n"));
    EXPECT_TRUE(data->data("x-special/gnome-copied-files").endsWith("\nfile:///home/u/caf%E9%20%FF.txt"));
    // Plain text is the one format that loses the bytes: each becomes U+FFFD, written EF BF BD in
    // UTF-8, so the name can't be recovered from it.
    EXPECT_EQ(data->text(), QString::fromUtf8("/home/u/plain\n/home/u/caf\xEF\xBF\xBD \xEF\xBF\xBD.txt\n"));

    // Read back from each of them alone.
    for (const char* type : {"text/uri-list", "x-special/gnome-copied-files"}) {
        SCOPED_TRACE(type);
        // With a single type present, no other format can stand in for one that fails to read.
        const auto only = mimeWith(QString::fromLatin1(type), data->data(QString::fromLatin1(type)));
        const std::optional<platform::PastedFileList> read = platform::fileListFromMimeData(only.get());
        ASSERT_TRUE(read);
        ASSERT_EQ(read->paths.size(), 2);
        // Compared as native bytes, because these are what a file call needs to find the item.
        EXPECT_EQ(platform::toNative(read->paths.at(1)), QByteArray("/home/u/caf\xe9 \xff.txt"));
    }
}

// Covers the order in which the types are consulted and what is dropped from each: the marker from
// our list, addresses that are not local from the others.
TEST(FilePasteboard, ReadsOurTypeFirstAndHonoursTheCutOnlyFromIt)
{
    // Our list wins over the desktop's, and its marker may stand anywhere.
    auto both = mimeWith(ownType, platform::encodePathArray({"/a/one", marker, "/a/two"}));
    // A second format in the same object with a different path; if the reader merged the lists or
    // took this one first, /b/other would show up.
    both->setUrls({QUrl::fromLocalFile("/b/other")});
    std::optional<platform::PastedFileList> read = platform::fileListFromMimeData(both.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->paths, (QStringList{"/a/one", "/a/two"}));
    EXPECT_TRUE(read->cut);

    // Another file manager's cut pastes as a copy, and only its local files.
    auto desktop = mimeWith("x-special/gnome-copied-files", "cut\nfile:///b/x%20y\nhttps://example.org/z");
    read = platform::fileListFromMimeData(desktop.get());
    ASSERT_TRUE(read);
    // The first line is taken as the word and not as a path, %20 is decoded to a blank, and the
    // https line is dropped without spoiling the rest.
    EXPECT_EQ(read->paths, QStringList{"/b/x y"});
    EXPECT_FALSE(read->cut);

    // Only the URL list is set here, so this goes through the last source, without our type or the
    // gnome one.
    auto uris = std::make_unique<QMimeData>();
    uris->setUrls({QUrl::fromLocalFile("/c/d"), QUrl("sftp://host/e")});
    read = platform::fileListFromMimeData(uris.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->paths, QStringList{"/c/d"});
}

// Each case must give an empty optional rather than an empty list, so a caller can use the result
// itself to decide whether a paste is possible.
TEST(FilePasteboard, OffersNothingWithoutFileNames)
{
    // Text that reads like a path is still only text; a paste of files needs one of the file
    // types.
    auto text = std::make_unique<QMimeData>();
    text->setText("/looks/like/a/path\n");
    const struct {
        const char* name;
        const QMimeData* data;
    } cases[] = {
        {"no data", nullptr},
        {"plain text only", text.get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(platform::fileListFromMimeData(c.data));
    }

    // Our type with nothing to paste, or not holding a list of strings.
    const QByteArray damaged = platform::encodePathArray({"/x"}).left(12);
    // The marker alone counts as empty: once it is taken out no path is left, so there is no such
    // thing as a cut of nothing.
    const std::pair<const char*, QByteArray> bytes[] = {
        {"empty list", platform::encodePathArray({})},
        {"the marker alone", platform::encodePathArray({marker})},
        {"damaged", damaged},
        {"not a property list", "/etc/passwd\n"},
    };
    for (const auto& [name, payload] : bytes) {
        SCOPED_TRACE(name);
        const auto data = mimeWith(ownType, payload);
        EXPECT_FALSE(platform::fileListFromMimeData(data.get()));
    }
}

// Follows one list from the clipboard into a job: names that are gone are left out, the others
// keep their order, and each target is the target folder plus the item's last name.
TEST(FilePasteboard, PasteJobTakesTheExistingNamesFromTheirOwnFolders)
{
    TempTree tree;
    // The contents give the sizes expected below: five bytes here, two in b.txt.
    tree.file("one/a.txt", "12345");
    tree.file("one/sub/inner.txt");
    tree.file("two/b.txt", "xy");
    // The link text is relative to two/, so it leads to the folder one/sub. That makes the item a
    // folder and a link at once.
    tree.symlink("two/link", "../one/sub");

    // The missing name stands first on purpose, to show that it doesn't give the job its folder.
    // The slash after one/sub must be gone from the item, or its last name would be empty.
    platform::PastedFileList list;
    list.paths = {tree.path("gone.txt"), tree.path("one/a.txt"), tree.path("one/sub") + "/", tree.path("two/b.txt"),
                  tree.path("two/link")};
    list.cut = true;
    // The target folder doesn't exist; building the job only works out paths and doesn't need it.
    const std::optional<PasteJob> job = pasteJobFromList(list, tree.path("target"));
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->cut);
    const Action& action = *job->action;
    // The action is of the copy type even for a cut. The wish to move is carried by the job's own
    // flag, so code that looks at the type alone would miss it.
    EXPECT_EQ(action.Type.load(), ActionTypeCopy);
    // The first name that exists gives the job's folder.
    EXPECT_EQ(action.sourcePath, tree.path("one"));
    EXPECT_EQ(action.targetPath, tree.path("target"));

    // Five names went in and four come out. The size given for folders is a filler that the loop
    // doesn't compare.
    const struct {
        QString source;
        QString target;
        quint64 size;
        bool isDir;
        bool isSymLink;
    } expected[] = {
        {tree.path("one/a.txt"), tree.path("target/a.txt"), 5, false, false},
        {tree.path("one/sub"), tree.path("target/sub"), 0, true, false},
        {tree.path("two/b.txt"), tree.path("target/b.txt"), 2, false, false},
        {tree.path("two/link"), tree.path("target/link"), 0, true, true},
    };
    // Asserted, since the loop below indexes the items by the length of the expected table.
    ASSERT_EQ(action.listItems.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].source.toStdString());
        const ActionItem& item = action.listItems.at(qsizetype(i));
        EXPECT_EQ(item.sourcePath, expected[i].source);
        EXPECT_EQ(item.targetPath, expected[i].target);
        if (!expected[i].isDir)
            EXPECT_EQ(item.fileSize, expected[i].size);
        EXPECT_EQ(item.isDir, expected[i].isDir);
        EXPECT_EQ(item.isSymLink, expected[i].isSymLink);
    }

    // With no existing name left there is no job at all, rather than a job without items.
    platform::PastedFileList vanished;
    vanished.paths = {tree.path("gone.txt"), tree.path("also-gone")};
    EXPECT_FALSE(pasteJobFromList(vanished, tree.path("target")));
}

// The number goes before the last extension and counts up from 1 until a name is free.
TEST(FilePasteboard, CopyNamesSkipEveryTakenName)
{
    TempTree tree;
    tree.file("a.txt");
    tree.folder("b");
    tree.file("c");
    tree.file(".profile");
    tree.file("d.tar.gz");
    tree.file("e.txt");
    tree.file("e-Copy1.txt");
    // A check that follows links would call this name free, because what it points to is missing;
    // the link itself has to be looked at.
    tree.symlink("e-Copy2.txt", "nowhere");

    // Only the last extension is split off, so d.tar.gz becomes d.tar + -Copy1 + .gz. The dot that
    // starts .profile begins no extension, so there the suffix goes to the end.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"a.txt", "a-Copy1.txt"}, {"b", "b-Copy1"},           {"c", "c-Copy1"},
        {".profile", ".profile-Copy1"}, {"d.tar.gz", "d.tar-Copy1.gz"},
        // A dangling link takes its name: writing there would follow it.
        {"e.txt", "e-Copy3.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(copyNameForTarget(tree.path(c.name)), tree.path(c.expected));
    }
}

// Both tests must see through links and dot-dot, and must not be misled by paths that merely begin
// alike, such as src and src2.
TEST(FilePasteboard, SameAndSubFolderFollowTheFileSystemNotTheSpelling)
{
    TempTree tree;
    tree.folder("src/sub/deep");
    tree.folder("src2");
    tree.symlink("alias", "src");
    tree.symlink("src2/into-sub", "../src/sub");

    // A missing folder is not even the same as itself: the answer needs an existing folder, so
    // equal text isn't enough.
    const struct {
        const char* name;
        QString first;
        QString second;
        bool same;
    } sameCases[] = {
        {"itself", tree.path("src"), tree.path("src"), true},
        {"through a link", tree.path("alias"), tree.path("src"), true},
        {"with dot-dot", tree.path("src/sub/.."), tree.path("src"), true},
        {"a sibling with the same start", tree.path("src2"), tree.path("src"), false},
        {"a missing folder", tree.path("none"), tree.path("none"), false},
    };
    for (const auto& c : sameCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isSameFolder(c.first, c.second), c.same);
    }

    // The last two arguments of initWithItem are the folder and link flags, and they decide before
    // the disk does. In the last row src really is a folder, but the item says file, so it is not
    // refused.
    const struct {
        const char* name;
        QString target;
        ActionItem item;
        bool refused;
    } insideCases[] = {
        {"the folder itself", tree.path("src"), ActionItem::initWithItem("src", tree.path(), "", 0, true, false),
         true},
        {"below it", tree.path("src/sub/deep"), ActionItem::initWithItem("src", tree.path(), "", 0, true, false),
         true},
        {"below it through a link", tree.path("src2/into-sub"),
         ActionItem::initWithItem("src", tree.path(), "", 0, true, false), true},
        {"beside it", tree.path("src2"), ActionItem::initWithItem("src", tree.path(), "", 0, true, false), false},
        {"a link to a folder is no folder to walk", tree.path("src/sub"),
         ActionItem::initWithItem("alias", tree.path(), "", 0, true, true), false},
        {"a file", tree.path("src"), ActionItem::initWithItem("src", tree.path(), "", 0, false, false), false},
    };
    for (const auto& c : insideCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isTargetInsideItem(c.target, c.item), c.refused);
    }
}

// An alias is made only under a free name; a taken one is passed over and the remaining items are
// still handled.
TEST(FilePasteboard, AliasesNeverReplaceWhatIsThere)
{
    TempTree tree;
    const QString a = tree.file("src/a.txt", "a");
    const QString b = tree.folder("src/b");
    tree.file("dst/a.txt", "kept");

    // The third source doesn't exist and still gets its link, so sources are not checked; a.txt is
    // already in dst and keeps its content.
    createAliasesInFolder({a, b, tree.path("src/missing")}, tree.path("dst"));
    EXPECT_EQ(TempTree::snapshot(tree.path("dst")),
              (QMap<QString, QByteArray>{{"a.txt", "kept"},
                                         {"b", "link:" + b.toUtf8()},
                                         {"missing", "link:" + tree.path("src/missing").toUtf8()}}));

    // Onto the items' own folder: every name is taken, nothing changes.
    const QMap<QString, QByteArray> before = TempTree::snapshot(tree.path("src"));
    // Here each alias would have to take the name of the very item it points to, so replacing
    // would destroy the source.
    createAliasesInFolder({a, b}, tree.path("src"));
    EXPECT_EQ(TempTree::snapshot(tree.path("src")), before);
}
