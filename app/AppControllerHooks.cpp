// Calls from the shell into parts that are built later: the information
// window. Each does what a missing part would do: nothing.
#include "app/AppController.h"

#include "panes/FileViewController.h"

void AppController::resetThumbnailCache() { FileViewController::resetThumbnailCache(); }

bool AppController::openGetInfoPanel(const QStringList&) { return false; }
