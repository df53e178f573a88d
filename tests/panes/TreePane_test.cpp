// The folder tree over real folders: the walk to a folder, the two ways of
// following, its thread, Tab, the clipboard, its commands and drops.
#include "model/Settings.h"
#include "panes/DirData.h"
#include "panes/DirTreeModel.h"
#include "panes/FileViewController.h"
#include "panes/TreePaneController.h"
#include "panes/TreeView.h"
#include "platform/ClipboardFileList.h"
#include "platform/TrashMove.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TempTree.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

// Builds a window with a folder tree and two file lists over a temporary folder, then drives the
// tree through its own methods, through key and drag events, or through single sync passes. The
// host writes the requests that reach it into a list of strings, in order, so a test can check
// both the selection that results and what was asked of the application. Its pointers and preset
// answers decide what counts as focused, which list is the last one and whether a prompt is
// cancelled. Folders are made, renamed and removed on disk, so the tree has to agree with a real
// file system.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Stands in for the application around the tree. The pointers and optionals are set by a test
// before it acts, and calls keeps the requests in the order they came.
class RecordingTreeHost : public TreePaneHost {
public:
    QWidget* firstResponder() const override { return responder; }
    FileViewController* lastFileView() const override { return last; }
    // The same list serves as the current one and the last one, so these tests do not tell the two
    // apart.
    FileViewController* fileViewController() const override { return last; }
    FileViewController* anotherFileViewController(FileViewController*) const override { return other; }
    std::optional<QString> makeDir(const QString& folder) override
    {
        calls << "makeDir:" + folder;
        // An empty optional plays a cancelled prompt. The call is logged before this check, so a
        // cancelled request still shows in calls.
        if (!madeName)
            return std::nullopt;
        // The folder is really made, because the pane goes on to select it and the walk has to
        // find it on disk.
        QDir().mkpath(folder + "/" + *madeName);
        return madeName;
    }
    std::optional<QString> renameItem(const QString& name, const QString& folder) override
    {
        calls << "renameItem:" + name + "@" + folder;
        if (!newName)
            return std::nullopt;
        QDir(folder).rename(name, *newName);
        return newName;
    }
    void updateTabViewPath(const QString& path) override { calls << "updateTabViewPath:" + path; }
    bool pasteFrom(const QMimeData* data, const QString& target) override
    {
        const auto list = platform::fileListFromMimeData(data);
        // Data without a file list is logged with an empty path part, as in "pasteFrom:>/target",
        // so it still counts as a call.
        calls << "pasteFrom:" + (list ? list->paths.join(",") : QString()) + ">" + target;
        return pasteSucceeds;
    }

    QWidget* responder = nullptr;
    FileViewController* last = nullptr;
    FileViewController* other = nullptr;
    std::optional<QString> madeName;
    std::optional<QString> newName;
    bool pasteSucceeds = true;
    QStringList calls;
};

class TreePaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These settings are shared by the whole process, so they are put in a known state before
        // the pane is built.
        appSettings->setIsShowingHiddenItems(false);
        appSettings->setIsShowingTree(false);
        tree.folder("a/b/c/d/e/f/g/h/i/j");
        tree.folder("a/other");
        tree.folder("Work");
        pane = std::make_unique<TreePaneContoller>(&host, &root);
        view = FileViewController::create();
        otherView = FileViewController::create();
        // The host holds plain pointers; the fixture's shared pointers keep both lists alive for
        // the length of the test.
        host.last = view.get();
        host.other = otherView.get();
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(pane->treeView());
        layout->addWidget(view->currentView());
        layout->addWidget(otherView->currentView());
        window.resize(900, 500);
        window.show();
        window.activateWindow();
        // Focus checks such as hasFocus() hold only in an active window, so no test body starts
        // before this one is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        // The pane goes first, while the lists, the host and the root it was given still exist.
        pane.reset();
        appSettings->setIsShowingTree(false);
    }

    QString selected() const
    {
        const DirData* node = pane->selectedItem();
        return node ? node->fullPath() : QString();
    }
    // Walks down from the root one name at a time and returns null at the first name with no child
    // node. "/" has no parts after the split, so it gives the root itself.
    DirData* nodeOf(const QString& path)
    {
        DirData* node = &root;
        for (const QString& part : path.split('/', Qt::SkipEmptyParts))
            if (!(node = node ? node->childNamed(part) : nullptr))
                return nullptr;
        return node;
    }
    // The row has to be laid out, with its parents open, for the rectangle to be of use; a row
    // inside a closed folder has an empty one.
    QRect rowRect(const QString& path)
    {
        return pane->treeView()->visualRect(pane->model()->indexForNode(nodeOf(path)));
    }

    TempTree tree;
    // Declared before the pane, as is the host, because members are destroyed in reverse order and
    // the pane was given pointers to both.
    DirData root{QStringLiteral("/"), nullptr};
    RecordingTreeHost host;
    QWidget window;
    std::unique_ptr<TreePaneContoller> pane;
    std::shared_ptr<FileViewController> view;
    std::shared_ptr<FileViewController> otherView;
};

TEST_F(TreePaneTest, AWalkOpensEveryLevelAndSelectsTheFolder)
{
    const QString deep = tree.path("a/b/c/d/e/f/g/h/i/j");
    ASSERT_TRUE(pane->gotoPath(deep, false));
    EXPECT_EQ(selected(), deep);
    // Climbs from the parent of the selected folder to the level just under the root. At "/" the
    // size is 1 and the loop ends, so neither the root nor the selected folder itself is checked
    // for being open.
    for (QString up = tree.path("a/b/c/d/e/f/g/h/i"); up.size() > 1; up = QFileInfo(up).path()) {
        SCOPED_TRACE(up.toStdString());
        EXPECT_TRUE(pane->treeView()->isExpanded(pane->model()->indexForNode(nodeOf(up))));
    }
    // A re-read leaves the selection where it is, even one that makes a new
    // node of the selected folder.
    EXPECT_NE(pane->refresh(tree.path("a")), nullptr);
    EXPECT_EQ(selected(), deep);
    // With the selection now outside a, re-reading a/b must not pull it back there.
    ASSERT_TRUE(pane->gotoPath(tree.path("Work"), false));
    EXPECT_NE(pane->refresh(tree.path("a/b")), nullptr);
    EXPECT_EQ(selected(), tree.path("Work"));
    EXPECT_TRUE(pane->gotoPath("/", false));
    EXPECT_EQ(selected(), "/");
}

TEST_F(TreePaneTest, AWalkThatFindsNothingEndsQuietly)
{
    ASSERT_TRUE(pane->gotoPath(tree.path("a"), false));
    // Three ways to fail: a missing folder in the middle of the path, a path that does not start
    // at the root, and "work", which differs from the existing "Work" in case. After each the
    // selection must still be on a.
    for (const QString& path : {tree.path("a/missing/x"), QString("relative/path"), tree.path("work")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(pane->gotoPath(path, true));
        EXPECT_EQ(pane->refresh(path), nullptr);
        EXPECT_EQ(selected(), tree.path("a"));
    }
}

TEST_F(TreePaneTest, AFolderMadeOutsideShowsAfterOneReRead)
{
    // Going to a/other first brings the children of a into the tree before "fresh" exists, so the
    // next walk can succeed only by reading a again.
    ASSERT_TRUE(pane->gotoPath(tree.path("a/other"), false));
    ASSERT_TRUE(QDir().mkdir(tree.path("a/fresh")));
    EXPECT_TRUE(pane->gotoPath(tree.path("a/fresh"), false));
    EXPECT_EQ(selected(), tree.path("a/fresh"));
    // The refresh command finds what was made inside the selected folder.
    ASSERT_TRUE(QDir().mkdir(tree.path("a/fresh/inner")));
    pane->cmdRefresh();
    EXPECT_NE(nodeOf(tree.path("a/fresh"))->childNamed("inner"), nullptr);
}

TEST_F(TreePaneTest, TheTreeFollowsAFocusedListButNotAnotherView)
{
    const QString deep = tree.path("a/b/c/d/e");
    ASSERT_TRUE(view->chDir(deep));
    // The host is told the list has the focus; no real focus change is needed, since the pass asks
    // the host for it.
    host.responder = view->fileView();
    pane->syncPass();
    EXPECT_EQ(selected(), deep);

    ASSERT_TRUE(view->chDir(tree.path("a/other")));
    // A bare widget plays a focused view that is not the list. The last list has moved to a/other
    // by now, so a pass that looked only at that list would move the selection.
    QWidget grid;
    host.responder = &grid;
    pane->syncPass();
    EXPECT_EQ(selected(), deep);
}

TEST_F(TreePaneTest, TheLastListFollowsTheFocusedTree)
{
    ASSERT_TRUE(view->chDir(tree.path("Work")));
    // With the tree as the responder the direction turns round: the selection leads and the last
    // list follows.
    host.responder = pane->treeView();
    ASSERT_TRUE(pane->gotoPath(tree.path("a/b"), false));
    pane->syncPass();
    EXPECT_EQ(view->currentPath(), tree.path("a/b"));

    // The same selection again opens nothing.
    ASSERT_TRUE(view->chDir(tree.path("Work")));
    pane->syncPass();
    EXPECT_EQ(view->currentPath(), tree.path("Work"));

    // A selected folder that went away gives way to its parent, which the
    // next pass opens.
    ASSERT_TRUE(pane->gotoPath(tree.path("a/other"), false));
    ASSERT_TRUE(QDir().rmdir(tree.path("a/other")));
    // The first pass after the removal only has to mend the tree: the selection goes up to a and
    // the node of the lost folder is gone. The list is checked after the second pass.
    pane->syncPass();
    EXPECT_EQ(selected(), tree.path("a"));
    EXPECT_EQ(nodeOf(tree.path("a"))->childNamed("other"), nullptr);
    pane->syncPass();
    EXPECT_EQ(view->currentPath(), tree.path("a"));
}

TEST_F(TreePaneTest, TheThreadBringsTheTreeToAFocusedListAndEnds)
{
    const QString deep = tree.path("a/b/c/d/e/f/g/h/i/j");
    ASSERT_TRUE(view->chDir(deep));
    host.responder = view->fileView();
    // The setting is changed before the pane is told of it and before the sync is started, the
    // order in which the pane can read it.
    appSettings->setIsShowingTree(true);
    pane->treeVisibilityChanged();
    pane->initSync();
    EXPECT_TRUE(waitFor([&] { return selected() == deep; }, 5000));

    // A pass the main thread has not run yet does not hold up the end.
    const quint64 before = pane->passesRequested();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Plain sleeping keeps this thread out of its event loop, so the pass asked for stays waiting.
    // Waiting with event processing would run it and lose the case under test.
    while (pane->passesRequested() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(pane->passesRequested(), before);
    pane->stopSync();
    // Reaching this line is the result: if the thread waited for the pending pass while stopSync()
    // waited for the thread, the test would hang above.
    SUCCEED();
}

TEST_F(TreePaneTest, TabGivesTheFocusBackToTheLastList)
{
    pane->treeView()->setFocus();
    // The focus has to arrive before the key is sent, or the check below could pass without Tab
    // having moved anything.
    ASSERT_TRUE(waitFor([&] { return pane->treeView()->hasFocus(); }));
    QTest::keyClick(pane->treeView(), Qt::Key_Tab);
    EXPECT_TRUE(view->currentView()->hasFocus());
}

// One run of the clipboard test. The name becomes part of the test's name, so it must stay plain
// letters, digits or underscores.
struct ClipboardCase {
    const char* name;
    bool cut;
};

class TreeClipboard : public TreePaneTest, public ::testing::WithParamInterface<ClipboardCase> {};

TEST_P(TreeClipboard, OnePathGoesOnTheClipboard)
{
    ASSERT_TRUE(pane->gotoPath(tree.path("a/b"), false));
    // The command goes in by its name, colon included, so the lookup from name to action is
    // covered along with the action.
    pane->performCommand(GetParam().cut ? "cmdCut:" : "cmdCopy:");
    // The clipboard owns this object; the pointer holds until the clipboard's contents change.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const auto list = platform::fileListFromMimeData(data);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->paths, QStringList{tree.path("a/b")});
    EXPECT_EQ(list->cut, GetParam().cut);
    EXPECT_EQ(data->text(), tree.path("a/b"));
    EXPECT_TRUE(pane->validateUserInterfaceItem("cmdPaste:"));
}

INSTANTIATE_TEST_SUITE_P(Commands, TreeClipboard,
                         ::testing::Values(ClipboardCase{"Copy", false}, ClipboardCase{"Cut", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreePaneTest, NewFolderAndRenameGoToTheirResult)
{
    ASSERT_TRUE(pane->gotoPath(tree.path("a"), false));
    host.madeName = "made";
    pane->cmdNewFolder();
    EXPECT_EQ(selected(), tree.path("a/made"));

    host.newName = "renamed";
    pane->cmdRename();
    EXPECT_EQ(selected(), tree.path("a/renamed"));
    // Both actions report the parent folder, not the new one, and the rename passes name and
    // folder separately. The order shows that the tab path is updated after the folder is made or
    // renamed.
    EXPECT_EQ(host.calls, (QStringList{"makeDir:" + tree.path("a"), "updateTabViewPath:" + tree.path("a"),
                                       "renameItem:made@" + tree.path("a"), "updateTabViewPath:" + tree.path("a")}));

    // A cancelled prompt changes nothing.
    host.calls.clear();
    host.newName.reset();
    pane->cmdRename();
    EXPECT_EQ(selected(), tree.path("a/renamed"));
    // The prompt was asked, but no updateTabViewPath follows, since nothing changed on disk.
    EXPECT_EQ(host.calls, QStringList{"renameItem:renamed@" + tree.path("a")});
}

TEST_F(TreePaneTest, TrashAsksAndSaysWhenItFailed)
{
    QStringList trashed;
    bool trashWorks = true;
    // The replacement is global and captures two locals by reference, so it is taken out again at
    // the end of the test, before they go out of scope. The reference also lets trashWorks be
    // switched later.
    platform::setTrashMoverForTesting([&](const QString& path) {
        trashed << path;
        return trashWorks;
    });
    ASSERT_TRUE(pane->gotoPath(tree.path("a/other"), false));
    {
        MessageBoxAnswerer no = MessageBoxAnswerer::always(false);
        pane->cmdTrash();
        EXPECT_EQ(no.titles, QStringList{"TRASH"});
        EXPECT_EQ(no.messages, QStringList{"Do you really want to remove selected folder ?\n" + tree.path("a/other")});
    }
    EXPECT_TRUE(trashed.isEmpty());
    {
        MessageBoxAnswerer yes = MessageBoxAnswerer::always(true);
        // The mover only notes the path, so the folder is removed by hand, and before the command,
        // because the tree looks at the disk once the move is reported as done.
        QDir().rmdir(tree.path("a/other")); // what the Trash would do
        pane->cmdTrash();
        // One box is the question alone; a second would be the error message.
        EXPECT_EQ(yes.count(), 1);
    }
    // One entry after two commands: the refused one did not reach the mover.
    EXPECT_EQ(trashed, QStringList{tree.path("a/other")});
    EXPECT_EQ(selected(), tree.path("a"));
    EXPECT_TRUE(host.calls.contains("updateTabViewPath:" + tree.path("a")));

    // From here the mover reports failure and the folder stays on disk, so the selection must stay
    // on it too.
    trashWorks = false;
    ASSERT_TRUE(pane->gotoPath(tree.path("a/b"), false));
    {
        MessageBoxAnswerer yes = MessageBoxAnswerer::always(true);
        pane->cmdTrash();
        EXPECT_EQ(yes.titles, (QStringList{"TRASH", "ERROR"}));
        EXPECT_EQ(yes.messages.value(1), "Failed to trash the folder");
    }
    EXPECT_EQ(selected(), tree.path("a/b"));
    platform::setTrashMoverForTesting({});
}

TEST_F(TreePaneTest, PasteCopiesIntoTheFolderOrSaysThereIsNothing)
{
    ASSERT_TRUE(pane->gotoPath(tree.path("Work"), false));
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(pane->validateUserInterfaceItem("cmdPaste:"));
    // Only pasting depends on the clipboard; renaming stays available for the selected folder.
    EXPECT_TRUE(pane->validateUserInterfaceItem("cmdRename:"));
    {
        MessageBoxAnswerer ok = MessageBoxAnswerer::always(true);
        pane->cmdPaste();
        EXPECT_EQ(ok.titles, QStringList{"WARNING"});
        EXPECT_EQ(ok.messages, QStringList{"There is nothing to paste from"});
    }
    const QString file = tree.file("a/notes.txt", "n");
    QGuiApplication::clipboard()->setMimeData(platform::fileListMimeData({file}, false));
    // The calls were not cleared after the empty paste, so the single entry below also shows that
    // the first attempt did not reach the host.
    pane->cmdPaste();
    EXPECT_EQ(host.calls, QStringList{"pasteFrom:" + file + ">" + tree.path("Work")});
}

class TreeDrops : public TreePaneTest {
protected:
    // One step of a drag from another program over the row of the path
    // (or over empty space below the rows for an empty path).
    QPoint pointFor(const QString& path)
    {
        // Three pixels above the bottom edge is empty space only while the rows do not fill the
        // viewport, so a test using the empty path must keep the tree short.
        QWidget* viewport = pane->treeView()->viewport();
        return path.isEmpty() ? QPoint(5, viewport->height() - 3) : rowRect(path).center();
    }
    bool deliver(QEvent& event)
    {
        // The events go straight to the viewport, which is where a scroll area receives drags.
        // With no QDrag running they have no source widget, as for a drag from outside.
        QCoreApplication::sendEvent(pane->treeView()->viewport(), &event);
        return event.isAccepted();
    }
    bool enter(const QString& path, QMimeData* data)
    {
        // The event does not own the data, so the caller keeps it alive until the drop is over.
        QDragEnterEvent event(pointFor(path), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        return deliver(event);
    }
    bool move(const QString& path, QMimeData* data)
    {
        QDragMoveEvent event(pointFor(path), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        return deliver(event);
    }
    bool drop(const QString& path, QMimeData* data)
    {
        QDropEvent event(pointFor(path), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        return deliver(event);
    }
};

TEST_F(TreeDrops, ADroppedFileIsCopiedIntoTheRowUnderThePointer)
{
    const QString file = tree.file("x.txt", "x");
    ASSERT_TRUE(pane->gotoPath(tree.path("a/other"), false));
    std::unique_ptr<QMimeData> data(platform::fileListMimeData({file}, false));
    ASSERT_TRUE(enter(tree.path("Work"), data.get()));
    EXPECT_TRUE(pane->treeView()->bDropDragging());
    ASSERT_TRUE(move(tree.path("Work"), data.get()));
    // During the drag the selection moves to the row under the pointer, from a/other to Work.
    EXPECT_EQ(selected(), tree.path("Work"));
    ASSERT_TRUE(drop(tree.path("Work"), data.get()));
    EXPECT_FALSE(pane->treeView()->bDropDragging());
    ASSERT_TRUE(waitFor([&] { return !host.calls.isEmpty(); }));
    EXPECT_EQ(host.calls, QStringList{"pasteFrom:" + file + ">" + tree.path("Work")});
    // The pane opposite the active one opens the folder and takes the keys.
    EXPECT_EQ(otherView->currentPath(), tree.path("Work"));
    EXPECT_TRUE(otherView->currentView()->hasFocus());
}

TEST_F(TreeDrops, EmptySpaceDropsOnTheSelectedRowAndOtherURIsAreRefused)
{
    const QString file = tree.file("x.txt", "x");
    ASSERT_TRUE(pane->gotoPath(tree.path("a/b"), false));
    // Only the top row is left, over a viewport of empty space.
    pane->treeView()->collapseAll();
    std::unique_ptr<QMimeData> data(platform::fileListMimeData({file}, false));
    ASSERT_TRUE(enter("", data.get()));
    ASSERT_TRUE(move("", data.get()));
    ASSERT_TRUE(drop("", data.get()));
    ASSERT_TRUE(waitFor([&] { return !host.calls.isEmpty(); }));
    // a/b is still the selected folder although its row was hidden by the collapse, so it gets the
    // file.
    EXPECT_EQ(host.calls, QStringList{"pasteFrom:" + file + ">" + tree.path("a/b")});

    // Remote files, and our own list from another program, are not taken.
    host.calls.clear();
    QMimeData remote;
    remote.setData("text/uri-list", "http://example.org/x.txt\r\nfile://elsewhere/etc/passwd\r\n");
    // Our own type names a local file that does exist, so a drop that read this type would show up
    // as a paste.
    remote.setData(platform::fileListMimeType, platform::encodePathArray({file}));
    enter("", &remote);
    EXPECT_FALSE(drop("", &remote));
    // A paste is started after the drop has returned, so the pending events are run before the
    // list is checked for being empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(TreeDrops, ARowTheDragStaysOnForASecondOpens)
{
    ASSERT_TRUE(pane->gotoPath(tree.path("a/b"), false));
    // Both rows start closed, so an open one later can only come from the drag.
    pane->treeView()->collapse(pane->model()->indexForNode(nodeOf(tree.path("a"))));
    pane->treeView()->collapse(pane->model()->indexForNode(nodeOf(tree.path("Work"))));
    const auto isOpen = [&](const QString& path) {
        return pane->treeView()->isExpanded(pane->model()->indexForNode(nodeOf(path)));
    };
    std::unique_ptr<QMimeData> data(platform::fileListMimeData({tree.file("x.txt")}, false));
    ASSERT_TRUE(enter(tree.path("a"), data.get()));
    move(tree.path("a"), data.get());
    EXPECT_FALSE(isOpen(tree.path("a")));
    // Moving on to another row starts its second anew; the first stays shut.
    move(tree.path("Work"), data.get());
    // By the time Work opens, a has had more than its own second since the drag entered it; a
    // timer left running for it would have opened it as well.
    EXPECT_TRUE(waitFor([&] { return isOpen(tree.path("Work")); }, 5000));
    EXPECT_FALSE(isOpen(tree.path("a")));
    QDragLeaveEvent leave;
    // Leaving without a drop must also clear the dragging state.
    QCoreApplication::sendEvent(pane->treeView()->viewport(), &leave);
    EXPECT_FALSE(pane->treeView()->bDropDragging());
}

} // namespace
