// Calls from the shell into parts that are built later: the layout of the
// panes and the tree, the file-job animation, the Open With builder and the
// thumbnail cache. Each does what a missing part would do: nothing.
#include "app/AppController.h"

void AppController::reloadPanes(bool) {}

void AppController::reloadOpenWithApps() {}

void AppController::resetThumbnailCache() {}

void AppController::cmdChangeFileJobAniImage(QObject*) {}
