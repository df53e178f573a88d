/*
 * Searches for the owner of a key combination in a fixed order: the file list's own keys, the
 * other hotkey records, the menu bar, then the context menu. The first hit ends the search, so a
 * combination with several owners reports the earliest. Records and menu items are compared as
 * QKeySequence values, which is why the stored key and mask are converted first.
 */
#include "dialogs/HotkeyConflicts.h"

#include "model/MenuHotkeys.h"
#include "panes/KeyCodes.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

bool isTypeAheadKey(Qt::Key key) { return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9); }

bool listTakes(const QKeyCombination& combination)
{
    const Qt::Key key = combination.key();
    if (virtualKeyOfQtKey(key) != VirtualKey::None)
        return true;
    // Meta is not in this set, so Meta+K is still taken as a type-ahead key, while Ctrl+K fails
    // this test.
    const Qt::KeyboardModifiers typing = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    return isTypeAheadKey(key) && !(combination.keyboardModifiers() & typing);
}

// The first item of the menu and its submenus, at any depth, with the
// shortcut that is not the record's own.
const QAction* otherItemWith(const QMenu* menu, const QKeySequence& shortcut, const Hotkey& own)
{
    if (!menu)
        return nullptr;
    for (const QAction* item : menu->actions()) {
        if (item->menu()) {
            if (const QAction* found = otherItemWith(item->menu(), shortcut, own))
                return found;
            // An item that opens a submenu is judged by what the submenu holds; its own shortcut
            // is not compared.
            continue;
        }
        if (item->isSeparator() || item->shortcut() != shortcut)
            continue;
        // Both must agree: an item with the same action but another tag is still a clash.
        if (item->objectName() == own.name() && menuItemTag(item) == own.tag())
            continue;
        return item;
    }
    return nullptr;
}

QString titleOf(const QAction* item)
{
    // The mnemonic marker is not part of the title a user reads.
    QString title = item->text();
    // Doubled ampersands wait as U+FFFF while the single ones are removed, so "Cu&t && Paste"
    // becomes "Cut & Paste".
    title.replace(QLatin1String("&&"), QString(QChar(0xFFFF)));
    title.remove(QLatin1Char('&'));
    title.replace(QChar(0xFFFF), QLatin1Char('&'));
    return title;
}

} // namespace

std::optional<QString> hotkeyConflict(const QList<Hotkey>& hotkeys, qsizetype editedRow, const QString& key,
                                      qint64 mask, const QMenu* contextMenu)
{
    const QKeySequence shortcut = keySequenceForHotkey(key, mask);
    // This check also protects shortcut[0] below, which needs at least one combination.
    if (shortcut.isEmpty())
        return std::nullopt;
    if (listTakes(shortcut[0]))
        return QCoreApplication::translate("HotkeyPanel", "File List");
    for (qsizetype row = 0; row < hotkeys.size(); ++row) {
        const Hotkey& other = hotkeys.at(row);
        if (row != editedRow && keySequenceForHotkey(other.key(), other.mask()) == shortcut)
            return other.display();
    }
    // With an editedRow outside the list, such as -1, the loop above skips no record and a default
    // Hotkey stands in as the own one.
    const Hotkey own = editedRow >= 0 && editedRow < hotkeys.size() ? hotkeys.at(editedRow) : Hotkey();
    if (QMenuBar* menuBar = mainMenu())
        for (const QAction* topLevel : menuBar->actions())
            if (const QAction* found = otherItemWith(topLevel->menu(), shortcut, own))
                return titleOf(found);
    if (const QAction* found = otherItemWith(contextMenu, shortcut, own))
        return titleOf(found);
    return std::nullopt;
}
