/*
 * Finds menu items by action name and tag, and converts between stored key equivalents and Qt
 * shortcuts. Every lookup in the main menu starts from the registered menu bar and ends in one
 * shared matching test, so setMainMenu must run before hotkeys can reach that menu. Applying a
 * hotkey converts its key and mask once, then sets the shortcut on the matching item of the main
 * menu and of the context menu. The two conversions share one table of special keys and the same
 * function-key range, so a change there affects both directions.
 */
#include "model/MenuHotkeys.h"

#include "model/KeyNames.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVariant>

namespace {

// The pointer is created on first use and turns null by itself when the menu bar is destroyed, so
// no caller has to unregister it.
QPointer<QMenuBar>& mainMenuBar()
{
    static QPointer<QMenuBar> menuBar;
    return menuBar;
}

// A null tag accepts any tag. With a tag given, an item that never had one counts as 0, so it
// still matches a search for tag 0.
bool matches(const QAction* item, const QString& action, const qint64* tag)
{
    // Separators and submenu entries have no action name.
    if (action.isEmpty() || item->isSeparator() || item->objectName() != action)
        return false;
    return !tag || menuItemTag(item) == *tag;
}

QAction* findInMenu(const QString& action, const qint64* tag, const QMenu* menu)
{
    if (!menu)
        return nullptr;
    for (QAction* item : menu->actions())
        if (matches(item, action, tag))
            return item;
    return nullptr;
}

QAction* findInMainMenu(const QString& action, const qint64* tag)
{
    QMenuBar* menuBar = mainMenu();
    if (!menuBar)
        return nullptr;
    // A top-level entry without a submenu yields a null menu, which findInMenu answers with null,
    // so the search moves on to the next entry.
    for (QAction* topLevel : menuBar->actions())
        if (QAction* found = findInMenu(action, tag, topLevel->menu()))
            return found;
    return nullptr;
}

constexpr char16_t firstFunctionKey = 0xF704; // F1
// The stored characters run without gaps from 0xF704 to 0xF726, and Qt's F1 to F35 are consecutive
// too, so one offset converts either way.
constexpr int functionKeyCount = 35;          // F1 to F35, as far as Qt names them

struct SpecialKey {
    char16_t character;
    Qt::Key key;
};

// Keys whose stored character is not the character Qt names the key by.
constexpr SpecialKey specialKeys[] = {
    {0xF700, Qt::Key_Up},     {0xF701, Qt::Key_Down},    {0xF702, Qt::Key_Left},
    {0xF703, Qt::Key_Right},  {27, Qt::Key_Escape},      {8, Qt::Key_Backspace},
    {127, Qt::Key_Delete},    {9, Qt::Key_Tab},          {25, Qt::Key_Backtab},
    {13, Qt::Key_Return},     {32, Qt::Key_Space},
};

// Bits other than the four known ones are dropped. Qt's names differ from the stored ones:
// 0x100000 becomes ControlModifier and 0x40000 becomes MetaModifier.
Qt::KeyboardModifiers modifiersForMask(qint64 mask)
{
    Qt::KeyboardModifiers modifiers;
    if (mask & commandKeyMask)
        modifiers |= Qt::ControlModifier;
    if (mask & optionKeyMask)
        modifiers |= Qt::AltModifier;
    if (mask & controlKeyMask)
        modifiers |= Qt::MetaModifier;
    if (mask & shiftKeyMask)
        modifiers |= Qt::ShiftModifier;
    return modifiers;
}

bool isUpperAsciiLetter(char16_t c) { return c >= u'A' && c <= u'Z'; }

QString modifierWord(const char* english)
{
    return QCoreApplication::translate("Shortcut", english);
}

} // namespace

void setMainMenu(QMenuBar* menuBar) { mainMenuBar() = menuBar; }

QMenuBar* mainMenu() { return mainMenuBar().data(); }

qint64 menuItemTag(const QAction* item)
{
    if (!item)
        return 0;
    const QVariant tag = item->property("tag");
    return tag.isValid() ? tag.toLongLong() : 0;
}

// Stored as a dynamic property of type qint64, the form menuItemTag reads back; a null item is
// ignored.
void setMenuItemTag(QAction* item, qint64 tag)
{
    if (item)
        item->setProperty("tag", QVariant::fromValue<qint64>(tag));
}

QAction* menuItemWithAction(const QString& action) { return findInMainMenu(action, nullptr); }

QAction* menuItemWithActionAndTag(const QString& action, qint64 tag)
{
    return findInMainMenu(action, &tag);
}

QAction* menuItemWithActionInMenu(const QString& action, const QMenu* menu)
{
    return findInMenu(action, nullptr, menu);
}

QAction* menuItemWithActionAndTagInMenu(const QString& action, qint64 tag, const QMenu* menu)
{
    return findInMenu(action, &tag, menu);
}

// The returned hotkey is a copy, so changing it does not touch the entry in the list.
Hotkey addHotkey(QList<Hotkey>& list, const QString& name, const QString& display,
                 const QString& key, qint64 mask, qint64 tag)
{
    list.append(Hotkey(name, display, key, mask, tag));
    return list.constLast();
}

void applyHotkey(const Hotkey& hotkey, QMenu* contextMenu)
{
    // A key that cannot be converted gives an empty sequence, which clears the shortcut of the
    // items found just as an empty key does.
    const QKeySequence shortcut = keySequenceForHotkey(hotkey.key(), hotkey.mask());
    if (QAction* item = menuItemWithActionAndTag(hotkey.name(), hotkey.tag()))
        item->setShortcut(shortcut);
    if (QAction* item = menuItemWithActionAndTagInMenu(hotkey.name(), hotkey.tag(), contextMenu))
        item->setShortcut(shortcut);
}

void applyHotkeys(const QList<Hotkey>& hotKeys, QMenu* contextMenu)
{
    for (const Hotkey& hotkey : hotKeys)
        applyHotkey(hotkey, contextMenu);
}

QKeySequence keySequenceForHotkey(const QString& key, qint64 mask)
{
    if (key.isEmpty())
        return {};
    // Only the first character decides the key. For example, "C" with mask 0x100000 becomes
    // Ctrl+Shift+C, while "c" with the same mask becomes Ctrl+C.
    const char16_t c = key.at(0).unicode();
    Qt::KeyboardModifiers modifiers = modifiersForMask(mask);
    int qtKey = 0;
    if (c >= firstFunctionKey && c < firstFunctionKey + functionKeyCount) {
        qtKey = Qt::Key_F1 + (c - firstFunctionKey);
    } else if (c >= u'a' && c <= u'z') {
        qtKey = Qt::Key_A + (c - u'a');
    } else if (isUpperAsciiLetter(c)) {
        qtKey = Qt::Key_A + (c - u'A');
        modifiers |= Qt::ShiftModifier;
    } else if (c > 32 && c < 127) {
        // Qt names the printing ASCII keys by their own character.
        qtKey = c;
    } else {
        // Space (32) arrives here because the printing range above starts at 33. A character found
        // in no row leaves qtKey at 0, which means no shortcut.
        for (const SpecialKey& special : specialKeys)
            if (special.character == c)
                qtKey = special.key;
    }
    if (!qtKey)
        return {};
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(qtKey)));
}

std::optional<KeyEquivalent> keyEquivalentForKeySequence(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return std::nullopt;
    // Only the first combination of a multi-step shortcut is kept; the rest has no place in a key
    // equivalent.
    const QKeyCombination combination = sequence[0];
    const int qtKey = combination.key();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();

    KeyEquivalent result;
    if (modifiers & Qt::ControlModifier)
        result.mask |= commandKeyMask;
    if (modifiers & Qt::AltModifier)
        result.mask |= optionKeyMask;
    if (modifiers & Qt::MetaModifier)
        result.mask |= controlKeyMask;
    if (modifiers & Qt::ShiftModifier)
        result.mask |= shiftKeyMask;

    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + functionKeyCount) {
        result.key = QChar(char16_t(firstFunctionKey + (qtKey - Qt::Key_F1)));
        return result;
    }
    // Letters must be handled before the printing ASCII range, which contains their codes too.
    // Ctrl+Shift+C arrives with mask 0x120000 and leaves as "C" with mask 0x100000; other keys
    // keep their Shift bit.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        const bool shifted = result.mask & shiftKeyMask;
        result.key = QChar(char16_t((shifted ? u'A' : u'a') + (qtKey - Qt::Key_A)));
        result.mask &= ~shiftKeyMask;
        return result;
    }
    if (qtKey > 32 && qtKey < 127) {
        result.key = QChar(char16_t(qtKey));
        return result;
    }
    // The keypad's Enter is stored as Return, the one Enter the table has.
    if (qtKey == Qt::Key_Enter) {
        result.key = QChar(char16_t(13));
        return result;
    }
    for (const SpecialKey& special : specialKeys) {
        if (special.key == qtKey) {
            result.key = QChar(special.character);
            return result;
        }
    }
    return std::nullopt;
}

QString modifierSymbolsFromMask(qint64 mask)
{
    QString text;
    if (mask & commandKeyMask)
        text += modifierWord("Ctrl+");
    if (mask & optionKeyMask)
        text += modifierWord("Alt+");
    if (mask & shiftKeyMask)
        text += modifierWord("Shift+");
    if (mask & controlKeyMask)
        text += modifierWord("Meta+");
    return text;
}

QString shortcutText(const QString& key, qint64 mask)
{
    if (key.isEmpty())
        return {};
    const char16_t first = key.at(0).unicode();
    // Only a single character implies Shift; a longer key is looked up by the value combined from
    // its first two characters, so its first letter says nothing about Shift.
    const bool impliedShift = key.size() == 1 && isUpperAsciiLetter(first);
    QString text = modifierSymbolsFromMask(impliedShift ? mask | shiftKeyMask : mask);
    const KeyNameEntry* entry = findKeyEntryByCharacter(keyCharacterFromString(key));
    text += entry ? entry->displayName() : key;
    return text;
}
