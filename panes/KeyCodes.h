#pragma once
// The keys a file view handles itself, named by the virtual key codes their
// command table is written in, and how a Qt key event becomes one of them.
//
// Keys match by Qt key, never by scan code, so they follow the keyboard
// layout. The modifiers keep the names of the table too: Command is Ctrl,
// Option is Alt, Control is Meta and Shift is Shift.
//
// Keys without text in Qt (arrows, Home, End, Page Up and Down, Forward
// Delete) get their private-use function-key character, as the stored
// hotkeys write the arrows. The type-ahead stage looks at the characters of
// every key, and during a type-ahead the arrows must reach it: they walk the
// matches instead of moving the cursor.
#include <QKeyEvent>
#include <QString>
#include <Qt>

enum class VirtualKey : int {
    None = -1,
    Return = 36,
    Backslash = 42,
    Tab = 48,
    Space = 49,
    Grave = 50,         // the key left of "1"
    Delete = 51,        // Backspace: deletes backwards
    Escape = 53,
    KeypadEnter = 76,
    Home = 115,
    PageUp = 116,
    ForwardDelete = 117, // the Delete key of a PC keyboard
    End = 119,
    PageDown = 121,
    Left = 123,
    Right = 124,
    Down = 125,
    Up = 126,
};

struct KeyModifiers {
    bool shift = false;
    bool control = false; // Meta
    bool option = false;  // Alt
    bool command = false; // Ctrl

    static KeyModifiers fromQt(Qt::KeyboardModifiers modifiers)
    {
        KeyModifiers m;
        m.shift = modifiers.testFlag(Qt::ShiftModifier);
        m.control = modifiers.testFlag(Qt::MetaModifier);
        m.option = modifiers.testFlag(Qt::AltModifier);
        m.command = modifiers.testFlag(Qt::ControlModifier);
        return m;
    }
    bool operator==(const KeyModifiers&) const = default;
};

// The table's key for a Qt key (Qt::Key_Backtab, Shift+Tab, is Tab);
// VirtualKey::None for every other key.
inline VirtualKey virtualKeyOfQtKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return: return VirtualKey::Return;
    case Qt::Key_Enter: return VirtualKey::KeypadEnter;
    case Qt::Key_Backslash: return VirtualKey::Backslash;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VirtualKey::Tab;
    case Qt::Key_Space: return VirtualKey::Space;
    case Qt::Key_QuoteLeft: return VirtualKey::Grave;
    case Qt::Key_Backspace: return VirtualKey::Delete;
    case Qt::Key_Escape: return VirtualKey::Escape;
    case Qt::Key_Home: return VirtualKey::Home;
    case Qt::Key_PageUp: return VirtualKey::PageUp;
    case Qt::Key_Delete: return VirtualKey::ForwardDelete;
    case Qt::Key_End: return VirtualKey::End;
    case Qt::Key_PageDown: return VirtualKey::PageDown;
    case Qt::Key_Left: return VirtualKey::Left;
    case Qt::Key_Right: return VirtualKey::Right;
    case Qt::Key_Down: return VirtualKey::Down;
    case Qt::Key_Up: return VirtualKey::Up;
    default: return VirtualKey::None;
    }
}

// The function-key character of a key that has no text in Qt; a null
// character for keys that have text of their own.
inline QChar functionKeyCharacter(VirtualKey key)
{
    switch (key) {
    case VirtualKey::Up: return QChar(0xF700);
    case VirtualKey::Down: return QChar(0xF701);
    case VirtualKey::Left: return QChar(0xF702);
    case VirtualKey::Right: return QChar(0xF703);
    case VirtualKey::ForwardDelete: return QChar(0xF728);
    case VirtualKey::Home: return QChar(0xF729);
    case VirtualKey::End: return QChar(0xF72B);
    case VirtualKey::PageUp: return QChar(0xF72C);
    case VirtualKey::PageDown: return QChar(0xF72D);
    default: return QChar();
    }
}

// One key press or release as the file view's key handlers read it.
struct KeyPress {
    VirtualKey key = VirtualKey::None;
    KeyModifiers modifiers;
    QString characters;
    bool autoRepeat = false;

    static KeyPress fromEvent(const QKeyEvent& event)
    {
        KeyPress press;
        press.key = virtualKeyOfQtKey(event.key());
        press.modifiers = KeyModifiers::fromQt(event.modifiers());
        press.characters = event.text();
        if (press.characters.isEmpty())
            if (const QChar c = functionKeyCharacter(press.key); !c.isNull())
                press.characters = QString(c);
        press.autoRepeat = event.isAutoRepeat();
        return press;
    }

    // Text committed by an input method: characters only, no key.
    static KeyPress fromCommittedText(const QString& text)
    {
        KeyPress press;
        press.characters = text;
        return press;
    }
};
