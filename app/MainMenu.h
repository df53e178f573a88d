#pragma once
// The main menu and the file lists' context menu.
//
// Every command is a QAction whose objectName is its action name (the
// selector text, "cmdCopyTo:") and whose "tag" property tells items of one
// action apart. The default key of each item is written as a stored key
// equivalent (the character and modifier bits a Hotkey holds), so the table
// of default hotkeys can be rebuilt from the menu at every launch.
#include "model/Hotkey.h"

#include <QList>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

// The items other parts reach directly.
struct MainMenuOutlets {
    QAction* menuOpenWith = nullptr;  // the Open With submenu of the main menu
    QAction* menuOpenWith2 = nullptr; // the same in the context menu
    QAction* menuShowTree = nullptr;
    QAction* ejectMenu = nullptr;     // the Eject submenu
    QMenu* menuPopup = nullptr;       // the context menu
};

// Receives every item's trigger: the action name and the item.
using CommandHandler = std::function<void(const QString& action, QObject* sender)>;

// Fills the menu bar with the application's menus and builds the context
// menu (parented to the menu bar). Triggers go to handler.
MainMenuOutlets buildMainMenu(QMenuBar* menuBar, const CommandHandler& handler);

// The command actions that have no fixed menu item: their items are made
// while the program runs (Open With, bookmarks, special folders) or they
// belong to a control outside the menu (the Back/Next control).
QStringList commandsWithoutFixedItem();

// The default hotkeys: for each top-level menu in order, each of its own
// items (submenus are not entered) that has a shortcut.
QList<Hotkey> defaultHotkeysFromMenu(const QMenuBar* menuBar);
