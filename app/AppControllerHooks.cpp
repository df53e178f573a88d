// Calls from the shell into parts that are built later: the folder tree, the
// toolbar's gauges and the drawing of its job indicator, the preview window,
// the information window, the update check and the recommendation panel.
// Each does what a missing part would do: nothing.
#include "app/AppController.h"

#include "panes/FileViewController.h"

void AppController::initSync() {}

void AppController::reloadTreeConfig() {}

void AppController::checkNewerVersion(bool) {}

void AppController::checkAndShowAdPanel() {}

void AppController::cmdShowMoreApps(QObject*) {}

void AppController::updateCpuInfo() {}

void AppController::updateMemInfo() {}

void AppController::showQuickLookSelectedItem(bool) {}

void AppController::closeQuickLook() {}

void AppController::showQuickLookPath(const QString&, QWidget*) {}

void AppController::setQuickLookItemPath(const QString&) {}

void AppController::hideQuickLook() {}
bool AppController::isQuickLookVisible() const { return false; }

void AppController::swapQuickLookPanel() {}

void AppController::resetThumbnailCache() { FileViewController::resetThumbnailCache(); }

void AppController::selectToolbarItemForView(bool) {}

void AppController::showFileJobTools(bool) {}

void AppController::selectToolbarItemForTree(bool) {}

bool AppController::openGetInfoPanel(const QStringList&) { return false; }

void AppController::refreshTreeFolder(const QString&) {}
