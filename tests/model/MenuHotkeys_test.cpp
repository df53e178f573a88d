// Menu look-ups by action and tag, hotkeys put on the menus, and the mapping
// between stored key equivalents and Qt shortcuts.
#include "model/MenuHotkeys.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Function keys are stored as one character each, counted up from 0xF704 for F1, so F5 is 0xF704 +
// 4.
const QString F5 = QString(QChar(0xF708));

// The action goes into the object name, which is what the look-ups compare. The title is made
// different on purpose, so a search by title would find nothing.
QAction* addItem(QMenu* menu, const QString& action, qint64 tag = 0)
{
    QAction* item = menu->addAction(action + " title");
    item->setObjectName(action);
    // Items with tag 0 are left without any tag, which lets the tests check that an untagged item
    // counts as tag 0.
    if (tag)
        setMenuItemTag(item, tag);
    return item;
}

// A main menu with two top-level menus, a nested submenu whose items must
// not be found, a separator, and a context menu.
class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        menuBar = std::make_unique<QMenuBar>();
        QMenu* file = menuBar->addMenu("File");
        open = addItem(file, "cmdOpen:");
        copy = addItem(file, "cmdCopyTo:");
        file->addSeparator();
        goTo1 = addItem(file, "cmdGoTo:", 1);
        goTo2 = addItem(file, "cmdGoTo:", 2);
        // The submenu sits in File, ahead of Edit, and its item shares the action cmdDeep: with
        // one there. A search that went into submenus would meet this one first.
        QMenu* more = file->addMenu("More");
        deep = addItem(more, "cmdDeep:");
        QMenu* edit = menuBar->addMenu("Edit");
        copyInEdit = addItem(edit, "cmdCopyTo:");
        deepInEdit = addItem(edit, "cmdDeep:", 7);

        // The context menu does not belong to the menu bar, so it is reached only when passed in.
        // It repeats two actions of the main menu.
        context = std::make_unique<QMenu>();
        contextCopy = addItem(context.get(), "cmdCopyTo:");
        contextGoTo2 = addItem(context.get(), "cmdGoTo:", 2);
        setMainMenu(menuBar.get());
    }
    // Runs before the fixture's menu bar is destroyed, so the next test does not begin with this
    // one as the main menu.
    void TearDown() override { setMainMenu(nullptr); }

    // Lists the nine items in a fixed order, so two snapshots can be compared as a whole. The
    // menus must still exist.
    QList<QKeySequence> allShortcuts() const
    {
        QList<QKeySequence> shortcuts;
        for (QAction* item : {open, copy, goTo1, goTo2, deep, copyInEdit, deepInEdit, contextCopy,
                              contextGoTo2})
            shortcuts << item->shortcut();
        return shortcuts;
    }

    std::unique_ptr<QMenuBar> menuBar;
    std::unique_ptr<QMenu> context;
    // Plain pointers: the menus own these items, and they dangle once their menu is gone.
    QAction *open, *copy, *goTo1, *goTo2, *deep, *copyInEdit, *deepInEdit, *contextCopy, *contextGoTo2;
};

} // namespace

TEST_F(MenuFixture, LookUpsByActionAndTag)
{
    EXPECT_EQ(mainMenu(), menuBar.get());
    EXPECT_EQ(menuItemWithAction("cmdCopyTo:"), copy); // the first, in menu order
    EXPECT_EQ(menuItemWithAction("cmdGoTo:"), goTo1);
    EXPECT_EQ(menuItemWithAction("cmdDeep:"), deepInEdit); // not from the nested submenu
    EXPECT_EQ(menuItemWithAction("cmdMissing:"), nullptr);
    EXPECT_EQ(menuItemWithAction(""), nullptr); // separators and submenu entries have no action
    EXPECT_EQ(menuItemWithActionAndTag("cmdGoTo:", 2), goTo2);
    EXPECT_EQ(menuItemWithActionAndTag("cmdGoTo:", 3), nullptr);
    // The item was never given a tag, yet asking for tag 0 finds it.
    EXPECT_EQ(menuItemWithActionAndTag("cmdCopyTo:", 0), copy);
    // The one cmdDeep: item with tag 0 is in the submenu and the one in Edit has tag 7, so neither
    // matches.
    EXPECT_EQ(menuItemWithActionAndTag("cmdDeep:", 0), nullptr);
    // Without a tag in the request the item's own tag 2 does not matter.
    EXPECT_EQ(menuItemWithActionInMenu("cmdGoTo:", context.get()), contextGoTo2);
    EXPECT_EQ(menuItemWithActionAndTagInMenu("cmdGoTo:", 1, context.get()), nullptr);
    EXPECT_EQ(menuItemWithActionAndTagInMenu("cmdCopyTo:", 0, context.get()), contextCopy);
    EXPECT_EQ(menuItemWithActionInMenu("cmdCopyTo:", nullptr), nullptr);

    // A menu bar that is gone is no main menu.
    menuBar.reset();
    // Nobody called setMainMenu(nullptr) here; the deletion alone must be noticed, or this would
    // return a dangling pointer.
    EXPECT_EQ(mainMenu(), nullptr);
    EXPECT_EQ(menuItemWithAction("cmdOpen:"), nullptr);
}

TEST_F(MenuFixture, HotkeysGoOnTheMainAndTheContextMenu)
{
    QList<Hotkey> table;
    addHotkey(table, "cmdCopyTo:", "Copy", F5, 0, 0);
    addHotkey(table, "cmdGoTo:", "Go", "g", commandKeyMask, 2);
    // The return value is a copy of the entry just appended to the table. The capital "O" is used
    // without shiftKeyMask to show below that the letter itself brings Shift.
    const Hotkey last = addHotkey(table, "cmdOpen:", "Open", "O", commandKeyMask | optionKeyMask, 0);
    EXPECT_EQ(last, Hotkey("cmdOpen:", "Open", "O", commandKeyMask | optionKeyMask, 0));
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table.last(), last);

    applyHotkeys(table, context.get());
    EXPECT_EQ(copy->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(contextCopy->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(copyInEdit->shortcut(), QKeySequence()); // only the first item per menu set
    // Tag 2 picks the second cmdGoTo: item although the first comes earlier in the menu; the first
    // must stay without a shortcut.
    EXPECT_EQ(goTo2->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_EQ(contextGoTo2->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_EQ(goTo1->shortcut(), QKeySequence());
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_O));

    // An empty key takes the shortcut away.
    applyHotkey(Hotkey("cmdCopyTo:", "Copy", "", 0, 0), context.get());
    // The item had F5 until now, so an empty key really clears it instead of being skipped.
    EXPECT_EQ(copy->shortcut(), QKeySequence());
    EXPECT_EQ(contextCopy->shortcut(), QKeySequence());
}

TEST_F(MenuFixture, HotkeysForMissingItemsChangeNothing)
{
    // Gives one item Ctrl+O first, so that the snapshot holds something that could be lost. The
    // context menu may be null.
    applyHotkey(Hotkey("cmdOpen:", "Open", "o", commandKeyMask, 0), nullptr);
    const QList<QKeySequence> before = allShortcuts();
    // Three ways to miss: an unknown action, a known action with an unused tag, and tag 5 for an
    // untagged item. If the tag were ignored in the last, Ctrl+O would turn into Ctrl+P.
    applyHotkeys({Hotkey("cmdMissing:", "Missing", "m", commandKeyMask, 0),
                  Hotkey("cmdGoTo:", "Go", "g", commandKeyMask, 99),
                  Hotkey("cmdOpen:", "Open", "p", commandKeyMask, 5)},
                 context.get());
    EXPECT_EQ(allShortcuts(), before);

    setMainMenu(nullptr);
    // With neither a main menu nor a context menu the call has nowhere to go and must simply
    // return.
    applyHotkey(Hotkey("cmdOpen:", "Open", "p", 0, 0), nullptr);
    EXPECT_EQ(allShortcuts(), before);
}

TEST(HotkeyShortcuts, StoredKeysMapToQtKeysAndBack)
{
    const qint64 all = commandKeyMask | optionKeyMask | controlKeyMask | shiftKeyMask;
    const struct {
        QString key;
        qint64 mask;
        QKeySequence sequence;
        // False where another stored form gives the same sequence, or where there is no sequence
        // at all. "q" with Shift and "Q" both become Ctrl+Shift+Q, and the way back can give only
        // one of them, "Q".
        bool reversible; // keyEquivalentForKeySequence gives key and mask back
    } rows[] = {
        {QString(QChar(0xF704)), 0, QKeySequence(Qt::Key_F1), true},
        {QString(QChar(0xF70F)), commandKeyMask, QKeySequence(Qt::CTRL | Qt::Key_F12), true},
        {F5, shiftKeyMask, QKeySequence(Qt::SHIFT | Qt::Key_F5), true},
        {QString(QChar(0xF700)), 0, QKeySequence(Qt::Key_Up), true},
        {QString(QChar(0xF703)), optionKeyMask, QKeySequence(Qt::ALT | Qt::Key_Right), true},
        {QString(QChar(27)), 0, QKeySequence(Qt::Key_Escape), true},
        {QString(QChar(8)), 0, QKeySequence(Qt::Key_Backspace), true},
        {QString(QChar(127)), commandKeyMask, QKeySequence(Qt::CTRL | Qt::Key_Delete), true},
        {"\t", controlKeyMask, QKeySequence(Qt::META | Qt::Key_Tab), true},
        {QString(QChar(25)), 0, QKeySequence(Qt::Key_Backtab), true},
        {"\r", 0, QKeySequence(Qt::Key_Return), true},
        {" ", optionKeyMask, QKeySequence(Qt::ALT | Qt::Key_Space), true},
        {"q", commandKeyMask, QKeySequence(Qt::CTRL | Qt::Key_Q), true},
        {"Q", commandKeyMask, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q), true},
        {"q", commandKeyMask | shiftKeyMask, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q), false},
        {"1", optionKeyMask, QKeySequence(Qt::ALT | Qt::Key_1), true},
        {",", controlKeyMask, QKeySequence(Qt::META | Qt::Key_Comma), true},
        {"[", shiftKeyMask, QKeySequence(Qt::SHIFT | Qt::Key_BracketLeft), true},
        {"?", commandKeyMask, QKeySequence(Qt::CTRL | Qt::Key_Question), true},
        {"x", all, QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::SHIFT | Qt::Key_X), false},
        {"", commandKeyMask, QKeySequence(), false},
        {QString(QChar(1)), 0, QKeySequence(), false},
        {QString(QChar(0xE9)), 0, QKeySequence(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key.toStdString() + " " + std::to_string(row.mask));
        // Command maps to Ctrl, option to Alt and control to Meta. An empty key, the character 1
        // and é have no mapping and give an empty sequence, even when a modifier is set.
        EXPECT_EQ(keySequenceForHotkey(row.key, row.mask), row.sequence);
        // Non-letters keep an explicit Shift: "[" with shiftKeyMask comes back with the mask,
        // whereas a letter takes Shift into its case.
        if (row.reversible) {
            EXPECT_EQ(keyEquivalentForKeySequence(row.sequence), (KeyEquivalent{row.key, row.mask}));
        }
    }
    // The shifted letter comes back as the upper-case letter, Shift implied.
    EXPECT_EQ(keyEquivalentForKeySequence(QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::SHIFT | Qt::Key_X)),
              (KeyEquivalent{"X", commandKeyMask | optionKeyMask | controlKeyMask}));
    // The keypad's Enter is stored as "\r" just like Return, so storing and reading it again turns
    // it into Return.
    EXPECT_EQ(keyEquivalentForKeySequence(QKeySequence(Qt::Key_Enter)), (KeyEquivalent{"\r", 0}));
    // Home has no stored form here. The answer is nullopt and not an empty key, which applied to a
    // menu would remove its shortcut.
    EXPECT_EQ(keyEquivalentForKeySequence(QKeySequence(Qt::Key_Home)), std::nullopt);
    EXPECT_EQ(keyEquivalentForKeySequence(QKeySequence()), std::nullopt);
}

TEST(HotkeyShortcuts, ShortcutTextUsesTheDesktopsWordsAndTheKeyName)
{
    const struct {
        QString key;
        qint64 mask;
        // The text names the modifiers in the order Ctrl, Alt, Shift, Meta, whatever the order of
        // the masks. An empty key gives an empty text, not a bare "Ctrl+".
        const char* text;
    } rows[] = {
        {F5, 0, "F5"},
        {"c", commandKeyMask, "Ctrl+C"},
        {"C", commandKeyMask, "Ctrl+Shift+C"}, // the upper-case letter's implied Shift
        {"x", commandKeyMask | optionKeyMask | controlKeyMask | shiftKeyMask, "Ctrl+Alt+Shift+Meta+X"},
        {"\t", controlKeyMask, "Meta+Tab"},
        {QString(QChar(0xF701)), optionKeyMask, "Alt+Down"},
        {"~", shiftKeyMask, "Shift+~"},
        {" ", 0, "Space"},
        {"ab", 0, "ab"}, // no row: the key as it is
        {"", commandKeyMask, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Letters are shown by the name in the key table, so "c" and "C" both end in "C" and only
        // the word Shift tells them apart.
        EXPECT_EQ(shortcutText(row.key, row.mask), QString(row.text));
    }
}
