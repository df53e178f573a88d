// Calls from the shell into parts that are built later: the folder tree, the
// preview window and the information window. Each does what a missing part
// would do: nothing.
#include "app/AppController.h"

#include "panes/FileViewController.h"

void AppController::initSync() {}

void AppController::reloadTreeConfig() {}

void AppController::showQuickLookSelectedItem(bool) {}

void AppController::closeQuickLook() {}

void AppController::showQuickLookPath(const QString&, QWidget*) {}

void AppController::setQuickLookItemPath(const QString&) {}

void AppController::hideQuickLook() {}
bool AppController::isQuickLookVisible() const { return false; }

void AppController::swapQuickLookPanel() {}

void AppController::resetThumbnailCache() { FileViewController::resetThumbnailCache(); }

bool AppController::openGetInfoPanel(const QStringList&) { return false; }

void AppController::refreshTreeFolder(const QString&) {}
