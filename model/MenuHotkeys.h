#pragma once
// Finding menu items by action and tag, and putting the user's hotkeys on
// them.
//
// A menu item is a QAction: its action name is its objectName (the selector
// text, "cmdCopyTo:"), its tag the qint64 property "tag" (0 when unset). The
// main menu is the window's QMenuBar, registered once by the shell; "one
// level deep" means the own items of the menu bar's top-level menus, without
// descending into their submenus.
//
// Hotkeys are stored as the key equivalent character and modifier bits of
// the archive (Command 0x100000, Option 0x80000, Control 0x40000, Shift
// 0x20000). On this desktop Command is Ctrl, Option is Alt, Control is Meta;
// an upper-case letter implies Shift.
#include "model/Hotkey.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;

inline constexpr qint64 commandKeyMask = 0x100000;
inline constexpr qint64 optionKeyMask = 0x80000;
inline constexpr qint64 controlKeyMask = 0x40000;
inline constexpr qint64 shiftKeyMask = 0x20000;

// The registry of the main menu (main thread only). The menu bar is watched,
// so a destroyed one reads back as null.
void setMainMenu(QMenuBar* menuBar);
QMenuBar* mainMenu();

// An item's tag: the "tag" property, 0 when it has none.
qint64 menuItemTag(const QAction* item);
void setMenuItemTag(QAction* item, qint64 tag);

// The first matching item among the main menu's submenus, one level deep, or
// null (also when no main menu is registered).
QAction* menuItemWithAction(const QString& action);
QAction* menuItemWithActionAndTag(const QString& action, qint64 tag);
// The first matching item among the menu's own items, or null.
QAction* menuItemWithActionInMenu(const QString& action, const QMenu* menu);
QAction* menuItemWithActionAndTagInMenu(const QString& action, qint64 tag, const QMenu* menu);

// Appends a hotkey made of these values to the list and returns it.
Hotkey addHotkey(QList<Hotkey>& list, const QString& name, const QString& display,
                 const QString& key, qint64 mask, qint64 tag);

// Puts the hotkey's key and modifiers on the main menu's item with its action
// and tag, and then on the context menu's item (contextMenu may be null). An
// item that does not exist is left alone; a hotkey with an empty key clears
// the item's shortcut.
void applyHotkey(const Hotkey& hotkey, QMenu* contextMenu);
// applyHotkey for each hotkey of the table, in order.
void applyHotkeys(const QList<Hotkey>& hotKeys, QMenu* contextMenu);

// The Qt shortcut for a stored key equivalent and modifier mask; an empty
// sequence for an empty key or a character that has no key.
QKeySequence keySequenceForHotkey(const QString& key, qint64 mask);

// The reverse, for rebuilding the default table from the menu: a shortcut's
// first key as key equivalent and modifier mask. A shifted letter becomes the
// upper-case letter without the Shift bit, as stored key equivalents have it.
struct KeyEquivalent {
    QString key;
    qint64 mask = 0;
    bool operator==(const KeyEquivalent& other) const = default;
};
std::optional<KeyEquivalent> keyEquivalentForKeySequence(const QKeySequence& sequence);

// The desktop's modifier words for the bits of a stored mask, in the
// desktop's order: "Ctrl+" (Command), "Alt+" (Option), "Shift+", "Meta+"
// (Control); "" for none.
QString modifierSymbolsFromMask(qint64 mask);

// The text a user reads for a hotkey: the desktop's modifier words in the
// desktop's order ("Ctrl+", "Alt+", "Shift+", "Meta+"), then the key's name
// from keyNameTable (the key itself when no row has it). An upper-case
// letter shows its implied "Shift+". "" for an empty key.
QString shortcutText(const QString& key, qint64 mask);
