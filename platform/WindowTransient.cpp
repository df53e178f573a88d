/*
 * Tells Qt about the owner first, then writes or deletes the property directly over Qt's own X11
 * connection, so a window already on screen follows at once.
 */
#include "platform/WindowTransient.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace platform {

bool setWindowOwner(QWindow* window, QWindow* owner)
{
    if (!window)
        return false;
    window->setTransientParent(owner);
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // Tested before winId(), which would create a missing native window; Qt has the new parent
    // even when this returns false.
    if (!connection || !window->handle())
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (owner && owner->handle()) {
        const auto ownerId = static_cast<xcb_window_t>(owner->winId());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &ownerId);
    } else {
        xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(connection);
    return true;
}

} // namespace platform
