// Calls from the shell into parts that are built elsewhere.
#include "app/AppController.h"

#include "panes/FileViewController.h"

void AppController::resetThumbnailCache() { FileViewController::resetThumbnailCache(); }
