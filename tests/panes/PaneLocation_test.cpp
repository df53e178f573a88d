// The location bar over a pane's tabs: volumes, quick menu, special folders,
// the path field with its history, and ejecting.
#include "PaneTestWindow.h"

#include "support/MessageBoxAnswerer.h"
#include "model/MenuHotkeys.h"
#include "panes/LocationBarVolumes.h"
#include "platform/VolumeEject.h"
#include "support/TempTree.h"
#include "util/PathHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using platform::MountEntry;

// Runs whole pane windows over temporary folders and a made-up mount table, and checks the bar
// above the tabs through its widgets. Mounts, bookmarks and saved tabs must be in place before a
// window is built, because the window fills its panes, pop-ups and menus from them. Menu items
// carry a tag, an index into the volume table or the bookmark list, and the commands get only that
// tag, so the order of those lists is what ties an item to its target. Menus are compared as lists
// of strings, which covers order, tags and shortcuts at once.
QStringList itemTitles(const QComboBox* popup)
{
    QStringList titles;
    for (int i = 0; i < popup->count(); ++i)
        titles << popup->itemText(i);
    return titles;
}

// Menu items as "objectName tag text [shortcut]", separators as "-".
QStringList menuItems(const QMenu* menu)
{
    QStringList items;
    for (const QAction* item : menu->actions()) {
        if (item->isSeparator()) {
            items << QStringLiteral("-");
            continue;
        }
        QString line = QStringLiteral("%1 %2 %3").arg(item->objectName()).arg(menuItemTag(item)).arg(item->text());
        // The bracketed part is left out for items without a shortcut, so an unexpected shortcut
        // shows up as a difference too.
        if (!item->shortcut().isEmpty())
            line += QStringLiteral(" [%1]").arg(item->shortcut().toString());
        items << line;
    }
    return items;
}

// Finds the first item with exactly this text, enabled or not, and gives null if there is none.
// The callers use the result unchecked, so the text must be one the menu is known to have.
QAction* itemWithText(const QMenu* menu, const QString& text)
{
    for (QAction* item : menu->actions())
        if (item->text() == text)
            return item;
    return nullptr;
}

// Leaves the building of the window to each test, so that a test can set its mounts and bookmarks
// first. The left pane starts with one tab on folder A, the right one with one tab on B.
class PaneLocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No /media/<user> or /run/media/<user>: the volumes folder is /media.
        savedUser_ = qgetenv("USER");
        qputenv("USER", "fh-test-no-such-user");
        // The list of closed tabs is static and shared by all panes, so it would carry over from
        // one test to the next.
        PaneController::closedTabPaths().clear();
        a = tree.folder(QStringLiteral("A"));
        b = tree.folder(QStringLiteral("B"));
        appSettings->setLeftPaneViews(savedTabs({a}));
        appSettings->setRightPaneViews(savedTabs({b}));
        appSettings->setLeftSelTab(0);
        appSettings->setRightSelTab(0);
        appSettings->bookmarks().clear();
    }
    void TearDown() override
    {
        qputenv("USER", savedUser_);
        appSettings->leftPaneViews().clear();
        appSettings->rightPaneViews().clear();
        appSettings->bookmarks().clear();
        // The ejector a test puts in captures that test's local variables by reference, so it must
        // not stay installed after the test.
        platform::setVolumeEjectorForTesting({});
    }

    // Typed as a person types: the keys go to the combo, which is its line
    // edit's focus proxy and hands them on itself.
    void typePath(PaneController* pane, const QString& text)
    {
        // Setting the text alone opens nothing; the Return key is what sends the path off.
        pane->comboPath()->setEditText(text);
        QTest::keyClick(pane->comboPath(), Qt::Key_Return);
    }

    QByteArray savedUser_;
    TempTree tree;
    QString a, b;
};

TEST(VolumeTable, KeepsRootAndTheVolumesFolderInNumericOrder)
{
    // The table keeps the root and the direct children of the volumes folder. /mnt/backup, /media
    // itself and /media/sub/deeper drop out, the second Disk 10 is merged with the first, and
    // Alpha loses its final slash. Digits compare as numbers and case is ignored, so "disk 9"
    // comes before "Disk 10". Tags are the positions after sorting, with the root at 0.
    const VolumeTable table = volumeTableFromMountPoints(
        {QStringLiteral("/media/Disk 10"), QStringLiteral("/"), QStringLiteral("/mnt/backup"),
         QStringLiteral("/media/disk 9"), QStringLiteral("/media/Disk 10"), QStringLiteral("/media/sub/deeper"),
         QStringLiteral("/media"), QStringLiteral("/media/Alpha/")},
        QStringLiteral("/media"));
    EXPECT_EQ(table, VolumeTable({{0, QStringLiteral("/")},
                                  {1, QStringLiteral("/media/Alpha")},
                                  {2, QStringLiteral("/media/disk 9")},
                                  {3, QStringLiteral("/media/Disk 10")}}));
}

TEST_F(PaneLocation, TheVolumePopUpAndQuickMenuListVolumesAndBookmarks)
{
    // /srv/data lies outside the volumes folder and must not appear. Disk 10 is given first to
    // show that the order comes from sorting and not from the mount table.
    MountTableScope mounts({{QStringLiteral("/media/Disk 10"), QStringLiteral("/dev/fh-test-b"), QStringLiteral("ext4")},
                            {QStringLiteral("/media/Disk 9"), QStringLiteral("/dev/fh-test-a"), QStringLiteral("vfat")},
                            {QStringLiteral("/srv/data"), QStringLiteral("/dev/fh-test-c"), QStringLiteral("ext4")}});
    // Eleven bookmarks go one past the shortcuts: the first nine get Ctrl+1 to Ctrl+9, the tenth
    // Ctrl+0 and the eleventh none.
    for (int i = 1; i <= 11; ++i)
        appSettings->bookmarks().append(Bookmark(QStringLiteral("Mark %1").arg(i), a));
    // In a Qt menu a single "&" marks the access key and is not drawn, so the item's text has to
    // double it to "R&&D".
    appSettings->bookmarks()[2].setName(QStringLiteral("R&D"));
    PaneTestWindow w;

    EXPECT_EQ(itemTitles(w.left->popupVolumes()), QStringList({"/", "Disk 9", "Disk 10"}));
    EXPECT_EQ(volumePathsByTag(), VolumeTable({{0, "/"}, {1, "/media/Disk 9"}, {2, "/media/Disk 10"}}));
    EXPECT_EQ(w.left->popupVolumes()->currentText(), QStringLiteral("/"));
    // The status line names the volume the pop-up shows.
    w.left->fileViewController()->refresh();
    EXPECT_TRUE(w.left->fileViewController()->infoText().contains(QStringLiteral("  (/: ")))
        << w.left->fileViewController()->infoText().toStdString();

    const QStringList expected = {
        "selectVolume: 0 /", "selectVolume: 1 Disk 9", "selectVolume: 2 Disk 10", "-",
        "cmdQuickBookmarkMenu: 0 Mark 1 [Ctrl+1]", "cmdQuickBookmarkMenu: 1 Mark 2 [Ctrl+2]",
        "cmdQuickBookmarkMenu: 2 R&&D [Ctrl+3]", "cmdQuickBookmarkMenu: 3 Mark 4 [Ctrl+4]",
        "cmdQuickBookmarkMenu: 4 Mark 5 [Ctrl+5]", "cmdQuickBookmarkMenu: 5 Mark 6 [Ctrl+6]",
        "cmdQuickBookmarkMenu: 6 Mark 7 [Ctrl+7]", "cmdQuickBookmarkMenu: 7 Mark 8 [Ctrl+8]",
        "cmdQuickBookmarkMenu: 8 Mark 9 [Ctrl+9]", "cmdQuickBookmarkMenu: 9 Mark 10 [Ctrl+0]",
        "cmdQuickBookmarkMenu: 10 Mark 11", "-",
        "cmdAddBookmark: 0 Add to Bookmark", "cmdEditBookmark: 0 Edit Bookmark...",
        "cmdSyncBookmark: 0 Syncronize Bookmark With Finder...",
    };
    EXPECT_EQ(menuItems(w.left->quickMenu()), expected);

    // A bookmark command the window does not carry out is off and does nothing.
    QAction* edit = itemWithText(w.left->quickMenu(), QStringLiteral("Edit Bookmark..."));
    EXPECT_FALSE(edit->isEnabled());
    // Triggering a disabled action does nothing in Qt, so the command never reaches the host.
    edit->trigger();
    EXPECT_TRUE(w.host.bookmarkCommands.isEmpty());

    w.host.availableCommands = {QStringLiteral("cmdEditBookmark:")};
    // Refreshing the volumes also brings the quick menu up to date with the commands now
    // available. The item is looked up again afterwards, because the pointer from before the
    // refresh may no longer be valid.
    w.left->refreshVolumes();
    EXPECT_FALSE(itemWithText(w.left->quickMenu(), QStringLiteral("Add to Bookmark"))->isEnabled());
    edit = itemWithText(w.left->quickMenu(), QStringLiteral("Edit Bookmark..."));
    ASSERT_TRUE(edit->isEnabled());
    edit->trigger();
    EXPECT_EQ(w.host.bookmarkCommands, QStringList({"edit"}));
}

TEST_F(PaneLocation, TheQuickMenuButtonPopsTheMenuUpUnderItsRightEdge)
{
    MountTableScope mounts;
    PaneTestWindow w;
    QToolButton* button = w.right->quickMenuButton();
    button->click();
    QMenu* menu = w.right->quickMenu();
    ASSERT_TRUE(menu->isVisible());
    const QRect buttonArea(button->mapToGlobal(QPoint(0, 0)), button->size());
    // QRect::right() and bottom() give the last pixel inside, not the edge after it. The menu
    // therefore ends 4 pixels short of the button's right side, and the extra 1 leaves a gap of
    // exactly 4 pixels below the button.
    EXPECT_EQ(menu->geometry().right(), buttonArea.right() - 4);
    EXPECT_EQ(menu->geometry().top(), buttonArea.bottom() + 1 + 4);
    // A click on the button does not ask for a new tab; only the way in through the empty bar
    // does.
    EXPECT_FALSE(PaneController::quickMenuOpensNewTab());
    menu->hide();
}

TEST_F(PaneLocation, AVolumeChosenAfterAClickOnTheEmptyBarOpensInANewTab)
{
    MountTableScope mounts;
    PaneTestWindow w;
    w.left->addNewTab(nullptr, b, false);
    w.left->selectTabViewItemAtIndex(0);
    // Called without a sender, as for a click on the empty bar, this arms a one-shot flag that
    // sends the next choice to a new tab. Hiding the menu must not clear the flag: the choice
    // below is made after the menu is hidden and still opens a tab.
    w.left->cmdQuickBookmark(nullptr);
    ASSERT_TRUE(w.left->quickMenu()->isVisible());
    w.left->quickMenu()->hide();
    itemWithText(w.left->quickMenu(), QStringLiteral("/"))->trigger();
    // The new tab goes to the end, at index 2, although tab 0 was selected. A bookmark opened with
    // Shift goes right after the selected tab instead.
    EXPECT_EQ(tabFolders(w.left), QStringList({a, b, "/"}));
    EXPECT_EQ(w.left->indexOfSelectedTabViewItem(), 2);
    EXPECT_FALSE(PaneController::quickMenuOpensNewTab());
    EXPECT_EQ(w.window->focusWidget(), w.left->fileView());
    // Without the one-shot, the same choice opens in the selected tab.
    w.left->selectVolume(0);
    // Tab 2 already shows the root, so the list stays as it was; a flag still set would have added
    // a fourth tab.
    EXPECT_EQ(tabFolders(w.left), QStringList({a, b, "/"}));
}

TEST_F(PaneLocation, BookmarksOpenWhereTheModifierKeysSay)
{
    MountTableScope mounts;
    const QString marked = tree.folder(QStringLiteral("Marked"));
    appSettings->bookmarks().append(Bookmark(QStringLiteral("Marked"), marked));
    PaneTestWindow w;
    w.left->addNewTab(nullptr, b, false);
    w.left->selectTabViewItemAtIndex(0);

    // Shift opens a new tab next to the selected one in the same pane, Alt a new tab in the other
    // pane, and no modifier changes the folder of the selected tab. In the first two cases the new
    // tab is also selected in its pane.
    w.left->cmdQuickBookmarkMenu(0, Qt::ShiftModifier);
    EXPECT_EQ(tabFolders(w.left), QStringList({a, marked, b}));
    EXPECT_EQ(w.left->indexOfSelectedTabViewItem(), 1);

    w.left->cmdQuickBookmarkMenu(0, Qt::AltModifier);
    EXPECT_EQ(tabFolders(w.right), QStringList({b, marked}));
    EXPECT_EQ(w.right->indexOfSelectedTabViewItem(), 1);
    EXPECT_EQ(tabFolders(w.left), QStringList({a, marked, b}));

    w.left->selectTabViewItemAtIndex(0);
    w.left->cmdQuickBookmarkMenu(0, Qt::NoModifier);
    EXPECT_EQ(tabFolders(w.left), QStringList({marked, marked, b}));
    w.left->cmdQuickBookmarkMenu(1, Qt::NoModifier); // no such bookmark
    EXPECT_EQ(tabFolders(w.left), QStringList({marked, marked, b}));
}

TEST_F(PaneLocation, SpecialFoldersOpenInTheSelectedTab)
{
    MountTableScope mounts;
    const QString home = homeDirectory();
    // The test's home folder may lack these, so they are made first; the check in the loop would
    // otherwise skip their cases.
    for (const char* name : {"Desktop", "Documents", "Downloads"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(name));
    PaneTestWindow w;
    const struct {
        qint64 tag;
        QString folder;
    } cases[] = {
        {0, home},
        {1, home + QStringLiteral("/Desktop")},
        {2, QStringLiteral("/usr/share/applications")},
        {3, home + QStringLiteral("/Documents")},
        {4, home + QStringLiteral("/Downloads")},
        {7, home},
    };
    for (const auto& special : cases) {
        SCOPED_TRACE(special.tag);
        if (!isDirectoryPath(special.folder))
            continue; // a machine without desktop entries
        // Back to A before each tag, so that a command that did nothing can't pass on the folder
        // left by the previous case. Tags 0 and 7 both lead home.
        w.left->fileViewController()->chDir(a);
        w.left->cmdGotoSpecialFolder(special.tag);
        EXPECT_EQ(w.left->fileViewController()->currentPath(), special.folder);
    }
}

TEST_F(PaneLocation, TypedPathsOpenFoldersOrTheFolderOfAnItem)
{
    MountTableScope mounts;
    const QString home = homeDirectory();
    QDir().mkpath(home + QStringLiteral("/Documents"));
    tree.file(QStringLiteral("A/report.txt"));
    // A folder on disk but a package by its extension, so a typed path to it is handled like one
    // to a file: the parent opens with the cursor on it.
    tree.folder(QStringLiteral("A/Slides.key"));
    // Only a tilde that stands for the home folder may be expanded; this one is part of a name and
    // has to survive.
    const QString tilde = tree.folder(QStringLiteral("A/x~"));
    PaneTestWindow w;
    const struct {
        const char* name;
        QString from;
        QString typed;
        QString opened;
        QString cursor; // the item under the cursor after a path into a folder
    } cases[] = {
        {"a folder", a, b, b, {}},
        {"the home folder's Documents", a, QStringLiteral("~/Documents"), home + QStringLiteral("/Documents"), {}},
        {"a tilde inside a name", b, a + QStringLiteral("/x~"), tilde, {}},
        {"a file opens its folder", b, a + QStringLiteral("/report.txt"), a, QStringLiteral("report.txt")},
        {"a package opens its folder", b, a + QStringLiteral("/Slides.key"), a, QStringLiteral("Slides.key")},
        {"a name inside the tab's folder", tree.path(), QStringLiteral("B"), b, {}},
        {"dots resolved before the folder opens", a, tree.path(QStringLiteral("A/../B/.")), b, {}},
        {"dots in a name inside the tab's folder", a, QStringLiteral("../B"), b, {}},
        {"nothing there restores the field", a, tree.path(QStringLiteral("gone/deeper")), a, {}},
    };
    for (const auto& typed : cases) {
        SCOPED_TRACE(typed.name);
        // The starting folder matters for the relative paths: "B" and "../B" are taken from the
        // folder the tab shows, not from the process's working directory.
        w.left->fileViewController()->chDir(typed.from);
        typePath(w.left, typed.typed);
        EXPECT_EQ(w.left->fileViewController()->currentPath(), typed.opened);
        // The field is rewritten with the folder that really opened: "A/../B/." ends up as the
        // path of B, and a path that leads nowhere gives way to the folder still shown.
        EXPECT_EQ(w.left->comboPath()->currentText(), typed.opened);
        // Filled in only where a typed item opened its parent. The item must then be selected, and
        // the keyboard focus must have moved from the field to the list.
        if (!typed.cursor.isEmpty()) {
            ASSERT_NE(w.left->fileViewController()->selectedItem(), nullptr);
            EXPECT_EQ(w.left->fileViewController()->selectedItem()->getFileName(), typed.cursor);
            EXPECT_EQ(w.window->focusWidget(), w.left->fileView());
        }
    }
}

// Eleven folders at most, newest on top; a listed folder is only selected.
TEST_F(PaneLocation, ThePathHistoryKeepsElevenFolders)
{
    MountTableScope mounts;
    QStringList folders;
    for (int i = 0; i < 13; ++i)
        folders << tree.folder(QStringLiteral("F%1").arg(i));
    PaneTestWindow w;
    QComboBox* history = w.left->comboPath();
    const auto listed = [history] {
        QStringList entries;
        for (int i = 0; i < history->count(); ++i)
            entries << history->itemText(i);
        return entries;
    };
    // Twelve folders, F0 to F11, are visited and eleven kept, so F0 has already dropped off the
    // end.
    for (int i = 0; i < 12; ++i)
        w.left->fileViewController()->chDir(folders[i]);
    QStringList newestFirst;
    for (int i = 11; i >= 1; --i)
        newestFirst << folders[i];
    EXPECT_EQ(listed(), newestFirst);

    // F5 is in the list already: it becomes the current text but does not move to the top, so the
    // order must not change.
    w.left->fileViewController()->chDir(folders[5]);
    EXPECT_EQ(listed(), newestFirst);
    EXPECT_EQ(history->currentText(), folders[5]);

    // A folder that is new to the full list goes on top and pushes out the oldest, here F1.
    w.left->fileViewController()->chDir(folders[12]);
    newestFirst.removeLast();
    newestFirst.prepend(folders[12]);
    EXPECT_EQ(listed(), newestFirst);

    // Picking an entry opens it.
    history->setCurrentIndex(4);
    // Setting the index from code does not emit the signal Qt keeps for a pick by the user, so the
    // handler is called directly. Entry 4 is now F8, after F12, F11, F10 and F9.
    w.left->comboBoxSelectionDidChange();
    EXPECT_EQ(w.left->fileViewController()->currentPath(), newestFirst[4]);
}

TEST_F(PaneLocation, EjectMenusOfferTheRemovableVolumes)
{
    // The two network mounts count as removable, while the device-backed one does not and must be
    // missing from both menus.
    const MountEntry share{QStringLiteral("/media/Share"), QStringLiteral("server:/export"), QStringLiteral("nfs4")};
    const MountEntry stick{QStringLiteral("/media/Stick"), QStringLiteral("//server/stick"), QStringLiteral("cifs")};
    const MountEntry fixed{QStringLiteral("/media/Fixed"), QStringLiteral("/dev/fh-test-fixed"), QStringLiteral("ext4")};
    // Tags follow the sorted volume table and not the order of the mounts: root 0, Fixed 1, Share
    // 2, Stick 3. Eject All, with tag -1, comes only with two or more volumes to eject.
    const struct {
        const char* name;
        QList<MountEntry> mounts;
        QStringList ejectItems;
        QStringList unmountItems;
    } cases[] = {
        {"none", {fixed}, {}, {}},
        {"one", {fixed, share}, {"cmdEjectVolume: 2 Share"}, {"cmdEjectVolume: 2 Eject Share"}},
        {"two",
         {share, fixed, stick},
         {"cmdEjectVolume: 2 Share", "cmdEjectVolume: 3 Stick", "-", "cmdEjectVolume: -1 Eject All"},
         {"cmdEjectVolume: 2 Eject Share", "cmdEjectVolume: 3 Eject Stick", "-", "cmdEjectVolume: -1 Eject All"}},
    };
    for (const auto& volumes : cases) {
        SCOPED_TRACE(volumes.name);
        MountTableScope mounts(volumes.mounts);
        PaneTestWindow w;
        EXPECT_EQ(menuItems(w.host.eject.get()), volumes.ejectItems);
        EXPECT_EQ(w.left->unmountButton()->isEnabled(), !volumes.ejectItems.isEmpty());
        // The button pops up a menu of its own, found by its object name. It offers the same
        // volumes and tags as the window's eject menu but puts "Eject" before each name. It exists
        // even when there is nothing to offer.
        w.left->cmdUnmountVolume(w.left->unmountButton());
        QMenu* offered = w.left->findChild<QMenu*>(QStringLiteral("unmountMenu"));
        EXPECT_EQ(menuItems(offered), volumes.unmountItems);
        offered->hide();
    }
}

TEST_F(PaneLocation, AFailedEjectSaysSoWhileTheTabHasMovedOn)
{
    MountTableScope mounts(
        {{QStringLiteral("/media/Share"), QStringLiteral("server:/export"), QStringLiteral("nfs4")}});
    // Atomic because the ejector writes them on its worker thread while the test reads them on the
    // main thread.
    std::atomic<int> asked{0};
    std::atomic<bool> onWorker{false};
    platform::setVolumeEjectorForTesting([&](const QString& mountPoint) {
        onWorker = QThread::currentThread() != qApp->thread();
        ++asked;
        // False for the share's mount point, so the eject fails and the error box has to appear.
        return mountPoint == QLatin1String("no such volume");
    });
    PaneTestWindow w;
    MessageBoxAnswerer answerer(MessageBoxAnswerer::Answer::ClickFirstButton);
    // Tag 1 is Share, the only volume after the root.
    w.left->cmdEjectVolume(1);
    const QString volumes = platform::volumesFolder();
    // The tab leaves the volume straight away, before the result is known, so that it isn't left
    // on a folder about to vanish. It goes to the volumes folder, or to the root on a machine
    // without one.
    EXPECT_EQ(w.left->fileViewController()->currentPath(), isDirectoryPath(volumes) ? volumes : QStringLiteral("/"));
    EXPECT_TRUE(waitFor([&] { return answerer.count() == 1; }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(answerer.titles, QStringList({"ERROR"}));
    EXPECT_EQ(answerer.messages, QStringList({"Failed to unmount drive."}));

    // A tag no longer in the table fails without asking the desktop.
    w.left->cmdEjectVolume(7);
    EXPECT_TRUE(waitFor([&] { return answerer.count() == 2; }));
    // Still one call in all: the second failure is reported without the ejector being run.
    EXPECT_EQ(asked, 1);
}

// Only a volume's own mount point is ever unmounted: a folder inside a
// volume names that volume to the desktop, and must not take it down.
TEST_F(PaneLocation, AFolderThatIsNoMountPointIsNeverUnmounted)
{
    // -1 means that the worker has not finished; 0 and 1 are the two results. The call needs a
    // thread of its own because it refuses to run on the main one.
    std::atomic<int> result{-1};
    QThread* worker = QThread::create([&] { result = platform::unmountAndEjectVolume(tree.path()) ? 1 : 0; });
    worker->start();
    EXPECT_TRUE(waitFor([&] { return result != -1; }, 20000));
    // The result is stored just before the thread ends, so it may still be running here, and a
    // QThread must not be deleted while it runs.
    worker->wait();
    delete worker;
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(platform::unmountAndEjectVolume(tree.path())); // the main thread never waits for itself
}

} // namespace
