#pragma once
// The names of the keys a hotkey can sit on, in the order the hotkey editor
// offers them, and the helpers that turn a stored key equivalent into a row.
//
// A row's character is what a menu key equivalent holds: plain ASCII for the
// printing keys (lower-case letters for the unshifted row, upper-case for the
// shifted one), control characters for Escape, Tab and the like, and the
// function-key characters 0xF700.. for the arrows and 0xF704.. for F1...
// The key code column is the virtual key code of the physical key on a US
// keyboard; nothing reads it, it is kept so the table stays complete.
#include <QString>
#include <QtGlobal>
#include <array>

struct KeyNameEntry {
    const char* name;
    quint8 keyCode;
    char16_t character;

    QString displayName() const { return QString::fromUtf8(name); }
};

inline constexpr int keyNameTableSize = 117;
extern const std::array<KeyNameEntry, keyNameTableSize> keyNameTable;

// The 16-bit value a key equivalent is looked up by: its first character, or,
// for a string of two or more characters, the second character shifted left
// by 8 bits over the low 8 bits of the first. 0 for an empty string.
quint16 keyCharacterFromString(const QString& keyEquivalent);

// The first row whose character equals the value, or null.
const KeyNameEntry* findKeyEntryByCharacter(quint16 character);
