// The main menu and the function-key bar: every command has its item, the
// shortcuts leave the list's keys alone and never collide, the default
// hotkey table is the menu's own, and the bar shows and lays out its keys.
#include "app/FunctionKeyBar.h"
#include "app/MainMenu.h"

#include "model/MenuHotkeys.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Looks one level deep: an item that opens a submenu is left out together with everything inside
// it. The hotkey test depends on this depth, since its count must match a table that doesn't enter
// submenus.
QList<QAction*> ownItems(const QMenuBar& bar)
{
    QList<QAction*> items;
    for (QAction* top : bar.actions())
        if (top->menu())
            for (QAction* item : top->menu()->actions())
                if (!item->isSeparator() && !item->menu())
                    items.append(item);
    return items;
}

// Goes down through every submenu and returns the leaf items only, so the item holding a submenu
// is not in the result. The menu must not be null; callers pass top->menu() unchecked, so each
// entry of the bar needs a menu.
QList<QAction*> allItems(const QMenu* menu)
{
    QList<QAction*> items;
    for (QAction* item : menu->actions()) {
        if (item->menu())
            items += allItems(item->menu());
        else if (!item->isSeparator())
            items.append(item);
    }
    return items;
}

// Builds the real menu on a bar of its own, with a handler that only records action names, so
// triggering an item runs no command. The bar is also registered as the main menu, because calls
// such as menuItemWithAction take no bar.
class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        outlets = buildMainMenu(&bar, [this](const QString& action, QObject*) { triggered << action; });
        setMainMenu(&bar);
    }
    // The registration holds a plain pointer to a member of this fixture, so it has to go before
    // the bar is destroyed.
    void TearDown() override { setMainMenu(nullptr); }

    QMenuBar bar;
    MainMenuOutlets outlets;
    // One entry per trigger, in order. Tests compare the whole list, so a handler called twice
    // fails as surely as one not called.
    QStringList triggered;
};

} // namespace

TEST_F(MainMenuTest, EveryCommandHasAnItemNamedByItsAction)
{
    const QStringList commands = {
        "cmdAbout:", "cmdAddBookmark:", "cmdApplications:", "cmdBack:", "cmdBringAllFileJobs:",
        "cmdChangeFileJobAniImage:", "cmdChangeOwnership:", "cmdChangePermission:", "cmdCheckCursorInactive:",
        "cmdCheckEmbraceDir:", "cmdCheckJustAddedFirst:", "cmdCheckThumbnailViewAuto:", "cmdCheckUpdate:",
        "cmdCloseTab:", "cmdCompare:", "cmdCompress:", "cmdCompress2:", "cmdCopyFileName:", "cmdCopyFullPath:",
        "cmdCopyTo:", "cmdDesktop:", "cmdDocuments:", "cmdDownloads:", "cmdEdit:", "cmdEditBookmark:",
        "cmdEmptyTrash:", "cmdEqualPane:", "cmdFillCursorColor:", "cmdFolderThumbnail:", "cmdGetInfo:",
        "cmdGoUpDir:", "cmdGotoSpecialFolder:", "cmdHelp:", "cmdHome:", "cmdHomepage:", "cmdInvertSelection:",
        "cmdLeftVolumeBar:", "cmdListView:", "cmdMakeAliasToDesktop:", "cmdMakeNewDir:", "cmdMoveTo:",
        "cmdNavigate:", "cmdNetwork:", "cmdNewDocument:", "cmdNewTab:", "cmdNext:", "cmdNextTab:", "cmdOpen:",
        "cmdOpenAnotherPane:", "cmdOpenAppBrowse:", "cmdOpenInFinder:", "cmdOpenNewTab:", "cmdOpenWith:",
        "cmdPackageDir:", "cmdPopupMenu:", "cmdPreferences:", "cmdQuickBookmark:", "cmdQuickBookmarkMenu:",
        "cmdRefresh:", "cmdRename:", "cmdRightVolumeBar:", "cmdSavePreferences:", "cmdSearch:", "cmdSelect:",
        "cmdSetDateTime:", "cmdShowHiddenItem:", "cmdShowMoreApps:", "cmdShowPackageContents:", "cmdShowTree:",
        "cmdSortBy:", "cmdSwapPane:", "cmdSyncBookmark:", "cmdTerminal:", "cmdThumbnailView:", "cmdTrash:",
        "cmdUncompress:", "cmdUnmountVolume:", "cmdView:", "copy:", "cut:", "paste:", "selectAll:"};
    // Being a set, it only tells whether a command is present; a command with several items, such
    // as cmdSortBy:, counts once.
    QSet<QString> inMenu;
    for (QAction* top : bar.actions())
        for (QAction* item : allItems(top->menu()))
            inMenu.insert(item->objectName());
    // A command may lack a menu item only if it is listed here, so dropping an item without
    // listing its command fails the test.
    const QStringList elsewhere = commandsWithoutFixedItem();
    for (const QString& command : commands) {
        SCOPED_TRACE(command.toStdString());
        EXPECT_TRUE(inMenu.contains(command) || elsewhere.contains(command));
    }
    // The sort items carry their column in the tag.
    QList<qint64> sortTags;
    // Items come in menu order, so the comparison below fixes the order of the sort items as well
    // as their tags, and requires them directly in a top menu.
    for (QAction* item : ownItems(bar))
        if (item->objectName() == QLatin1String("cmdSortBy:"))
            sortTags << menuItemTag(item);
    EXPECT_EQ(sortTags, (QList<qint64>{1, 2, 3, 4, 5}));

    // Each outlet is tested for null before it is followed, and ASSERT ends the test there instead
    // of letting later lines use a missing item.
    ASSERT_TRUE(outlets.menuOpenWith && outlets.menuOpenWith->menu());
    ASSERT_TRUE(outlets.menuOpenWith2 && outlets.menuOpenWith2->menu());
    ASSERT_TRUE(outlets.ejectMenu && outlets.ejectMenu->menu());
    ASSERT_TRUE(outlets.menuShowTree && outlets.menuShowTree->isCheckable());
    ASSERT_TRUE(outlets.menuPopup);

    menuItemWithAction("cmdCopyTo:")->trigger();
    EXPECT_EQ(triggered, QStringList{"cmdCopyTo:"});
}

TEST_F(MainMenuTest, ShortcutsAreUniqueAndLeaveTheListsKeysAlone)
{
    // Keys the file list handles itself, with any modifiers.
    const QSet<int> listKeys = {Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Delete,
                                Qt::Key_Escape, Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Left,    Qt::Key_Right,
                                Qt::Key_Up,     Qt::Key_Down,   Qt::Key_Home,  Qt::Key_End,       Qt::Key_PageUp,
                                Qt::Key_PageDown, Qt::Key_QuoteLeft, Qt::Key_Backslash};
    // Maps each shortcut to the item that had it first, so that a collision can name both items in
    // its message.
    QHash<QKeySequence, QString> seen;
    for (QAction* top : bar.actions()) {
        for (QAction* item : allItems(top->menu())) {
            const QKeySequence shortcut = item->shortcut();
            if (shortcut.isEmpty())
                continue;
            SCOPED_TRACE(item->objectName().toStdString());
            // Only the first key of the sequence is checked. The isEmpty test above must come
            // first, as an empty sequence has no key to read.
            const QKeyCombination key = shortcut[0];
            // key() carries no modifiers, so Ctrl+Left is refused just like plain Left.
            EXPECT_FALSE(listKeys.contains(key.key()));
            // A plain or shifted printing key would start a type-ahead.
            const Qt::KeyboardModifiers chord = key.keyboardModifiers() & ~Qt::ShiftModifier;
            // With Shift masked out, Shift+A counts as a plain letter and fails, Ctrl+Shift+A
            // still has Ctrl and passes, and Shift+F6 passes because of the function key range.
            EXPECT_TRUE(chord != Qt::NoModifier || (key.key() >= Qt::Key_F1 && key.key() <= Qt::Key_F35));
            // Two items on one key make Qt fire neither.
            EXPECT_FALSE(seen.contains(shortcut)) << "also on " << seen.value(shortcut).toStdString();
            seen.insert(shortcut, item->objectName());
        }
    }
    EXPECT_EQ(menuItemWithAction("cmdCopyTo:")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(menuItemWithAction("terminate:")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST_F(MainMenuTest, TheContextMenuTakesOverTheMainMenusItems)
{
    // One item per key: where the main menu has the command, the context
    // menu shows that very item; compress and uncompress, which act elsewhere
    // when chosen there, keep items of their own.
    QHash<QString, QAction*> main;
    // The tag is part of the key because items can share an action name: the sort items become
    // cmdSortBy:#1 to cmdSortBy:#5. By name alone, each would overwrite the one before.
    for (QAction* item : ownItems(bar))
        main.insert(item->objectName() + QLatin1Char('#') + QString::number(menuItemTag(item)), item);
    int shared = 0;
    for (QAction* item : allItems(outlets.menuPopup)) {
        const QString name = item->objectName();
        // Null when the main menu has no direct item with this name and tag, which is why own is
        // tested before its text is read.
        const QAction* own = main.value(name + QLatin1Char('#') + QString::number(menuItemTag(item)));
        SCOPED_TRACE(name.toStdString());
        if (name == QLatin1String("cmdCompress:") || name == QLatin1String("cmdUncompress:")) {
            EXPECT_NE(item, own);
            continue;
        }
        // Items that agree in name and tag but differ in text are not expected to be shared, so
        // they are passed over.
        if (own && own->text() == item->text()) {
            EXPECT_EQ(item, own);
            ++shared;
        }
    }
    // Keeps the loop from passing emptily: if names, tags or texts stopped matching, no pair would
    // be compared and only this count would notice.
    EXPECT_GE(shared, 15);
    QAction* copy = nullptr;
    for (QAction* item : allItems(outlets.menuPopup))
        if (item->objectName() == QLatin1String("copy:"))
            copy = item;
    ASSERT_TRUE(copy);
    // A shared item must still report once, not once for each menu that shows it.
    copy->trigger();
    EXPECT_EQ(triggered, QStringList{"copy:"});
}

TEST_F(MainMenuTest, DefaultHotkeysAreTheMenusOwnShortcuts)
{
    // Has to be taken while the shortcuts are still in place, because the test clears them further
    // down.
    const QList<Hotkey> defaults = defaultHotkeysFromMenu(&bar);
    // One entry per own item with a key; the Open With and Eject submenus
    // are not entered.
    qsizetype withKey = 0;
    for (QAction* item : ownItems(bar))
        withKey += item->shortcut().isEmpty() ? 0 : 1;
    EXPECT_EQ(defaults.size(), withKey);
    for (const Hotkey& hotkey : defaults)
        EXPECT_NE(hotkey.name(), QLatin1String("cmdOpenAppBrowse:"));

    // Clearing every shortcut and applying the table gives the menu back.
    QHash<QAction*, QKeySequence> before;
    // Items without a key are remembered too, with an empty sequence, so the comparison after
    // applying also catches a key given to an item that had none.
    for (QAction* item : ownItems(bar)) {
        before.insert(item, item->shortcut());
        item->setShortcut({});
    }
    applyHotkeys(defaults, outlets.menuPopup);
    for (QAction* item : ownItems(bar)) {
        SCOPED_TRACE(item->text().toStdString());
        EXPECT_EQ(item->shortcut(), before.value(item));
    }

    const auto copyTo = std::find_if(defaults.begin(), defaults.end(),
                                     [](const Hotkey& h) { return h.name() == QLatin1String("cmdCopyTo:"); });
    // The iterator is dereferenced below, so a missing entry must stop the test here.
    ASSERT_NE(copyTo, defaults.end());
    // The table holds a key as text, not as a Qt key code: Copy To's F5 is the single character
    // 0xF708, and its mask is 0 because no modifier goes with it.
    EXPECT_EQ(copyTo->key(), QString(QChar(char16_t(0xF708))));
    EXPECT_EQ(copyTo->mask(), 0);
}

TEST_F(MainMenuTest, ButtonTitlesShowTheMenusKeys)
{
    FunctionKeyBar functionKeys(nullptr);
    functionKeys.updateButtonsText();
    QStringList titles;
    for (QPushButton* button : functionKeys.buttons())
        titles << button->text();
    // The order is that of the buttons, which makes Copy number 3 and Rename number 0 in the
    // checks below.
    EXPECT_EQ(titles, (QStringList{"Rename [F2]", "View [F3]", "Edit [F4]", "Copy [F5]", "Move [F6]",
                                   "New Folder [F7]", "Trash [F8]", "Compress [F9]"}));

    // The user binds Copy To to Ctrl+C: the button follows.
    applyHotkey(Hotkey("cmdCopyTo:", "Copy To...", "c", commandKeyMask, 0), outlets.menuPopup);
    functionKeys.updateButtonsText();
    EXPECT_EQ(functionKeys.buttonAt(3)->text(), QStringLiteral("Copy [Ctrl+C]"));
    // A button whose command has no menu item keeps its title.
    setMainMenu(nullptr);
    // No command is bound to X, so the title would visibly change if the update wrote anything,
    // even the usual F2.
    functionKeys.buttonAt(0)->setText(QStringLiteral("Rename [X]"));
    functionKeys.updateButtonsText();
    EXPECT_EQ(functionKeys.buttonAt(0)->text(), QStringLiteral("Rename [X]"));
}

// The text from the last opening bracket on is replaced, so "A [b] [F5]" keeps its "[b]". A
// missing closing bracket is supplied, an empty shortcut leaves "[]", and a title without a
// bracket stays as it is.
TEST(FunctionKeyBar, TitleRewriting)
{
    const struct {
        const char* title;
        const char* shortcut;
        const char* expected;
    } cases[] = {
        {"Copy [F5]", "Ctrl+C", "Copy [Ctrl+C]"},
        {"Copy", "Ctrl+C", "Copy"},
        {"A [b] [F5]", "F6", "A [b] [F6]"},
        {"Move [", "Shift+F6", "Move [Shift+F6]"},
        {"Trash [F8]", "", "Trash []"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(FunctionKeyBar::rewrittenTitle(c.title, c.shortcut), QString::fromUtf8(c.expected));
    }
}

// A slot is an eighth of the width, and the button sits 4 points inside it: 800 gives slots of 100
// and buttons of 92. For 805 the slot is still 100, so button 7 starts at 7 * 100 + 4 = 704 and
// the spare 5 points stay at the right end.
TEST(FunctionKeyBar, EightSlotsOfTheWidth)
{
    for (int i = 0; i < functionKeyButtonCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FunctionKeyBar::buttonFrame(i, 800), QRect(4 + 100 * i, 4, 92, 30));
    }
    // The slot is truncated to whole points.
    EXPECT_EQ(FunctionKeyBar::buttonFrame(7, 805), QRect(704, 4, 92, 30));

    FunctionKeyBar bar(nullptr);
    bar.resize(800, FunctionKeyBar::barHeight);
    // The bar is never shown here, so the test asks for the layout itself. Button 5 then starts at
    // 4 + 5 * 100 = 504.
    bar.layoutButtons(800);
    EXPECT_EQ(bar.buttonAt(5)->geometry(), QRect(504, 4, 92, 30));
    // A click on a button must not take the keyboard focus away from the file list.
    EXPECT_EQ(bar.buttonAt(5)->focusPolicy(), Qt::NoFocus);
}
