// Calls from the shell into parts that are built later: the layout of the
// panes and the tree, the toolbar's gauges and the drawing of its job
// indicator, the file-job animation, the compare job, the Open With builder,
// the thumbnail cache, the update check and the recommendation panel. Each
// does what a missing part would do: nothing.
#include "app/AppController.h"

void AppController::reloadPanes(bool) {}

void AppController::checkNewerVersion(bool) {}

void AppController::checkAndShowAdPanel() {}

void AppController::cmdShowMoreApps(QObject*) {}

void AppController::updateCpuInfo() {}

void AppController::updateMemInfo() {}

void AppController::reloadOpenWithApps() {}

void AppController::resetThumbnailCache() {}

void AppController::selectToolbarItemForView(bool) {}

void AppController::showFileJobTools(bool) {}

void AppController::cmdChangeFileJobAniImage(QObject*) {}

void AppController::cmdCompare(QObject*) {}
