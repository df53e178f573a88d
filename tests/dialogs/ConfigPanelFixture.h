/*
 * Builds a preferences window whose host callbacks write to counters, lists and flags in the
 * fixture instead of reaching a running application. SetUp puts the shared theme, pane widths and
 * copy buffer into a known state and installs an empty main menu. A test then adds menu items or
 * changes settings as it needs and calls make(), which creates and shows the window. Afterwards
 * the test reads the recorded calls, and TearDown removes the window before the menus it may refer
 * to.
 */
#pragma once
// The preferences window over the live settings and theme, with a shell
// that records what the window asks of it and flips the view switches as
// the real shell's commands do.
#include "dialogs/ConfigPanel.h"

#include "model/ColorFont.h"
#include "model/MenuHotkeys.h"
#include "model/Settings.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TempTree.h"

#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <map>
#include <memory>

class ConfigPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        *appColorFont = ColorFont(ThemeAppearance::Light);
        // The tree is off and the shares add up to 100: 42 + 16 + 42.
        appSettings->setIsShowingTree(false);
        appSettings->setLeftWidth(42);
        appSettings->setCenterWidth(16);
        appSettings->setRightWidth(42);
        setCopyBufferBytes(4 * 1024 * 1024);
        menuBar = std::make_unique<QMenuBar>();
        setMainMenu(menuBar.get());
        contextMenu = std::make_unique<QMenu>();
    }

    void TearDown() override
    {
        panel.reset();
        // The menu bar belongs to the fixture and is destroyed after this, so the global pointer
        // to it is cleared first.
        setMainMenu(nullptr);
    }

    // The shell's switch commands as the real ones work: flip, then set the
    // sender box from the new value.
    void flip(const QString& action, QObject* sender)
    {
        // Recorded before the lookup, so an action without a switch below still appears in the
        // list but changes nothing.
        commands << action;
        const std::map<QString, std::pair<std::function<bool()>, std::function<void(bool)>>> switches = {
            {QStringLiteral("cmdShowHiddenItem:"),
             {[] { return appSettings->isShowingHiddenItems(); }, [](bool v) { appSettings->setIsShowingHiddenItems(v); }}},
            {QStringLiteral("cmdShowTree:"),
             {[] { return appSettings->isShowingTree(); }, [](bool v) { appSettings->setIsShowingTree(v); }}},
            {QStringLiteral("cmdCheckEmbraceDir:"),
             {[] { return appColorFont->bEmbraceDir(); }, [](bool v) { appColorFont->setBEmbraceDir(v); }}},
        };
        const auto found = switches.find(action);
        if (found == switches.end())
            return;
        // The pair holds the getter first and the setter second: the setter is given the opposite
        // of what the getter returns.
        found->second.second(!found->second.first());
        // The cast gives null for a missing sender or one that is no button, and then only the
        // setting changes.
        if (auto* box = qobject_cast<QAbstractButton*>(sender))
            box->setChecked(found->second.first());
    }

    // Kept apart from SetUp so that a test can prepare menus and settings first. A second call
    // replaces the window, and the returned reference is valid only until then.
    ConfigPanel& make()
    {
        ConfigPanelHost host;
        host.reloadConfigAll = [this] { ++reloads; };
        host.reloadPanes = [this](bool tree) { reloadedPanes << tree; };
        host.performCommand = [this](const QString& action, QObject* sender) { flip(action, sender); };
        // Commands count as available unless a test lists them in unavailable.
        host.isCommandAvailable = [this](const QString& action) { return !unavailable.contains(action); };
        host.savePreferences = [this] { ++saves; };
        host.isFileJobRunning = [this] { return jobRunning; };
        host.bringAllFileJobs = [this] { ++broughtJobs; };
        host.updateButtonsText = [this] { ++buttonRetitles; };
        host.menuPopup = [this] { return contextMenu.get(); };
        host.clearSaveSettingsOnQuit = [this] { saveOnQuitCleared = true; };
        host.relaunch = [this] { ++relaunches; };
        panel = std::make_unique<ConfigPanel>(std::move(host));
        panel->showWindow();
        return *panel;
    }

    // A main-menu item (and its twin in the context menu) with a shortcut.
    QAction* addItem(const QString& action, const QString& title, const QString& key, qint64 mask, qint64 tag = 0)
    {
        // The first call creates the File menu and later calls add to it.
        QMenu* menu = menuBar->actions().isEmpty() ? menuBar->addMenu(QStringLiteral("File"))
                                                   : menuBar->actions().first()->menu();
        QAction* item = menu->addAction(title);
        item->setObjectName(action);
        setMenuItemTag(item, tag);
        item->setShortcut(keySequenceForHotkey(key, mask));
        QAction* twin = contextMenu->addAction(title);
        twin->setObjectName(action);
        setMenuItemTag(twin, tag);
        // Taken from the main item so that both start with the same shortcut. Only the main item
        // is returned; the twin can be found by its object name.
        twin->setShortcut(item->shortcut());
        return item;
    }

    std::unique_ptr<QMenuBar> menuBar;
    std::unique_ptr<QMenu> contextMenu;
    std::unique_ptr<ConfigPanel> panel;
    TempTree tree;

    int reloads = 0;
    QList<bool> reloadedPanes;
    QStringList commands;
    QStringList unavailable;
    int saves = 0;
    bool jobRunning = false;
    int broughtJobs = 0;
    int buttonRetitles = 0;
    bool saveOnQuitCleared = false;
    int relaunches = 0;
};
