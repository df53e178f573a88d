#pragma once
// The folder tree between the two panes: one outline of the whole file
// system from "/", read as it is expanded, that follows the focused list and
// that the last focused list follows while the tree has the focus.
//
// The walk to a folder (refresh, gotoPath) expands every level on the way and
// re-reads a level once when a name is missing there, so a folder made
// outside the program shows up. Components compare exactly.
//
// The synchronisation thread, started by initSync, wakes every 0.5 seconds
// while the tree is shown and has the main thread bring the tree and the
// lists in step (syncPass); it waits for that pass, touches no widget, sleeps
// on a condition while the tree is hidden, and is joined at quit.
//
// The tree's own commands (new folder, rename, trash, cut, copy, paste,
// refresh) act on the selected folder; what they need of the window (the
// lists, the rename and new-folder dialogs, paste jobs) goes through
// TreePaneHost.
//
// Main thread only, except the thread.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class DirData;
class DirTreeModel;
class FileViewController;
class QKeyEvent;
class QMenu;
class QMimeData;
class QWidget;
class TreeView;

// What the tree asks of the window that holds it. Every default answers as a
// window without lists or dialogs.
class TreePaneHost {
public:
    virtual ~TreePaneHost() = default;
    // The main window's focused widget.
    virtual QWidget* firstResponder() const { return nullptr; }
    // The file view that had the focus last, the active one, and the one
    // opposite a view.
    virtual FileViewController* lastFileView() const { return nullptr; }
    virtual FileViewController* fileViewController() const { return nullptr; }
    virtual FileViewController* anotherFileViewController(FileViewController* view) const
    {
        (void)view;
        return nullptr;
    }
    // The new-folder and rename commands of the window: the new name, or
    // none when nothing was made or renamed.
    virtual std::optional<QString> makeDir(const QString& folder)
    {
        (void)folder;
        return std::nullopt;
    }
    virtual std::optional<QString> renameItem(const QString& name, const QString& folder)
    {
        (void)name;
        (void)folder;
        return std::nullopt;
    }
    // Reloads every list showing the folder.
    virtual void updateTabViewPath(const QString& path) { (void)path; }
    // A copy (or, for a cut, a move) job of the listed items into the
    // folder; YES when it started.
    virtual bool pasteFrom(const QMimeData* data, const QString& target)
    {
        (void)data;
        (void)target;
        return false;
    }
};

class TreePaneContoller : public QObject {
    Q_OBJECT
public:
    // The tree over root (the process's root node unless a test gives its
    // own). The host must outlive the controller.
    explicit TreePaneContoller(TreePaneHost* host, DirData* root = nullptr, QObject* parent = nullptr);
    ~TreePaneContoller() override;

    // The outline, made without a parent: whoever shows it becomes its
    // parent. The controller deletes it when it is still alive.
    TreeView* treeView() const;
    DirTreeModel* model() const { return model_; }
    QMenu* menuPopup() const { return menuPopup_; }

    // --- Synchronisation ------------------------------------------------------

    // Starts the thread (once).
    void initSync();
    // At quit: the thread hops no more and is joined.
    void stopSync();
    // The tree was shown or hidden: the thread looks again.
    void treeVisibilityChanged();
    // One pass of the thread, on the main thread: the tree follows a focused
    // list, or the last focused list follows the focused tree.
    void syncPass();
    // How many passes the thread has asked for (tests, benchmarks).
    quint64 passesRequested() const;
    // The outline tells whether a drag hovers over it; no pass runs
    // meanwhile.
    void setDropDragging(bool dragging);

    // --- Walking ----------------------------------------------------------------

    // Walks to the folder and re-reads its children; the selection stays.
    // None when the folder was not found.
    DirData* refresh(const QString& path);
    // Walks to the folder, re-reads its children when asked, and selects it.
    bool gotoPath(const QString& path, bool reread);
    // The tree follows a list: a walk unless the selected folder is it.
    void syncPath(const QString& path);
    // The last focused list follows the tree (one pass's half of it).
    void syncPath2();
    DirData* selectedItem() const;
    // Selects the node's row alone and scrolls to it; nothing when the node
    // has no row (it lies in a collapsed branch).
    void selectItem(DirData* node);

    // --- The outline's actions ------------------------------------------------------

    // Toggles the selected folder open or closed.
    void doubleClickInTable();
    // The theme's background colour and row height, then a reload.
    void reloadConfigAll();
    // Tab moves the focus to the last focused list and answers NO (used);
    // any other key answers YES (the outline handles it).
    bool keyDown(QKeyEvent* event);

    // --- Commands (TreePaneControllerCommands.cpp) ---------------------------------

    // The commands the tree carries out while it has the focus, by action
    // name: "cmdNewFolder:", "cmdRename:", "cmdTrash:", "cmdCut:", "cmdCopy:",
    // "cmdPaste:", "cmdRefresh:".
    static bool handlesCommand(const QString& action);
    void performCommand(const QString& action);
    // Paste only while the clipboard lists a file; every other command YES.
    bool validateUserInterfaceItem(const QString& action) const;
    void cmdNewFolder();
    void cmdRename();
    void cmdTrash();
    void cmdCut();
    void cmdCopy();
    void cmdPaste();
    void cmdRefresh();
    // One path on the clipboard as a file list (with the cut marker when
    // cut); its text is the path without a line end.
    static void copyToPasteboard(const QString& path, bool cut);

    // --- Drops (TreePaneControllerCommands.cpp) ----------------------------------------

    // The dropped items are copied into the folder; on success the pane
    // opposite the active one takes the focus and opens the folder.
    void dropFiles(const QStringList& paths, const QString& target);

private:
    class SyncThread;
    struct SyncState;
    DirData* walkTo(const QString& path);
    void rereadNode(DirData* node);
    void rereadKeepingSelection(DirData* node);
    void buildMenu();

    TreePaneHost* host_;
    DirTreeModel* model_ = nullptr;
    QPointer<TreeView> treeView_;
    QMenu* menuPopup_ = nullptr;
    std::shared_ptr<SyncState> sync_;
    std::unique_ptr<SyncThread> threadSync_;
    // The node the last pass of tree-to-list following saw selected: its
    // serial, 0 for none.
    quint64 lastSeenSelection_ = 0;
};
