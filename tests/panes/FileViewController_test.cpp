// Loading folders into rows, the fall-backs, cursor tracking and display mode.
#include "RecordingFileView.h"
#include "RowLookup.h"

#include "support/TempTree.h"
#include "model/Settings.h"
#include "panes/FileListMarks.h"
#include "panes/FileListModel.h"
#include "panes/FileListView.h"
#include "platform/MountTable.h"
#include "platform/NativeName.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Loads folders into a view that records its calls out, and compares the resulting rows, path,
// cursor and call order with what is on disk. A test prepares entries in a temporary tree, calls
// chDir or refresh, and then reads listFiles, currentPath or the recorded calls; some tests use
// the root or the home folder instead. Status is read with lstat, so a link is seen as itself
// unless the test names its target. The settings and the remembered folder modes are shared
// between views, which is why the fixture resets them before each test.
struct stat lstatOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

class FileViewLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The remembered modes do not belong to one view, so entries inserted by an earlier test
        // would otherwise decide how a folder opens here.
        FileViewController::folderViewModes().clear();
        appSettings->setIsShowingHiddenItems(false);
        appSettings->setIsThumbnailViewAuto(false);
        appSettings->setIsShowingTree(false);
        view = FileViewController::create<RecordingFileView>();
    }
    // Tests turn these settings on and may stop early at a failed assertion, so they are switched
    // off here rather than at the end of each test.
    void TearDown() override
    {
        view->uninstallFileMonitor();
        appSettings->setIsShowingHiddenItems(false);
        appSettings->setIsThumbnailViewAuto(false);
        appSettings->setIsShowingTree(false);
    }

    TempTree tree;
    // Declared after the tree, so the view is released first.
    std::shared_ptr<RecordingFileView> view;
};

// --- Rows ---------------------------------------------------------------------

struct RowCase {
    const char* fileName; // as getFileName gives it back
    // The part before the last dot for files and packages. A plain folder keeps its dots: "sub.d"
    // stays whole, while "Tool.app" splits into "Tool" and "app".
    const char* name;
    const char* ext;      // nullptr: none
    qint64 type;
    bool symLink;
    bool package;
    const char* statusOf = nullptr; // whose lstat the row shows, when not its own
};

TEST_F(FileViewLoading, RowsFollowTheEntriesAndTheirLinks)
{
    tree.file("a.txt", "seven b");
    tree.file("Makefile");
    tree.file("archive.tar.gz", "x");
    tree.file("~notes.txt");
    tree.folder("sub");
    tree.folder("sub.d");
    tree.folder("Tool.app");
    tree.symlink("lnkdir", "sub");
    tree.symlink("lnkabs", tree.path("sub"));
    tree.symlink("lnkfile", "a.txt");
    tree.symlink("dangling", "missing");
    // The chain ends at a folder, but the direct target is itself a link, so the expected row is a
    // file.
    tree.symlink("lnklnk", "lnkdir");
    tree.symlink("lnkpkg", "Tool.app");
    // This entry and the next two are hidden while the setting is off, so they have no place in
    // the table below and the row count must not include them.
    tree.file(".profile");
    tree.file("~$report.docx");
    tree.file("~x.tmp");
    TempTree::setTime(tree.path("a.txt"), QDateTime::fromSecsSinceEpoch(1'600'000'000));

    ASSERT_TRUE(view->chDir(tree.path()));
    EXPECT_EQ(view->currentPath(), tree.path());

    const RowCase cases[] = {
        {"a.txt", "a", "txt", FileDataTypeFile, false, false},
        {"Makefile", "Makefile", nullptr, FileDataTypeFile, false, false},
        {"archive.tar.gz", "archive.tar", "gz", FileDataTypeFile, false, false},
        {"~notes.txt", "~notes", "txt", FileDataTypeFile, false, false},
        {"sub", "sub", nullptr, FileDataTypeFolder, false, false},
        {"sub.d", "sub.d", nullptr, FileDataTypeFolder, false, false},
        {"Tool.app", "Tool", "app", FileDataTypeFolder, false, true},
        {"lnkdir", "lnkdir", nullptr, FileDataTypeFolder, true, false, "sub"},
        {"lnkabs", "lnkabs", nullptr, FileDataTypeFolder, true, false, "sub"},
        {"lnkfile", "lnkfile", nullptr, FileDataTypeFile, true, false},
        {"dangling", "dangling", nullptr, FileDataTypeFile, true, false},
        {"lnklnk", "lnklnk", nullptr, FileDataTypeFile, true, false},
        {"lnkpkg", "lnkpkg", nullptr, FileDataTypeFolder, true, true, "Tool.app"},
    };
    const auto& rows = view->listFiles();
    // Thirteen cases and the up row make fourteen. The check is fatal because the first row is
    // used right after it.
    ASSERT_EQ(rows.size(), std::size(cases) + 1);
    const auto& up = rows.front();
    EXPECT_TRUE(up->isUpDirectory());
    EXPECT_EQ(up->Name(), "..");
    EXPECT_EQ(up->Dir(), tree.path());
    // The up row stands for no examined entry, so it carries neither mode bits nor a date.
    EXPECT_EQ(up->Attr(), 0u);
    EXPECT_FALSE(up->Date().isValid());
    EXPECT_TRUE(up->loadedIcon());

    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        const auto row = rowNamed(*view, QString::fromUtf8(c.fileName));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Dir(), tree.path());
        EXPECT_EQ(row->Name(), QString::fromUtf8(c.name));
        // A missing extension is a null string, which a plain comparison could not tell from an
        // empty one.
        EXPECT_EQ(row->Ext().isNull(), c.ext == nullptr);
        if (c.ext) {
            EXPECT_EQ(row->Ext(), QString::fromUtf8(c.ext));
        }
        EXPECT_EQ(row->Type(), c.type);
        EXPECT_EQ(row->SymLink(), c.symLink);
        EXPECT_EQ(row->Package(), c.package);
        EXPECT_FALSE(row->Hidden());
        EXPECT_FALSE(row->Marked());
        // A link to a folder takes the folder's status, any other link its own.
        const struct stat st = lstatOf(tree.path(c.statusOf ? c.statusOf : c.fileName));
        // The low sixteen bits of the mode hold the file type and the permissions, and the row
        // keeps just those.
        EXPECT_EQ(row->Attr(), quint64(st.st_mode & 0xFFFF));
        EXPECT_EQ(row->dateSeconds(), qint64(st.st_mtim.tv_sec));
        // A folder has a size of its own in lstat, but its row shows zero. A link to a file shows
        // the size of the link.
        EXPECT_EQ(row->Size(), c.type == FileDataTypeFile ? quint64(st.st_size) : 0u);
    }
    EXPECT_EQ(rowNamed(*view, "a.txt")->Size(), 7u);
    EXPECT_EQ(rowNamed(*view, "lnkfile")->Size(), 5u); // the link's own text "a.txt"
    EXPECT_EQ(rowNamed(*view, "a.txt")->dateSeconds(), 1'600'000'000);
    EXPECT_EQ(view->countOfCalcPkgNeed.load(), 2); // Tool.app and the link to it
}

TEST_F(FileViewLoading, HiddenItemsFollowTheSetting)
{
    const char* names[] = {".profile", "~$report.docx", "~x.tmp", "~a.TMP.txt", "~notes.txt", "plain.tmp"};
    for (const char* name : names)
        tree.file(name);

    ASSERT_TRUE(view->chDir(tree.path()));
    // Matched to the names by index. A leading dot or "~$" hides an entry, and so does a leading
    // tilde together with ".tmp" in either case, even in the middle as in "~a.TMP.txt". The tilde
    // alone or the ending alone does not.
    const bool listedWhenOff[] = {false, false, false, false, true, true};
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(rowNamed(*view, names[i]) != nullptr, listedWhenOff[i]);
    }

    appSettings->setIsShowingHiddenItems(true);
    ASSERT_TRUE(view->refresh());
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(rowNamed(*view, name));
        // The hidden flag follows the leading dot; the temporary names are filtered while the
        // setting is off but do not carry the flag.
        EXPECT_EQ(rowNamed(*view, name)->Hidden(), name[0] == '.');
    }
    // "." and ".." of the folder itself never become rows; only the one ".." row.
    EXPECT_EQ(view->listFiles().size(), std::size(names) + 1);
    // The list of names is kept apart from the rows and still holds the folder's own entry.
    EXPECT_TRUE(view->files().contains("."));
}

TEST_F(FileViewLoading, NamesThatAreNotUtf8AreListedAndKeepTheirBytes)
{
    tree.file(QString::fromUtf8("한글.txt"));
    const QString bad = tree.nativeFile("bad-\xff.txt", "12345");
    // The byte 0xFE cannot occur in UTF-8, so the path is put together as bytes and given straight
    // to mkdir.
    const QByteArray folderBytes = platform::toNative(tree.path()) + "/dir-\xfe";
    ASSERT_EQ(::mkdir(folderBytes.constData(), 0755), 0);
    const QString inner = tree.nativeFile("dir-\xfe/in-\xe9");
    ASSERT_TRUE(view->chDir(tree.path()));

    // All of them, counted: "..", the folder, then both files.
    ASSERT_EQ(view->listFiles().size(), 4u);
    // The up row counts neither as a file nor as a folder, so four rows give two files and one
    // folder.
    const filelist::MarkTally tally = filelist::MarkTally::of(view->listFiles());
    EXPECT_EQ(tally.files, 2);
    EXPECT_EQ(tally.dirs, 1);
    const std::shared_ptr<FileData> row = rowNamed(*view, platform::fromNative(QByteArray("bad-\xff.txt")));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Size(), 5u);
    // Compared as bytes, since those are what must reach the system unchanged when the file is
    // opened.
    EXPECT_EQ(platform::toNative(row->getFullPath()), platform::toNative(bad));
    // Drawn with U+FFFD, spelled out in the tool tip.
    const QModelIndex name = view->listModel()->index(int(std::find(view->listFiles().begin(), view->listFiles().end(), row)
                                                         - view->listFiles().begin()),
                                                     filelist::NameColumn);
    EXPECT_EQ(name.data(Qt::DisplayRole).toString(), QString::fromUtf8("bad-\xEF\xBF\xBD"));
    EXPECT_TRUE(name.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("bad-\\xff.txt\n")))
        << name.data(Qt::ToolTipRole).toString().toStdString();

    // The folder is entered under its own bytes, and its files are listed.
    ASSERT_TRUE(view->chDir(platform::fromNative(QByteArray("dir-\xfe"))));
    EXPECT_EQ(platform::toNative(view->currentPath()), folderBytes);
    ASSERT_EQ(view->listFiles().size(), 2u);
    // Row 0 is the up row, so the file is row 1.
    EXPECT_EQ(platform::toNative(view->listFiles()[1]->getFullPath()), platform::toNative(inner));
}

TEST_F(FileViewLoading, EntriesThatCannotBeExaminedAreLeftOut)
{
    // Permission bits do not stop root, so the entries could be examined and the case would not
    // arise.
    if (geteuid() == 0)
        GTEST_SKIP() << "root examines every entry";
    tree.file("names-only/a.txt");
    // The file has to exist before this, as nothing can be created inside once the search
    // permission is gone. Reading the names still works, but lstat on an entry fails.
    tree.folder("names-only", 0444); // the names can be read, the entries not
    ASSERT_TRUE(view->chDir(tree.path("names-only")));
    EXPECT_EQ(view->currentPath(), tree.path("names-only"));
    // The name was read, yet it gets no row; the single row is the one leading up.
    EXPECT_TRUE(view->files().contains("a.txt"));
    ASSERT_EQ(view->listFiles().size(), 1u);
    EXPECT_TRUE(view->listFiles().front()->isUpDirectory());
    ::chmod(QFile::encodeName(tree.path("names-only")).constData(), 0700);
}

TEST_F(FileViewLoading, RootHasNoUpRow)
{
    ASSERT_TRUE(view->chDir("/"));
    EXPECT_EQ(view->currentPath(), "/");
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(view->listFiles().empty());
    for (const auto& row : view->listFiles()) {
        EXPECT_FALSE(row->isUpDirectory());
        EXPECT_EQ(row->Dir(), "/");
    }
}

TEST_F(FileViewLoading, VolumesFolderListsVolumeRows)
{
    // volumesFolder() is "/media/$USER" when that is a folder; a user name
    // leading into our tree makes the tree's folder the volumes folder.
    const QString volumes = tree.folder("media");
    tree.folder("media/DISK");
    tree.file("media/note.txt");
    const QByteArray oldUser = qgetenv("USER");
    // The leading slash is cut off so that the parts join: for a folder "/x/media" the user name
    // becomes "../x/media" and the volumes folder "/media/../x/media".
    qputenv("USER", "../" + QFile::encodeName(volumes).mid(1));
    const QString folder = platform::volumesFolder();
    // The changed user name has to stay in place during the load, because the volumes folder is
    // derived from it.
    ASSERT_TRUE(view->chDir(folder));
    qputenv("USER", oldUser);

    // Entered paths are standardised as text: the "/media/../" the user name
    // brings in goes.
    EXPECT_EQ(view->currentPath(), volumes);
    ASSERT_TRUE(rowNamed(*view, "DISK"));
    // DISK is an ordinary folder on disk; its place in the volumes folder is what makes it a
    // volume. The file beside it keeps its type.
    EXPECT_EQ(rowNamed(*view, "DISK")->Type(), FileDataTypeVolume);
    EXPECT_EQ(rowNamed(*view, "note.txt")->Type(), FileDataTypeFile);
    EXPECT_TRUE(view->listFiles().front()->isUpDirectory());
}

TEST_F(FileViewLoading, FolderGivenAsLinkIsShownUnderItsTarget)
{
    tree.folder("real/inner");
    tree.folder("private/tmp");
    tree.symlink("alias", "real");
    tree.symlink("tmp", "private/tmp");

    ASSERT_TRUE(view->chDir(tree.path("alias")));
    // The current path names the target and not the link, so later relative requests start from
    // the real folder.
    EXPECT_EQ(view->currentPath(), tree.path("real"));
    ASSERT_TRUE(view->chDir(".."));
    EXPECT_EQ(view->currentPath(), tree.path());

    ASSERT_TRUE(view->chDir(tree.path("tmp")));
    EXPECT_EQ(view->currentPath(), tree.path("private/tmp"));
}

TEST_F(FileViewLoading, RequestsResolveAgainstTheCurrentFolder)
{
    tree.folder("one/two");
    ASSERT_TRUE(view->chDir(tree.path() + "//"));
    EXPECT_EQ(view->currentPath(), tree.path());
    ASSERT_TRUE(view->chDir("one"));
    EXPECT_EQ(view->currentPath(), tree.path("one"));
    ASSERT_TRUE(view->chDir("two/"));
    EXPECT_EQ(view->currentPath(), tree.path("one/two"));
    ASSERT_TRUE(view->chDir(".."));
    EXPECT_EQ(view->currentPath(), tree.path("one"));
    // The last path is the folder shown before the latest move, here the one just left through
    // "..".
    EXPECT_EQ(view->lastPath(), tree.path("one/two"));
}

// --- Fall-backs -------------------------------------------------------------------

TEST_F(FileViewLoading, MissingFolderFallsBackToNearestReadableAncestor)
{
    tree.folder("kept");
    tree.file("kept/file.txt");
    // Two levels are missing, so the search climbs from "deeper" past "gone" to the first folder
    // that can be read.
    ASSERT_TRUE(view->chDir(tree.path("kept/gone/deeper")));
    EXPECT_EQ(view->currentPath(), tree.path("kept"));

    // A file is readable but no folder: the home folder is taken.
    ASSERT_TRUE(view->chDir(tree.path("kept/file.txt/x")));
    EXPECT_EQ(view->currentPath(), QDir::homePath());
}

TEST_F(FileViewLoading, ReloadOfDeletedFolderShowsItsAncestor)
{
    tree.folder("parent/child");
    ASSERT_TRUE(view->chDir(tree.path("parent/child")));
    ASSERT_TRUE(QDir(tree.path("parent/child")).removeRecursively());
    ASSERT_TRUE(view->refresh());
    EXPECT_EQ(view->currentPath(), tree.path("parent"));
}

TEST_F(FileViewLoading, NoReadableFolderLeavesViewUnchanged)
{
    tree.file("file.txt");
    tree.file("x.txt");
    ASSERT_TRUE(view->chDir(tree.path()));
    // This copies the list of pointers, so the comparison below demands the very same row objects;
    // a reload with equal contents would fail it.
    const auto rowsBefore = view->listFiles();
    const QStringList historyBefore = view->dirHistory();
    view->clearCalls();

    const QByteArray oldHome = qgetenv("HOME");
    // The nearest readable ancestor of the requested path is a file, which leads on to the home
    // folder. With that missing too, there is nothing left to show.
    qputenv("HOME", QFile::encodeName(tree.path("no-such-home")));
    const bool shown = view->chDir(tree.path("file.txt/x"));
    // Put back before the expectations, so that none of them runs with the changed home folder.
    qputenv("HOME", oldHome);

    EXPECT_FALSE(shown);
    EXPECT_EQ(view->currentPath(), tree.path());
    EXPECT_EQ(view->listFiles(), rowsBefore);
    EXPECT_EQ(view->dirHistory(), historyBefore);
    // The request has to be given up before the first call out, or the tab would be left busy or
    // the selection cleared.
    EXPECT_TRUE(view->calls.isEmpty()) << view->calls.join(", ").toStdString();
}

TEST_F(FileViewLoading, UnreadableFolderFallsBackToHome)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    tree.folder("locked", 0000);
    ASSERT_TRUE(view->chDir(tree.path("locked")));
    // A folder that exists but cannot be read leads to the home folder and not to its parent,
    // unlike a missing one.
    EXPECT_EQ(view->currentPath(), QDir::homePath());
    ::chmod(QFile::encodeName(tree.path("locked")).constData(), 0700);
}

// The search starts above the given path, so an existing folder gives its parent and not itself.
// The root has no parent and gives itself, and a trailing slash makes no difference.
TEST_F(FileViewLoading, ValidDirectoryIsNearestReadableAncestor)
{
    tree.folder("a");
    const struct {
        QString given;
        QString expected;
    } cases[] = {
        {QString(), QString()},
        {"", ""},
        {"/", "/"},
        {tree.path("a/b/c"), tree.path("a")},
        {tree.path("a"), tree.path()},
        {tree.path("a/"), tree.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        // Checked separately because comparing strings treats null and empty as equal.
        EXPECT_EQ(FileViewController::getValidDirectory(c.given).isNull(), c.expected.isNull());
        EXPECT_EQ(FileViewController::getValidDirectory(c.given), c.expected);
    }
}

// --- Order of the calls out ------------------------------------------------------

TEST_F(FileViewLoading, TabIsBusyBeforeTheFolderIsRead)
{
    tree.folder("target");
    // The file comes into being at the moment the tab is marked busy, so it can have a row only if
    // the folder is read after that.
    view->onBusy = [this] { tree.file("target/made-while-busy.txt"); };
    ASSERT_TRUE(view->chDir(tree.path("target")));
    EXPECT_TRUE(rowNamed(*view, "made-while-busy.txt"));

    const QStringList& calls = view->calls;
    const auto at = [&](const char* call) { return calls.indexOf(QString::fromUtf8(call)); };
    // A call that was not made has index -1. This check covers the first one, and each later index
    // must be greater than the one before it, so a missing call fails the chain.
    ASSERT_GE(at("closeQuickLook"), 0);
    EXPECT_LT(at("closeQuickLook"), at("processingTab:1"));
    EXPECT_LT(at("processingTab:1"), at("filterResetTimerProc"));
    EXPECT_LT(at("filterResetTimerProc"), at("selectIndexes:nil"));
    EXPECT_LT(at("selectIndexes:nil"), at("sortByColumn"));
    EXPECT_LT(at("sortByColumn"), at("updateVolumeBar"));
    EXPECT_LT(at("updateVolumeBar"), at("updateTabBar"));
    EXPECT_LT(at("updateTabBar"), at("processingTab:0"));
    EXPECT_LT(at("processingTab:0"), at("updateInfo"));
    EXPECT_LT(at("updateInfo"), at("onScroll"));
    EXPECT_LT(at("onScroll"), at("selectIndexes:0"));
    // The new selection is scrolled into view at the very end, when the rows are sorted and the
    // tab is no longer busy.
    EXPECT_EQ(calls.last(), "scrollToVisible:0");

    // A reload leaves the preview window alone.
    view->clearCalls();
    ASSERT_TRUE(view->refresh());
    EXPECT_FALSE(view->calls.contains("closeQuickLook"));
}

TEST_F(FileViewLoading, TreeIsRefreshedOnlyOnReloadWithoutPath)
{
    appSettings->setIsShowingTree(true);
    ASSERT_TRUE(view->chDir(tree.path()));
    EXPECT_FALSE(view->calls.filter("refreshTree:").size());
    ASSERT_TRUE(view->chDir(tree.path())); // same path: a reload, but not the tree's
    EXPECT_FALSE(view->calls.filter("refreshTree:").size());
    ASSERT_TRUE(view->refresh());
    // Refreshing without a path is the one request here that also reloads the tree, and it passes
    // on the folder shown.
    EXPECT_TRUE(view->calls.contains("refreshTree:" + tree.path()));
}

// --- Cursor --------------------------------------------------------------------

TEST_F(FileViewLoading, GoingUpPutsCursorOnFolderJustLeft)
{
    // The names are chosen to be confused: "b" has a neighbour "b.txt", and the row of "Tool.app"
    // is named "Tool", so the folder left must be found by its full file name.
    for (const char* name : {"a", "b", "c", "Tool.app"})
        tree.folder(name);
    tree.file("b.txt");
    for (const char* left : {"b", "Tool.app"}) {
        SCOPED_TRACE(left);
        ASSERT_TRUE(view->chDir(tree.path(left)));
        view->clearCalls();
        ASSERT_TRUE(view->chDir(".."));
        const qint64 row = view->lastSelectedRow();
        ASSERT_GE(row, 0);
        EXPECT_EQ(view->listFiles()[size_t(row)]->getFileName(), QString::fromUtf8(left));
    }
}

TEST_F(FileViewLoading, UpFromRootReloadsRootOnRowZero)
{
    ASSERT_TRUE(view->chDir("/"));
    ASSERT_TRUE(view->chDir(".."));
    EXPECT_EQ(view->currentPath(), "/");
    // The parent of the root is the root, so this is a reload: no second entry, and no folder left
    // behind to put the cursor on.
    EXPECT_EQ(view->dirHistory(), QStringList{"/"});
    EXPECT_EQ(view->lastSelectedRow(), 0);
}

TEST_F(FileViewLoading, ReloadFollowsCursorItemByName)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        tree.file(name);
    ASSERT_TRUE(view->chDir(tree.path()));
    view->cursor = indexOf(*view, "b.txt");
    // Twenty more rows may shift the old ones, so the result is checked by name and not by number.
    for (int i = 0; i < 20; ++i)
        tree.file(QStringLiteral("new%1.txt").arg(i));
    ASSERT_TRUE(view->refresh());
    const qint64 row = view->lastSelectedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(view->listFiles()[size_t(row)]->getFileName(), "b.txt");

    // A vanished cursor item leaves the cursor on its row number, kept in range.
    view->cursor = indexOf(*view, "new5.txt");
    const qint64 before = view->cursor;
    QFile::remove(tree.path("new5.txt"));
    ASSERT_TRUE(view->refresh());
    // With the name gone the old number is used, limited to the last row in case the list became
    // shorter.
    EXPECT_EQ(view->lastSelectedRow(), std::min<qint64>(before, qint64(view->listFiles().size()) - 1));
}

// Entering the shown folder by its path is a reload too, but it keeps the row number instead of
// following the item's name.
TEST_F(FileViewLoading, ReloadByPathKeepsRowNumberCapped)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        tree.file(name);
    ASSERT_TRUE(view->chDir(tree.path()));
    view->cursor = 2;
    ASSERT_TRUE(view->chDir(tree.path()));
    EXPECT_EQ(view->lastSelectedRow(), 2);
    // Fewer rows than before: the last row.
    view->cursor = 3;
    QFile::remove(tree.path("a.txt"));
    QFile::remove(tree.path("b.txt"));
    ASSERT_TRUE(view->chDir(tree.path()));
    // Two rows remain, ".." and "c.txt", so row 3 is brought down to row 1.
    EXPECT_EQ(view->lastSelectedRow(), 1);

    // Another folder starts on row 0.
    tree.folder("sub");
    view->cursor = 3;
    ASSERT_TRUE(view->chDir("sub"));
    EXPECT_EQ(view->lastSelectedRow(), 0);
}

// --- Display mode ----------------------------------------------------------------

TEST_F(FileViewLoading, AutomaticModeCountsMediaFiles)
{
    appSettings->setIsThumbnailViewAuto(true);
    // The limit is seven tenths of the row count less two, with the up row counted. With two rows
    // the limit is zero, so "single" passes with one media file, while "none" shows that at least
    // one is needed.
    const struct {
        const char* folder;
        int media;
        int others;
        bool thumbnails;
    } cases[] = {
        {"seven", 7, 3, true},  // 7 >= 0.7 * (11 - 2)
        {"six", 6, 4, false},   // 6 <  6.3
        {"none", 0, 1, false},
        {"single", 1, 0, true}, // two rows with ".."
    };
    // Pictures, a movie and a document are mixed, one of them in capitals, so each kind has to be
    // counted for the limit to be met.
    const char* exts[] = {"jpg", "PNG", "mp4", "pdf"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = tree.folder(c.folder);
        for (int i = 0; i < c.media; ++i)
            tree.file(QStringLiteral("%1/m%2.%3").arg(c.folder).arg(i).arg(exts[i % 4]));
        for (int i = 0; i < c.others; ++i)
            tree.file(QStringLiteral("%1/o%2.txt").arg(c.folder).arg(i));
        // Each case starts from the list, so a mode left by the previous folder cannot decide the
        // result.
        view->setThumbnialView(false);
        view->clearCalls();
        ASSERT_TRUE(view->chDir(folder));
        EXPECT_TRUE(view->calls.contains(QStringLiteral("setImageBrowserMode:%1").arg(c.thumbnails)));
    }
}

TEST_F(FileViewLoading, PicturesFolderOpensAsThumbnailsUnlessRemembered)
{
    appSettings->setIsThumbnailViewAuto(true);
    // The folder stays empty, so the thumbnails can come from its place below Pictures and not
    // from counting media files.
    const QString pictures = QDir::homePath() + "/Pictures/trip";
    ASSERT_TRUE(QDir().mkpath(pictures));
    ASSERT_TRUE(view->chDir(pictures));
    EXPECT_TRUE(view->calls.contains("setImageBrowserMode:1"));

    // A remembered mode wins over the location, even when it says list.
    FileViewController::folderViewModes().insert(pictures, false);
    view->clearCalls();
    // The folder has to be left first, since entering it again while it is shown would be a
    // reload.
    ASSERT_TRUE(view->chDir(QDir::homePath()));
    ASSERT_TRUE(view->chDir(pictures));
    EXPECT_TRUE(view->calls.contains("setImageBrowserMode:0"));

    // Off: only remembered modes apply.
    appSettings->setIsThumbnailViewAuto(false);
    FileViewController::folderViewModes().clear();
    view->clearCalls();
    ASSERT_TRUE(view->chDir(QDir::homePath()));
    ASSERT_TRUE(view->chDir(pictures));
    // Neither mode may be set: with the setting off and nothing remembered, the view stays as it
    // is.
    EXPECT_TRUE(view->calls.filter("setImageBrowserMode").isEmpty());
}

TEST_F(FileViewLoading, ThumbnailsPutCursorBackOnFolderLeft)
{
    tree.folder("album");
    // The remembered mode makes the parent open as thumbnails, whatever the automatic setting
    // says.
    FileViewController::folderViewModes().insert(tree.path(), true);
    ASSERT_TRUE(view->chDir(tree.path("album")));
    ASSERT_TRUE(view->chDir(".."));
    EXPECT_TRUE(view->isThumbnialView());
    EXPECT_FALSE(view->calls.contains("selectItem:album")); // not before the thumbnails reload
    // The selection comes after chDir has returned, so the test has to wait for it to be recorded.
    EXPECT_TRUE(waitFor([this] { return view->calls.contains("selectItem:album"); }));
}

} // namespace
