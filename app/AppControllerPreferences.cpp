// The preferences window from the shell's side: the command that shows it,
// and what the window asks of the shell.
#include "app/AppController.h"

#include "app/MainWindow.h"
#include "dialogs/ConfigPanel.h"
#include "util/SystemHelpers.h"

// Shows the preferences window, building it on first use with a set of callbacks through which it
// reaches the shell. configPanel keeps the window for later calls, so the callbacks are wired once
// per window. Those that capture this need the controller to live as long as the panel can call
// them.
void AppController::cmdPreferences(QObject*)
{
    auto* panel = qobject_cast<ConfigPanel*>(configPanel.data());
    // An empty configPanel makes the cast give null, which leads to a new panel.
    if (!panel) {
        ConfigPanelHost host;
        host.reloadConfigAll = [this] { reloadConfigAll(); };
        host.reloadPanes = [this](bool showTree) { reloadPanes(showTree); };
        host.performCommand = [this](const QString& action, QObject* sender) { performCommand(action, sender); };
        host.isCommandAvailable = &AppController::isCommandAvailable;
        host.savePreferences = [this] { cmdSavePreferences(nullptr); };
        host.isFileJobRunning = [this] { return isFileJobRunning(); };
        host.bringAllFileJobs = [this] { cmdBringAllFileJobs(nullptr); };
        host.updateButtonsText = [this] { updateButtonsText(); };
        host.menuPopup = [this] { return menuPopup(); };
        host.clearSaveSettingsOnQuit = [] { saveSettingsOnQuit = false; };
        host.relaunch = [] { relaunchApplication(); };
        panel = new ConfigPanel(std::move(host), window);
        configPanel = panel;
    }
    panel->showWindow();
}
