// Calls from the shell into parts that are built later: the folder tree, the
// file-job animation, the Open With builder, the preview window and the
// thumbnail cache. Each does what a missing part would do: nothing.
#include "app/AppController.h"

void AppController::reloadPanes(bool) {}

void AppController::initSync() {}

void AppController::reloadTreeConfig() {}

void AppController::reloadOpenWithApps() {}

void AppController::showQuickLookSelectedItem(bool) {}

void AppController::closeQuickLook() {}

void AppController::showQuickLookPath(const QString&, QWidget*) {}

void AppController::setQuickLookItemPath(const QString&) {}

void AppController::hideQuickLook() {}
bool AppController::isQuickLookVisible() const { return false; }

void AppController::swapQuickLookPanel() {}

void AppController::resetThumbnailCache() {}

void AppController::cmdChangeFileJobAniImage(QObject*) {}

void AppController::refreshTreeFolder(const QString&) {}
