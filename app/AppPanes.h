#pragma once
// The panes of the real program: PaneController and its file views behind
// the shell's PaneAccess and FileViewAccess.
#include "app/PaneAccess.h"

PanesFactory appPanesFactory();
