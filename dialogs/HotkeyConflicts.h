#pragma once
// Whether a shortcut the user chose in the hotkey sheet is free. Qt fires
// neither of two items that share a shortcut, and a shortcut on a key the
// file list handles itself takes that key away from the list, so both kinds
// of clash are refused before a shortcut is stored.
#include "model/Hotkey.h"

#include <QList>
#include <QString>
#include <optional>

class QMenu;

// The owner of the shortcut (key equivalent and mask as a Hotkey stores
// them), for the record at editedRow of the list:
// - "File List" when the list takes the key itself: Return, Enter, Space,
//   Backspace, Delete, Escape, Tab, the arrows, Home, End, the page keys, the
//   grave accent and backslash with any modifiers, and letters and digits
//   without Ctrl, Alt or Shift (the type-ahead's keys);
// - else the display of another record whose shortcut is the same key
//   combination (an upper-case letter is the letter with Shift);
// - else the title of another item of the main menu or of contextMenu that
//   has the combination and is not the record's own (same action and tag);
// - else nothing. An empty key clashes with nothing.
std::optional<QString> hotkeyConflict(const QList<Hotkey>& hotkeys, qsizetype editedRow, const QString& key,
                                      qint64 mask, const QMenu* contextMenu);
