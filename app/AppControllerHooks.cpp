// Calls from the shell into parts that are built later: the folder tree, the
// file-job animation, the new-folder command, the compare job, the disk
// monitor and bookmark menu, the Open With builder and the preview window.
// Each does what a missing part would do: nothing.
#include "app/AppController.h"

void AppController::reloadPanes(bool) {}

void AppController::initDiskMonitor() {}

void AppController::refreshVolumes() {}

void AppController::initSync() {}

void AppController::reloadTreeConfig() {}

void AppController::reloadOpenWithApps() {}

void AppController::showQuickLookSelectedItem(bool) {}

void AppController::closeQuickLook() {}

void AppController::cmdChangeFileJobAniImage(QObject*) {}

void AppController::refreshTreeFolder(const QString&) {}

void AppController::cmdMakeNewDir(QObject*) {}

void AppController::cmdCompare(QObject*) {}
