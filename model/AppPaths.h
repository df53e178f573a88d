#pragma once
// Where the program keeps its files.
#include <QString>

// $XDG_CONFIG_HOME/Fernhollow (default ~/.config/Fernhollow), made with mode
// 0700 when it does not exist yet. Holds the settings, theme, default hotkey
// and user-defaults files, which the reset of all settings removes.
QString preferencesFolder();
// $XDG_STATE_HOME/Fernhollow (default ~/.local/state/Fernhollow): the folder
// of the GlobalSettings store, which survives the reset of all settings.
// Made with mode 0700 when it does not exist yet.
QString preferencePanesFolder();

// Files in the preferences folder.
QString settingsFilePath();      // "Fernhollow.settings"
QString userDefaultsFilePath();  // "com.pelmarsh.Fernhollow.plist"
QString colorFontFilePath();     // "Fernhollow.colorFont"
QString defaultHotkeysFilePath(); // "Fernhollow.defaulthotkeys"
