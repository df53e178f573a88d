// Calls from the shell into parts that are built later: the folder tree, the
// toolbar's gauges and the drawing of its job indicator, the file-job
// animation, the Open With builder, the preview window and the thumbnail
// cache, the update check and the recommendation panel. Each does what a
// missing part would do: nothing.
#include "app/AppController.h"

void AppController::reloadPanes(bool) {}

void AppController::initSync() {}

void AppController::reloadTreeConfig() {}

void AppController::checkNewerVersion(bool) {}

void AppController::checkAndShowAdPanel() {}

void AppController::cmdShowMoreApps(QObject*) {}

void AppController::updateCpuInfo() {}

void AppController::updateMemInfo() {}

void AppController::reloadOpenWithApps() {}

void AppController::showQuickLookSelectedItem(bool) {}

void AppController::closeQuickLook() {}

void AppController::showQuickLookPath(const QString&, QWidget*) {}

void AppController::setQuickLookItemPath(const QString&) {}

void AppController::hideQuickLook() {}
bool AppController::isQuickLookVisible() const { return false; }

void AppController::swapQuickLookPanel() {}

void AppController::resetThumbnailCache() {}

void AppController::selectToolbarItemForView(bool) {}

void AppController::showFileJobTools(bool) {}

void AppController::cmdChangeFileJobAniImage(QObject*) {}

void AppController::refreshTreeFolder(const QString&) {}
