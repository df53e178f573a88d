/*
 * Builds the menu bar and the context menu from rows of command calls, and reads the default
 * hotkeys back out of the finished bar. buildMainMenu makes a MenuBuilder for each top-level menu
 * and passes it to the function that fills that menu; a trigger then reaches the one handler with
 * the item's action name. The context menu comes last, because its builder searches the filled bar
 * for items to share. Key, modifiers and tag of a row come back through defaultHotkeysFromMenu, so
 * changing a row in the bar changes the defaults.
 */
#include "app/MainMenu.h"

#include "model/MenuHotkeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// The context "MainMenu" must match the one in the QT_TRANSLATE_NOOP rows. That macro only marks a
// text for extraction and leaves it untranslated; the lookup happens here, when the item is made.
QString tr(const char* text) { return QCoreApplication::translate("MainMenu", text); }

// Stored key equivalents: the function keys' characters and the modifier bits.
constexpr char16_t fKey(int n) { return char16_t(0xF704 + n - 1); }
// The masks are bit flags, so a row can join two of them, as in cmd | alt.
constexpr qint64 cmd = commandKeyMask;
constexpr qint64 alt = optionKeyMask;
constexpr qint64 shift = shiftKeyMask;

// Yes only makes an item checkable. It starts unchecked, and nothing here sets its state.
enum class Check { No, Yes };

// Adds the items of one menu. None of the keys is one the file list handles
// itself (Return, Space, Backspace, Delete, Escape, Tab, the arrows, Home,
// End, the page keys, the grave accent and backslash, or plain letters that
// start a type-ahead), so a shortcut never takes a key away from the list.
class MenuBuilder {
public:
    // shareWith: a menu bar whose items of the same command, tag and title
    // this menu takes over instead of making its own: two items on one key
    // would make Qt fire neither while both menus are reachable.
    MenuBuilder(QMenu* menu, const CommandHandler& handler, const QMenuBar* shareWith = nullptr)
        : menu_(menu)
        , handler_(handler)
        , shareWith_(shareWith)
    {
    }

    // Adds one item and returns it, so that a caller can keep it as an outlet. The action becomes
    // the object name, and the tag tells apart rows that share an action. A key of 0 means no
    // shortcut, so rows that need only a tag or a check mark pass zeros in front of it.
    QAction* command(const char* action, const char* title, char16_t key = 0, qint64 mask = 0, qint64 tag = 0,
                     Check check = Check::No)
    {
        // A shared item keeps the shortcut, check state and connection it got in the bar, so key,
        // mask and check have no effect on this path. The title is translated first because the
        // bar's item holds the translated text.
        if (QAction* shared = sharedItem(QString::fromLatin1(action), tr(title), tag)) {
            menu_->addAction(shared);
            return shared;
        }
        auto* item = new QAction(tr(title), menu_);
        item->setObjectName(QString::fromLatin1(action));
        setMenuItemTag(item, tag);
        if (key)
            item->setShortcut(keySequenceForHotkey(QString(QChar(key)), mask));
        item->setCheckable(check == Check::Yes);
        const QString name = item->objectName();
        // handler_ is a reference, so the connection takes a copy that stays valid after the
        // builder and the caller's handler are gone. With item as the context object, the
        // connection ends when the item is deleted.
        CommandHandler handler = handler_;
        QObject::connect(item, &QAction::triggered, item, [handler, name, item] {
            if (handler)
                handler(name, item);
        });
        menu_->addAction(item);
        return item;
    }

    void separator() { menu_->addSeparator(); }

    // The submenu starts empty and belongs to menu_. A second builder can fill it, as for Open
    // With, or it can be left empty, as for Eject.
    QMenu* submenu(const char* title)
    {
        auto* sub = new QMenu(tr(title), menu_);
        menu_->addMenu(sub);
        return sub;
    }

    QMenu* menu() const { return menu_; }

private:
    // Finds the bar's item for a row, or gives null when the row needs an item of its own. Action,
    // title and tag must all agree, since one action can stand in several rows.
    QAction* sharedItem(const QString& action, const QString& title, qint64 tag) const
    {
        // Compress and uncompress act on the other pane from the main menu
        // and in the items' own folder from the context menu: there the
        // context menu keeps items of its own.
        if (!shareWith_ || action == QLatin1String("cmdCompress:") || action == QLatin1String("cmdUncompress:"))
            return nullptr;
        for (const QAction* top : shareWith_->actions()) {
            if (!top->menu())
                continue;
            // Only items directly in a top-level menu are compared; the contents of its submenus
            // are not searched.
            for (QAction* item : top->menu()->actions())
                if (item->objectName() == action && item->text() == title && menuItemTag(item) == tag)
                    return item;
        }
        return nullptr;
    }

    QMenu* menu_;
    // Held by reference: the handler has to outlive the builder, but not the items, which carry
    // their own copies.
    const CommandHandler& handler_;
    const QMenuBar* shareWith_;
};

// The Open With submenu as it is before its first build: only the entry
// that lets the user choose any application.
QAction* addOpenWithSubmenu(MenuBuilder& parent, const CommandHandler& handler)
{
    QMenu* sub = parent.submenu(QT_TRANSLATE_NOOP("MainMenu", "Open With"));
    // This builder gets no bar to share with, so the main menu and the context menu each have
    // their own "Other App..." item.
    MenuBuilder openWith(sub, handler);
    // The separator comes first because OpenWithMenu::rebuild looks for it just above "Other
    // App..." and inserts the applications before it.
    openWith.separator();
    openWith.command("cmdOpenAppBrowse:", QT_TRANSLATE_NOOP("MainMenu", "Other App..."));
    // The outlets hold the submenu's action; QAction::menu() leads from it back to the submenu.
    return sub->menuAction();
}

void buildFileMenu(MenuBuilder& m, const CommandHandler& handler, MainMenuOutlets& outlets)
{
    m.command("cmdOpen:", QT_TRANSLATE_NOOP("MainMenu", "Open"), u'o', cmd);
    outlets.menuOpenWith = addOpenWithSubmenu(m, handler);
    m.command("cmdOpenNewTab:", QT_TRANSLATE_NOOP("MainMenu", "Open in New Tab"));
    m.command("cmdOpenAnotherPane:", QT_TRANSLATE_NOOP("MainMenu", "Open in Other Pane"));
    m.command("cmdShowPackageContents:", QT_TRANSLATE_NOOP("MainMenu", "Show Package Contents"));
    m.separator();
    m.command("cmdNewTab:", QT_TRANSLATE_NOOP("MainMenu", "New Tab"), u't', cmd);
    // The capital T keeps this key apart from the u't' of New Tab, which has the same mask. Copy
    // and Copy Full Path differ in the same way, by u'c' and u'C', so the case of a letter in
    // these rows matters.
    m.command("cmdReopenClosedTab:", QT_TRANSLATE_NOOP("MainMenu", "Reopen Closed Tab"), u'T', cmd);
    m.command("cmdCloseTab:", QT_TRANSLATE_NOOP("MainMenu", "Close Tab"), u'w', cmd);
    m.separator();
    // fKey(7) is 0xF704 + 7 - 1 = 0xF70A, the stored character for F7.
    m.command("cmdMakeNewDir:", QT_TRANSLATE_NOOP("MainMenu", "New Folder..."), fKey(7));
    m.command("cmdNewDocument:", QT_TRANSLATE_NOOP("MainMenu", "New Document..."), fKey(4), shift);
    m.command("cmdMakeAliasToDesktop:", QT_TRANSLATE_NOOP("MainMenu", "Make Alias on Desktop"));
    m.separator();
    m.command("cmdRename:", QT_TRANSLATE_NOOP("MainMenu", "Rename..."), fKey(2));
    m.command("cmdView:", QT_TRANSLATE_NOOP("MainMenu", "View"), fKey(3));
    m.command("cmdEdit:", QT_TRANSLATE_NOOP("MainMenu", "Edit"), fKey(4));
    m.command("cmdCopyTo:", QT_TRANSLATE_NOOP("MainMenu", "Copy To..."), fKey(5));
    m.command("cmdMoveTo:", QT_TRANSLATE_NOOP("MainMenu", "Move To..."), fKey(6));
    m.command("cmdTrash:", QT_TRANSLATE_NOOP("MainMenu", "Move to Trash"), fKey(8));
    m.command("cmdEmptyTrash:", QT_TRANSLATE_NOOP("MainMenu", "Empty Trash..."));
    m.separator();
    // A key and its modifiers must be unique over the whole bar, not just within one menu. F9
    // serves three rows here, with no modifier, shift and alt; F4 serves Edit alone, New Document
    // with shift and, in the View menu, a sort row with cmd.
    m.command("cmdCompress:", QT_TRANSLATE_NOOP("MainMenu", "Compress..."), fKey(9));
    m.command("cmdCompress2:", QT_TRANSLATE_NOOP("MainMenu", "Compress Here..."), fKey(9), shift);
    m.command("cmdUncompress:", QT_TRANSLATE_NOOP("MainMenu", "Uncompress..."), fKey(9), alt);
    m.separator();
    m.command("cmdSavePreferences:", QT_TRANSLATE_NOOP("MainMenu", "Save Settings"), u's', cmd);
    m.command("terminate:", QT_TRANSLATE_NOOP("MainMenu", "Quit"), u'q', cmd);
}

void buildEditMenu(MenuBuilder& m)
{
    m.command("cut:", QT_TRANSLATE_NOOP("MainMenu", "Cut"), u'x', cmd);
    m.command("copy:", QT_TRANSLATE_NOOP("MainMenu", "Copy"), u'c', cmd);
    m.command("paste:", QT_TRANSLATE_NOOP("MainMenu", "Paste"), u'v', cmd);
    m.separator();
    m.command("selectAll:", QT_TRANSLATE_NOOP("MainMenu", "Select All"), u'a', cmd);
    m.command("cmdInvertSelection:", QT_TRANSLATE_NOOP("MainMenu", "Invert Selection"), u'I', cmd);
    m.command("cmdSelect:", QT_TRANSLATE_NOOP("MainMenu", "Select by Mask..."), u'm', cmd);
    m.separator();
    m.command("cmdCopyFullPath:", QT_TRANSLATE_NOOP("MainMenu", "Copy Full Path"), u'C', cmd);
    m.command("cmdCopyFileName:", QT_TRANSLATE_NOOP("MainMenu", "Copy File Name"), u'c', cmd | alt);
    m.separator();
    m.command("cmdPreferences:", QT_TRANSLATE_NOOP("MainMenu", "Preferences..."), u',', cmd);
}

void buildViewMenu(MenuBuilder& m, MainMenuOutlets& outlets)
{
    m.command("cmdListView:", QT_TRANSLATE_NOOP("MainMenu", "As List"), u'1', cmd | alt);
    m.command("cmdThumbnailView:", QT_TRANSLATE_NOOP("MainMenu", "As Thumbnails"), u'2', cmd | alt);
    m.separator();
    // The five sort rows send the same action, so the tags 1 to 5 tell the handler which order was
    // picked and keep their hotkeys apart. The keys do not follow the tags: size has tag 3 and F6,
    // date has tag 4 and F5.
    m.command("cmdSortBy:", QT_TRANSLATE_NOOP("MainMenu", "Sort by Name"), fKey(3), cmd, 1, Check::Yes);
    m.command("cmdSortBy:", QT_TRANSLATE_NOOP("MainMenu", "Sort by Extension"), fKey(4), cmd, 2, Check::Yes);
    m.command("cmdSortBy:", QT_TRANSLATE_NOOP("MainMenu", "Sort by Size"), fKey(6), cmd, 3, Check::Yes);
    m.command("cmdSortBy:", QT_TRANSLATE_NOOP("MainMenu", "Sort by Date"), fKey(5), cmd, 4, Check::Yes);
    m.command("cmdSortBy:", QT_TRANSLATE_NOOP("MainMenu", "Sort by Kind"), fKey(7), cmd, 5, Check::Yes);
    m.separator();
    m.command("cmdShowHiddenItem:", QT_TRANSLATE_NOOP("MainMenu", "Show Hidden Items"), u'h', cmd, 0, Check::Yes);
    // The three zeros stand for no key, no modifiers and tag 0, and are there to reach the check
    // argument.
    outlets.menuShowTree =
        m.command("cmdShowTree:", QT_TRANSLATE_NOOP("MainMenu", "Show Folder Tree"), 0, 0, 0, Check::Yes);
    m.command("cmdFolderThumbnail:", QT_TRANSLATE_NOOP("MainMenu", "Folder Thumbnails"), 0, 0, 0, Check::Yes);
    m.command("cmdCheckThumbnailViewAuto:", QT_TRANSLATE_NOOP("MainMenu", "Automatic Thumbnail Mode"), 0, 0, 0,
              Check::Yes);
    m.command("cmdPackageDir:", QT_TRANSLATE_NOOP("MainMenu", "Calculate Package Sizes"), 0, 0, 0, Check::Yes);
    // The four Toggle rows are plain items without a check mark, so the menu does not show their
    // current state.
    m.command("cmdCheckJustAddedFirst:", QT_TRANSLATE_NOOP("MainMenu", "Toggle Just Added Items First"));
    m.command("cmdFillCursorColor:", QT_TRANSLATE_NOOP("MainMenu", "Toggle Filled Cursor"));
    m.command("cmdCheckCursorInactive:", QT_TRANSLATE_NOOP("MainMenu", "Toggle Cursor in Inactive List"));
    m.command("cmdCheckEmbraceDir:", QT_TRANSLATE_NOOP("MainMenu", "Toggle Folder Names in Brackets"));
    m.separator();
    m.command("cmdRefresh:", QT_TRANSLATE_NOOP("MainMenu", "Refresh"), u'r', cmd);
    m.command("cmdPopupMenu:", QT_TRANSLATE_NOOP("MainMenu", "Context Menu"), fKey(10), shift);
}

void buildGoMenu(MenuBuilder& m, MainMenuOutlets& outlets)
{
    m.command("cmdBack:", QT_TRANSLATE_NOOP("MainMenu", "Back"), u'[', cmd);
    m.command("cmdNext:", QT_TRANSLATE_NOOP("MainMenu", "Forward"), u']', cmd);
    m.command("cmdGoUpDir:", QT_TRANSLATE_NOOP("MainMenu", "Enclosing Folder"));
    m.separator();
    m.command("cmdHome:", QT_TRANSLATE_NOOP("MainMenu", "Home"), u'H', cmd);
    m.command("cmdDesktop:", QT_TRANSLATE_NOOP("MainMenu", "Desktop"), u'D', cmd);
    m.command("cmdDocuments:", QT_TRANSLATE_NOOP("MainMenu", "Documents"), u'O', cmd);
    m.command("cmdDownloads:", QT_TRANSLATE_NOOP("MainMenu", "Downloads"), u'L', cmd);
    m.command("cmdApplications:", QT_TRANSLATE_NOOP("MainMenu", "Applications"), u'A', cmd);
    m.separator();
    m.command("cmdEqualPane:", QT_TRANSLATE_NOOP("MainMenu", "Same Folder in Other Pane"), u'=', cmd);
    m.command("cmdSwapPane:", QT_TRANSLATE_NOOP("MainMenu", "Swap Panes"), u'u', cmd);
    // Both tab rows send cmdNextTab: and differ only in title and tag, 0 for next and 1 for
    // previous. A handler has to read the tag from the sender to know the direction.
    m.command("cmdNextTab:", QT_TRANSLATE_NOOP("MainMenu", "Next Tab"), 0, 0, 0);
    m.command("cmdNextTab:", QT_TRANSLATE_NOOP("MainMenu", "Previous Tab"), 0, 0, 1);
    m.separator();
    m.command("cmdLeftVolumeBar:", QT_TRANSLATE_NOOP("MainMenu", "Left Pane Volumes"), fKey(1), cmd);
    m.command("cmdRightVolumeBar:", QT_TRANSLATE_NOOP("MainMenu", "Right Pane Volumes"), fKey(2), cmd);
    m.command("cmdNetwork:", QT_TRANSLATE_NOOP("MainMenu", "Connect to Server..."), u'k', cmd);
    // Only the submenu's action is kept, and the submenu has no items yet at this point.
    outlets.ejectMenu = m.submenu(QT_TRANSLATE_NOOP("MainMenu", "Eject"))->menuAction();
    m.command("cmdUnmountVolume:", QT_TRANSLATE_NOOP("MainMenu", "Unmount..."), u'e', cmd);
    m.separator();
    m.command("cmdQuickBookmark:", QT_TRANSLATE_NOOP("MainMenu", "Quick Menu"), u'b', cmd);
    m.command("cmdAddBookmark:", QT_TRANSLATE_NOOP("MainMenu", "Add Bookmark..."), u'd', cmd);
    m.command("cmdEditBookmark:", QT_TRANSLATE_NOOP("MainMenu", "Edit Bookmarks..."), u'B', cmd);
    m.command("cmdSyncBookmark:", QT_TRANSLATE_NOOP("MainMenu", "Sync Bookmarks"));
    // The bookmarks themselves follow this separator; they are rebuilt
    // whenever the volumes or the bookmark list change.
    m.separator();
}

void buildToolsMenu(MenuBuilder& m)
{
    m.command("cmdSearch:", QT_TRANSLATE_NOOP("MainMenu", "Find Files..."), u'f', cmd);
    // Rows without a key, like this one, get no default hotkey, but their object name still
    // identifies the command.
    m.command("cmdCompare:", QT_TRANSLATE_NOOP("MainMenu", "Compare"));
    m.command("cmdGetInfo:", QT_TRANSLATE_NOOP("MainMenu", "Get Info"), u'i', cmd);
    m.command("cmdOpenInFinder:", QT_TRANSLATE_NOOP("MainMenu", "Show in File Manager"));
    m.command("cmdTerminal:", QT_TRANSLATE_NOOP("MainMenu", "Open Terminal Here"));
    m.separator();
    m.command("cmdSetDateTime:", QT_TRANSLATE_NOOP("MainMenu", "Change Date..."));
    m.command("cmdChangePermission:", QT_TRANSLATE_NOOP("MainMenu", "Change Permissions..."));
    m.command("cmdChangeOwnership:", QT_TRANSLATE_NOOP("MainMenu", "Change Owner and Group..."));
}

void buildWindowMenu(MenuBuilder& m)
{
    // Neither row has a key, so this menu adds nothing to the default hotkeys.
    m.command("cmdBringAllFileJobs:", QT_TRANSLATE_NOOP("MainMenu", "Bring All File Jobs to Front"));
    m.command("cmdChangeFileJobAniImage:", QT_TRANSLATE_NOOP("MainMenu", "Next File Job Animation"));
}

void buildHelpMenu(MenuBuilder& m)
{
    // Plain F1 does not clash with Left Pane Volumes in the Go menu, which is F1 with cmd.
    m.command("cmdHelp:", QT_TRANSLATE_NOOP("MainMenu", "Fernhollow Help"), fKey(1));
    m.command("cmdHomepage:", QT_TRANSLATE_NOOP("MainMenu", "Fernhollow Home Page"));
    m.command("cmdCheckUpdate:", QT_TRANSLATE_NOOP("MainMenu", "Check for Update..."));
    m.command("cmdShowMoreApps:", QT_TRANSLATE_NOOP("MainMenu", "More Apps..."));
    m.separator();
    m.command("cmdAbout:", QT_TRANSLATE_NOOP("MainMenu", "About Fernhollow"));
}

// The context menu repeats the commands that act on the items under the
// cursor: the main menu's own items where the main menu has them, so a key
// fires one item, and items of the same action names and tags otherwise, so
// the user's hotkeys reach them too.
QMenu* buildContextMenu(QMenuBar* parent, const CommandHandler& handler, MainMenuOutlets& outlets)
{
    // The bar owns this menu but does not list it among its actions. The walk in
    // defaultHotkeysFromMenu therefore passes it by, and a command shown in both places is read
    // once.
    auto* menu = new QMenu(parent);
    // Passing the bar turns sharing on. A row below has to repeat the title and tag of its main
    // menu row exactly; if a title were changed in one place only, the context menu would make a
    // second item with the same key.
    MenuBuilder m(menu, handler, parent);
    m.command("cmdOpen:", QT_TRANSLATE_NOOP("MainMenu", "Open"), u'o', cmd);
    outlets.menuOpenWith2 = addOpenWithSubmenu(m, handler);
    m.command("cmdOpenNewTab:", QT_TRANSLATE_NOOP("MainMenu", "Open in New Tab"));
    m.command("cmdOpenAnotherPane:", QT_TRANSLATE_NOOP("MainMenu", "Open in Other Pane"));
    m.command("cmdShowPackageContents:", QT_TRANSLATE_NOOP("MainMenu", "Show Package Contents"));
    m.separator();
    m.command("cmdView:", QT_TRANSLATE_NOOP("MainMenu", "View"), fKey(3));
    m.command("cmdEdit:", QT_TRANSLATE_NOOP("MainMenu", "Edit"), fKey(4));
    m.command("cmdRename:", QT_TRANSLATE_NOOP("MainMenu", "Rename..."), fKey(2));
    m.separator();
    m.command("cut:", QT_TRANSLATE_NOOP("MainMenu", "Cut"), u'x', cmd);
    m.command("copy:", QT_TRANSLATE_NOOP("MainMenu", "Copy"), u'c', cmd);
    m.command("paste:", QT_TRANSLATE_NOOP("MainMenu", "Paste"), u'v', cmd);
    m.separator();
    m.command("cmdCopyTo:", QT_TRANSLATE_NOOP("MainMenu", "Copy To..."), fKey(5));
    m.command("cmdMoveTo:", QT_TRANSLATE_NOOP("MainMenu", "Move To..."), fKey(6));
    m.command("cmdTrash:", QT_TRANSLATE_NOOP("MainMenu", "Move to Trash"), fKey(8));
    m.separator();
    m.command("cmdCompress:", QT_TRANSLATE_NOOP("MainMenu", "Compress..."), fKey(9));
    m.command("cmdCompress2:", QT_TRANSLATE_NOOP("MainMenu", "Compress Here..."), fKey(9), shift);
    // This row has its own title and no key, and sharedItem refuses the action, so the context
    // menu gets a separate item.
    m.command("cmdUncompress:", QT_TRANSLATE_NOOP("MainMenu", "Uncompress Here"));
    m.separator();
    m.command("cmdCopyFullPath:", QT_TRANSLATE_NOOP("MainMenu", "Copy Full Path"), u'C', cmd);
    m.command("cmdCopyFileName:", QT_TRANSLATE_NOOP("MainMenu", "Copy File Name"), u'c', cmd | alt);
    m.command("cmdGetInfo:", QT_TRANSLATE_NOOP("MainMenu", "Get Info"), u'i', cmd);
    m.command("cmdOpenInFinder:", QT_TRANSLATE_NOOP("MainMenu", "Show in File Manager"));
    return menu;
}

} // namespace

MainMenuOutlets buildMainMenu(QMenuBar* menuBar, const CommandHandler& handler)
{
    MainMenuOutlets outlets;
    // The builder returned here refers to buildMainMenu's own handler parameter, which stays valid
    // until all the menus are filled.
    const auto addMenu = [&](const char* title) {
        auto* menu = new QMenu(tr(title), menuBar);
        menuBar->addMenu(menu);
        return MenuBuilder(menu, handler);
    };
    MenuBuilder file = addMenu(QT_TRANSLATE_NOOP("MainMenu", "&File"));
    buildFileMenu(file, handler, outlets);
    MenuBuilder edit = addMenu(QT_TRANSLATE_NOOP("MainMenu", "&Edit"));
    buildEditMenu(edit);
    MenuBuilder view = addMenu(QT_TRANSLATE_NOOP("MainMenu", "&View"));
    buildViewMenu(view, outlets);
    MenuBuilder go = addMenu(QT_TRANSLATE_NOOP("MainMenu", "&Go"));
    buildGoMenu(go, outlets);
    MenuBuilder tools = addMenu(QT_TRANSLATE_NOOP("MainMenu", "&Tools"));
    buildToolsMenu(tools);
    MenuBuilder window = addMenu(QT_TRANSLATE_NOOP("MainMenu", "&Window"));
    buildWindowMenu(window);
    MenuBuilder help = addMenu(QT_TRANSLATE_NOOP("MainMenu", "&Help"));
    buildHelpMenu(help);
    // This must follow the calls that fill the bar: with an empty bar sharedItem would find
    // nothing, and the context menu would make duplicates of the main menu's items.
    outlets.menuPopup = buildContextMenu(menuBar, handler, outlets);
    return outlets;
}

QStringList commandsWithoutFixedItem()
{
    // The first name is the one OpenWithMenu::rebuild gives to its application items.
    return {QStringLiteral("cmdOpenWith:"), QStringLiteral("cmdQuickBookmarkMenu:"),
            QStringLiteral("cmdGotoSpecialFolder:"), QStringLiteral("cmdNavigate:")};
}

// Rebuilds the stored form of each key from the live shortcut, the reverse of what
// MenuBuilder::command does. It has to run while the items still carry their default shortcuts, or
// the changed ones would be returned as defaults. A null bar gives an empty list.
QList<Hotkey> defaultHotkeysFromMenu(const QMenuBar* menuBar)
{
    QList<Hotkey> hotkeys;
    if (!menuBar)
        return hotkeys;
    for (const QAction* topLevel : menuBar->actions()) {
        const QMenu* menu = topLevel->menu();
        if (!menu)
            continue;
        for (const QAction* item : menu->actions()) {
            // Separators and submenu entries are no commands, and an item without an object name
            // has no action to bind a key to.
            if (item->isSeparator() || item->menu() || item->objectName().isEmpty())
                continue;
            // An item whose shortcut gives no key equivalent is left out rather than listed with
            // an empty key.
            const std::optional<KeyEquivalent> key = keyEquivalentForKeySequence(item->shortcut());
            if (!key)
                continue;
            // The tag goes along with the name because the name alone is ambiguous: the sort rows
            // give five entries called cmdSortBy:, with tags 1 to 5.
            addHotkey(hotkeys, item->objectName(), item->text(), key->key, key->mask, menuItemTag(item));
        }
    }
    return hotkeys;
}
