#pragma once
// What a pane needs of the window that holds it: which pane is the left one
// and which the other, the window's own preview window, the Eject submenu of
// the main menu and the bookmark commands. The application controller
// implements it and installs itself with setPaneHost; until then every call
// gets the answer of a window that has none of these (no panes, no menu),
// so a pane also works on its own, as in tests.
//
// Main thread only.
#include <QString>

class PaneController;
class QMenu;
class QObject;

class PaneHost {
public:
    virtual ~PaneHost() = default;

    // The window's two panes; null until the window has made them.
    virtual PaneController* leftPane() const { return nullptr; }
    virtual PaneController* rightPane() const { return nullptr; }

    // Empties and closes the own preview window (the host keeps it open while
    // the panes are being swapped).
    virtual void closeQuickLook() {}

    // The submenu of the main menu's Eject item; null when there is none.
    virtual QMenu* ejectMenu() const { return nullptr; }

    // Whether the window carries out the command at all; the quick menu's
    // bookmark commands are enabled only then. A window that has none of
    // the commands carries out none.
    virtual bool isCommandAvailable(const QString& action) const
    {
        (void)action;
        return false;
    }

    // The bookmark commands at the end of the quick menu.
    virtual void cmdAddBookmark(QObject* sender) {}
    virtual void cmdEditBookmark(QObject* sender) {}
    virtual void cmdSyncBookmark(QObject* sender) {}
};

// The installed host, or a do-nothing one; never null.
PaneHost* paneHost();
// Installs the host (null restores the do-nothing one). The host must outlive
// its installation.
void setPaneHost(PaneHost* host);
