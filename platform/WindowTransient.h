#pragma once
// Whom a top-level window belongs to, as the window manager sees it
// (WM_TRANSIENT_FOR on X11). Qt writes that property only when a window is
// first mapped, and only for dialog-like windows; a job panel must also be
// able to leave its owner while it is on screen (to be minimised alone, as
// a window manager minimises a window together with its owner) and to join
// it again.
#include <QWindow>

namespace platform {

// Sets (owner given) or removes (null) the window's owner now. Qt's own
// transient parent follows. NO on a desktop without the property (no X11).
bool setWindowOwner(QWindow* window, QWindow* owner);

} // namespace platform
