#pragma once
// What a file view's keys and double-clicks ask of the application: moving
// the focus to the other pane, the application's commands by action name,
// file jobs, the own preview window and the pane's tabs. The application
// controller implements it and installs itself with setFileViewHost; until
// then every call gets the answer of an application that does nothing, so a
// file view also works on its own, as in tests.
//
// Main thread only.
#include <QString>

class FileViewController;
class QMenu;
class QMimeData;

class FileViewHost {
public:
    virtual ~FileViewHost() = default;

    // The opposite pane's current view takes the keyboard focus, and the own
    // preview window closes (focusAnotherPane:).
    virtual void focusAnotherPane(FileViewController* view) { (void)view; }
    // One of the application's commands, with the file view as its sender:
    // "cmdHome:", "cmdTrash:", "cmdView:" (the preview window for the view's
    // selection) and "cmdQuickBookmark:" (the pane's quick menu at the
    // pointer).
    virtual void performCommand(const QString& action, FileViewController* sender)
    {
        (void)action;
        (void)sender;
    }
    // A file job on the active view's selection (doFileWork:): 0 copy,
    // 1 move, 2 delete, 3 trash.
    virtual void doFileWork(int jobType) { (void)jobType; }
    // The own preview window is on screen (isQuickLookVisible).
    virtual bool isQuickLookVisible() const { return false; }
    // The preview panel of another window (the find window's) goes off
    // screen when it is on it.
    virtual void closePreviewPanel() {}
    // Whether the application carries out the command at all: a view never
    // hands a key or an open to a command that would do nothing. An
    // application that does nothing carries out none.
    virtual bool isCommandAvailable(const QString& action) const
    {
        (void)action;
        return false;
    }
    // The own preview window follows the active view's cursor, shown or only
    // placed again (showQuickLookSelectedItem:).
    virtual void showQuickLookSelectedItem(bool show) { (void)show; }
    // Dropped file names into a folder: a copy job (pasteFrom:target:), or
    // links to them (pasteLinkFrom:target:). YES as the application answers.
    virtual bool pasteFrom(const QMimeData* data, const QString& target)
    {
        (void)data;
        (void)target;
        return false;
    }
    virtual bool pasteLinkFrom(const QMimeData* data, const QString& target)
    {
        (void)data;
        (void)target;
        return false;
    }
    // The file lists' context menu (menuPopup); null without one.
    virtual QMenu* menuPopup() const { return nullptr; }
    // The pane showing the view selects its previous (YES) or next tab
    // (selectNextTab: of that pane).
    virtual void selectNextTab(FileViewController* view, bool backwards)
    {
        (void)view;
        (void)backwards;
    }
    // The folder tree re-reads the folder a list reloaded in place (while
    // the tree is shown).
    virtual void refreshTree(const QString& path) { (void)path; }
};

// The installed host, or a do-nothing one; never null.
FileViewHost* fileViewHost();
// Installs the host (null restores the do-nothing one). The host must outlive
// its installation.
void setFileViewHost(FileViewHost* host);
