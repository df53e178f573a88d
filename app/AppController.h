#pragma once
// The application's one controller: it starts the program, owns the main
// window and everything on it, finds the active file view for every command,
// validates the menus and the function-key bar, and saves the settings at
// quit. Every other part reaches it through appController.
//
// The class is split by concern: AppControllerStartup.cpp (start-up, opening
// paths, saving and quitting), AppControllerRouting.cpp (the active view and
// the forwarding commands), AppControllerValidation.cpp (menu and button
// validation), AppControllerJobs.cpp (file jobs, the file pasteboard and
// the job list), AppControllerRename.cpp (rename, new folder, new document
// and alias), AppControllerNavigation.cpp (moving between folders and tabs,
// the bookmark commands and the disk monitor), AppControllerNetwork.cpp
// (connect to server), AppControllerCompare.cpp, AppControllerCompress.cpp
// (zip and unzip), AppControllerAttributes.cpp (dates, owners, permissions),
// AppControllerToolbar.cpp (the toolbar, its gauges and the job indicator),
// AppControllerUpdate.cpp (the update check and the recommendation panel),
// AppControllerOpenWith.cpp (the Open With menu), AppControllerViewOptions.cpp
// (the view switches and the layout of the panes), AppControllerTools.cpp
// (the terminal, the file manager, copying names, selecting, the job
// animation), AppControllerPreferences.cpp (the preferences window),
// AppControllerInfo.cpp (the information windows) and AppControllerHooks.cpp
// (calls into parts built later).
// Main thread only.
#include "app/CommandValidation.h"
#include "app/JobList.h"
#include "app/MainMenu.h"
#include "app/PaneAccess.h"
#include "app/RefreshPresses.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

class Action;
class ActionPanel;
class ActionProgress;
class CpuLoadMeter;
class LevelIndicator;
class QMouseEvent;
class Toolbar;
class ToolbarItem;
class FileViewController;
class FunctionKeyBar;
class MainWindow;
class OpenWithMenu;
class QAction;
class QMenu;
class QMimeData;
class QPushButton;
class QSplitter;
class QThread;
class QToolBar;
class QWidget;
class QKeyEvent;
class QuickLookPanel;
class PreviewPanelWindow;
class TreePaneContoller;

namespace platform {
class MountMonitor;
class SingleInstance;
class TerminalWatcher;
}

class AppController : public QObject {
    Q_OBJECT
public:
    // Builds the main window from its description (menus, toolbar, split
    // view, function-key bar) without panes; awakeFromNib adds them.
    explicit AppController(PanesFactory panes, QObject* parent = nullptr);
    ~AppController() override;

    // --- Start-up, persistence and shutdown ------------------------------

    // Class set-up, before any controller exists: the settings and the list
    // theme from their files (or their defaults).
    static void initialize();
    // The panes, the tree and the timers, and the stored window frame.
    void awakeFromNib();
    // Shows the path: a folder in the left pane, anything else selected in
    // its folder. YES always, also when nothing exists at the path.
    bool applicationOpenFile(const QString& path);
    void applicationDidFinishLaunching();
    // The desktop's reveal entry: the first path through applicationOpenFile.
    void revealInFernhollow(const QStringList& paths);
    // NO while a file job is open (after telling the user so).
    bool applicationShouldTerminate();
    bool windowShouldClose();
    void applicationWillTerminate();
    // The quit command: asks, then ends the event loop.
    void terminate(QObject* sender = nullptr);
    void cmdSavePreferences(QObject* sender = nullptr);
    void updateTimeColumnsAllFileViews();
    // The recommendation panel over the main window.
    void cmdShowMoreApps(QObject* sender = nullptr);

    // --- Active view ---------------------------------------------------------

    FileViewController* fileViewController() const;
    FileViewController* anotherFileViewController(FileViewController* view) const;
    PaneAccess* paneController() const;
    PaneAccess* paneController(FileViewController* view) const;
    static bool findSuperView(const QWidget* view, const QWidget* superView);
    bool hasFocusOnFileView() const;
    void focusAnotherPane(FileViewController* view);
    void openPathAtAnotherPane(const QString& path);
    void updateTabViewPath(const QString& path);
    // The active view, the opposite one and the cursor row; NO without an
    // active view or without a cursor row.
    bool PanelHelper(FileViewController** active, FileViewController** another, qint64* rowSel) const;

    // --- Validation and the function-key bar -----------------------------------

    // Enables, checks and retitles one item; answers whether it is enabled.
    bool validateUserInterfaceItem(QAction* item);
    // Every command item and the buttons, as one pass.
    void validateAll();
    void windowDidResize();
    void updateButtonsText();
    void reloadConfigAll();
    QMenu* menuPopup() const { return outlets_.menuPopup; }

    // --- Commands ---------------------------------------------------------------

    // The one entry for every menu item, button and shortcut.
    void performCommand(const QString& action, QObject* sender);
    // Whether this build carries out the command; the others stay disabled.
    static bool isCommandAvailable(const QString& action);

    void cmdSortBy(QObject* sender);
    void cmdQuickBookmark(QObject* sender);
    void cmdQuickBookmarkMenu(QObject* sender);
    void cmdGotoSpecialFolder(QObject* sender);
    void cmdUnmountVolume(QObject* sender);
    void cmdReopenClosedTab(QObject* sender);
    void cmdLeftVolumeBar(QObject* sender);
    void cmdRightVolumeBar(QObject* sender);
    void cmdAbout(QObject* sender);
    void cmdPopupMenu(QObject* sender);
    // The active view in list mode, in thumbnail mode.
    void cmdListView(QObject* sender);
    void cmdThumbnailView(QObject* sender);
    void cmdHomepage(QObject* sender);

    // --- The preview window and the preview panel (AppControllerPreview.cpp) --

    void cmdView(QObject* sender);
    // Places and fills the own preview window over the pane opposite the
    // active view, for its cursor item; NO only updates a window on screen.
    void showQuickLookSelectedItem(bool show);
    bool isQuickLookVisible() const;
    // Empties and closes the own preview window (not while the panes are
    // being swapped).
    void closeQuickLook();
    // Lays a visible preview window over the active view, before a swap
    // puts the other pane's tab there.
    void swapQuickLookPanel();
    // The system preview of one path for a window that asks for it (the
    // find window), the path it shows, and its end.
    void showQuickLookPath(const QString& path, QWidget* owner);
    void setQuickLookItemPath(const QString& path);
    void showQuickLook();
    void hideQuickLook();
    // A key the preview panel got while it is the key window; YES when used.
    bool previewPanelHandleEvent(QKeyEvent* event);
    // The preview window's frame over a file view's visible area, inset by
    // one pixel on every side, in the main window's coordinates.
    QRect quickLookFrameOver(FileViewController* view) const;
    // A visible preview window back over the pane opposite the active view,
    // after the panes changed their sizes.
    void placeQuickLook();
    // The own preview window (none until first shown), the panel, the
    // panel's path and the window that asked for the panel.
    QPointer<QuickLookPanel> quickLookPanel;
    QPointer<PreviewPanelWindow> previewPanel;
    QString quickLookItemPath;
    QPointer<QWidget> quickLookOwner;

    // The find window: made on first use and kept; each call shows it with
    // the active folder and the last 31 days (AppControllerSearch.cpp).
    void cmdSearch(QObject* sender);

    // --- File jobs and the file pasteboard (AppControllerJobs.cpp) ----------------

    // A job on the active view's selection towards the opposite pane: 0 copy,
    // 1 move (both through the Copy/Move dialog), 2 delete, 3 trash (both
    // after a question).
    void doFileWork(int jobType);
    // Creates the job's panel, attaches it to the main window, adds it to the
    // job list and starts it. YES.
    bool runAction(const std::shared_ptr<Action>& action);
    // The selection's full paths onto the clipboard, marked as a cut when
    // cut. NO without an active view, a cursor row or a selection.
    bool copyFilesToPasteboard(bool cut);
    void copy(QObject* sender);
    void cut(QObject* sender);
    // pasteFrom with the clipboard into the active view's folder.
    void paste(QObject* sender);
    // A copy job (a move for a cut, after a question) of the existing named
    // items into the folder; also the drops on the lists. YES when a job
    // started.
    bool pasteFrom(const QMimeData* pasteboard, const QString& target);
    // Links to the named items in the folder; YES when the pasteboard named
    // at least one item.
    bool pasteLinkFrom(const QMimeData* pasteboard, const QString& target);
    void cmdCopyTo(QObject* sender);
    void cmdMoveTo(QObject* sender);
    void cmdTrash(QObject* sender);
    void cmdEmptyTrash(QObject* sender);
    // A compare job of the selected file with the opposite pane's
    // (AppControllerCompare.cpp).
    void cmdCompare(QObject* sender);

    // --- Archives and attributes (AppControllerCompress.cpp,
    // AppControllerAttributes.cpp) ----------------------------------------------

    // zip of the selection in the console: into the opposite pane's folder
    // from the main menu's item and the function-key button, else into the
    // active folder. A lone archive is unpacked instead.
    void cmdCompress(QObject* sender);
    void cmdCompress2(QObject* sender);
    // unzip of the selected archive: into a folder asked for from the main
    // menu's item, else into a new folder beside it.
    void cmdUncompress(QObject* sender);
    void cmdSetDateTime(QObject* sender);
    void cmdChangeOwnership(QObject* sender);
    void cmdChangePermission(QObject* sender);
    // The preferences window: made on first use and kept
    // (AppControllerPreferences.cpp).
    void cmdPreferences(QObject* sender);

    // --- Information windows (AppControllerInfo.cpp) ------------------------------

    // A new information window for the paths, attached to the main window,
    // listed in listFileInfoWindows, shown and filled; NO for no paths.
    bool openGetInfoPanel(const QStringList& paths);

    // --- Rename, new folder, new document and alias (AppControllerRename.cpp) --

    // Asks a new name for the item of the folder and renames it; the new
    // name, or none when the item keeps its name. The folder tree uses it too.
    std::optional<QString> renameItem(const QString& name, const QString& curDir);
    // Asks a name and makes a folder of it in the folder; its name, or none.
    std::optional<QString> makeDir(const QString& folder);
    void doRename();
    void doMakeDir();
    void cmdRename(QObject* sender);
    void cmdMakeNewDir(QObject* sender);
    void cmdNewDocument(QObject* sender);
    void cmdMakeAliasToDesktop(QObject* sender);

    // --- Navigation, tabs and bookmarks (AppControllerNavigation.cpp) ---------

    void cmdBack(QObject* sender);
    void cmdNext(QObject* sender);
    void cmdGoUpDir(QObject* sender);
    void cmdOpen(QObject* sender);
    void cmdShowPackageContents(QObject* sender);
    void cmdHome(QObject* sender);
    void cmdDesktop(QObject* sender);
    void cmdApplications(QObject* sender);
    void cmdDocuments(QObject* sender);
    void cmdDownloads(QObject* sender);
    // Asks a server address and mounts it (AppControllerNetwork.cpp).
    void cmdNetwork(QObject* sender);
    void cmdRefresh(QObject* sender);
    void cmdEqualPane(QObject* sender);
    void cmdNewTab(QObject* sender);
    void cmdOpenNewTab(QObject* sender);
    void cmdOpenAnotherPane(QObject* sender);
    // The previous tab for an item with a tag other than 0, else the next.
    void cmdNextTab(QObject* sender);
    // Closes the window when it is the key window; YES when it did.
    static bool closePanel(QWidget* panel);
    void cmdCloseTab(QObject* sender);
    void cmdSwapPane(QObject* sender);
    void cmdAddBookmark(QObject* sender);
    void cmdEditBookmark(QObject* sender);

    // --- The disk monitor and the volume lists ---------------------------------

    // The Go menu's bookmark items, then both panes' volume lists.
    void refreshVolumes();
    // Both panes' volume bars follow their folders.
    void updateVolumeBar();
    platform::MountMonitor* mountMonitor() const { return mountMonitor_.get(); }

    // --- Open With (AppControllerOpenWith.cpp) ---------------------------------

    // Builds the Open With submenus for the active view's cursor item in the
    // background; nothing without an active view or a cursor row.
    void reloadOpenWithApps();
    // Opens the selection with the chosen item's application, which becomes
    // the first frequent application.
    void cmdOpenWith(QObject* sender);
    // "Other App...": a desktop entry chosen in a file dialog opens the
    // selection; it is not recorded as frequent.
    void cmdOpenAppBrowse(QObject* sender);
    // Null until the first build.
    OpenWithMenu* openWithMenu() const;

    // --- View switches and the layout (AppControllerViewOptions.cpp) --------------

    void cmdShowHiddenItem(QObject* sender);
    void cmdFolderThumbnail(QObject* sender);
    void cmdFillCursorColor(QObject* sender);
    void cmdCheckCursorInactive(QObject* sender);
    void cmdCheckThumbnailViewAuto(QObject* sender);
    void cmdCheckJustAddedFirst(QObject* sender);
    void cmdCheckEmbraceDir(QObject* sender);
    void cmdPackageDir(QObject* sender);
    void cmdShowTree(QObject* sender);
    // Lays the split view out: left pane, the folder tree when shown, right
    // pane, sized from the settings' widths; the focus stays where it was,
    // or goes to the last file view when it was in the tree.
    void reloadPanes(bool showTree);

    // --- Tools (AppControllerTools.cpp) ------------------------------------------

    void cmdOpenInFinder(QObject* sender);
    // A terminal in the active folder; the main window comes back when it
    // ends, unless the user came back first.
    void cmdTerminal(QObject* sender);
    void cmdGetInfo(QObject* sender);
    void cmdCopyFileName(QObject* sender);
    void cmdCopyFullPath(QObject* sender);
    void cmdSelect(QObject* sender);
    void selectAll(QObject* sender);
    void cmdInvertSelection(QObject* sender);
    void cmdEdit(QObject* sender);
    void cmdHelp(QObject* sender);
    // The help page the build names; "" in a build without one, which then
    // has no Help command.
    static QString helpPageAddress();
    // The next file-job animation set, stored at once.
    void cmdChangeFileJobAniImage(QObject* sender);
    void cmdTest(QObject* sender);
    // A package size the information window measured: the active list's rows
    // of that package and the package-size cache take it.
    void updateFolderSize(const QString& path, quint64 size);

    // --- Job panels --------------------------------------------------------------

    bool isFileJobRunning() const { return !listFileJobWindows.isEmpty(); }
    void cmdBringAllFileJobs(QObject* sender);
    // Refreshes the toolbar's job indicator from the open panels; the panels
    // ask for it as their progress changes.
    void updateFileJobIndicator();
    bool needToShowFileJobTools() const;
    const FileJobIndicatorState& fileJobIndicator() const { return fileJobIndicator_; }

    // --- Toolbar, gauges and the job indicator (AppControllerToolbar.cpp) ---------

    // The toolbar's delegate: a new item for the identifier, null for none.
    ToolbarItem* toolbarItemForItemIdentifier(const QString& identifier, bool willBeInsertedIntoToolbar);
    // An image item whose label, palette label and tool tip are the identifier.
    ToolbarItem* createToolbarItem(const QString& identifier, const QString& image);
    Toolbar* mainToolbar() const;
    // The timer's work: the two gauges, then updateFileJobIndicator.
    void updateCpuInfo();
    void updateMemInfo();
    // Inserts the job indicator's item before the last flexible space (first
    // without one), or removes it.
    void showFileJobTools(bool show);
    // A click on the toolbar's job bar.
    void ActionProgress_mouseClicked(QMouseEvent* event);
    // Back or Next by the sender's "selectedSegment" (0 Back).
    void cmdNavigate(QObject* sender);

    // --- Update check (AppControllerUpdate.cpp) ----------------------------------

    void cmdCheckUpdate(QObject* sender);
    // Asks the release server in the background; manual checks report every
    // outcome, the silent one only a newer release. Nothing when sandboxed.
    void checkNewerVersion(bool manual);
    // The box of a requested check's outcome: 1 nothing received, 2 no
    // version, 4 not newer.
    void postCheckVersion(int code);
    // Asks whether to look at the newer release; Yes opens the product page.
    void notifyNewVersionReleased();

    // --- Fields --------------------------------------------------------------------

    MainWindow* window = nullptr;
    QToolBar* toolBar = nullptr;
    QSplitter* splitView = nullptr;
    std::unique_ptr<PaneAccess> leftPane;
    std::unique_ptr<PaneAccess> rightPane;
    // The folder tree and its view; none until the tree exists.
    std::shared_ptr<TreePaneContoller> treePane;
    QPointer<QWidget> treeView;
    QPointer<FileViewController> lastFileView;
    // The function-key buttons by their names; the bar's order differs.
    QPushButton* button1 = nullptr;
    QPushButton* button2 = nullptr;
    QPushButton* button3 = nullptr;
    QPushButton* button4 = nullptr;
    QPushButton* button5 = nullptr;
    QPushButton* button6 = nullptr;
    QPushButton* button7 = nullptr;
    QPushButton* button8 = nullptr;
    QPointer<QWidget> bookmarkPanel;
    QPointer<QWidget> searchPanel;
    QPointer<QWidget> configPanel;
    QAction* menuOpenWith = nullptr;
    QAction* menuOpenWith2 = nullptr;
    QAction* menuShowTree = nullptr;
    QAction* ejectMenu = nullptr;
    QStringList listApps;
    QPointer<QThread> threadInfoFinder;
    QList<ActionPanel*> listFileJobWindows;
    QList<QWidget*> listFileInfoWindows;
    LevelIndicator* memLevel = nullptr;
    LevelIndicator* cpuLevel = nullptr;
    // The toolbar's job bar, shown in the item progressToolItem (the last made).
    ActionProgress* fileJobIndicatorBar = nullptr;
    QPointer<ToolbarItem> progressToolItem;

    FunctionKeyBar* functionKeyBar() const { return functionKeyBar_; }
    FileViewAccess* fileViews() const { return fileViews_.get(); }
    // The command's item that is not in any menu (Open With entries,
    // bookmarks, special folders, the Back/Next control), or null.
    QAction* commandAction(const QString& action) const { return commandActions_.value(action); }

private:
    class JobRegistry;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setUpValidationTriggers();
    void functionKeyBarEnabling(const ValidationContext& context);
    // The focused widget of a window, looking through the menu bar, which
    // takes the focus only while the keyboard walks its menus.
    QWidget* firstResponder(QWidget* window) const;
    void trackFocus(QWidget* old, QWidget* now);
    // Runs one validation pass soon, once however often it is asked.
    void scheduleValidation();
    void validatePass(bool forMenu);
    ValidationContext gatherValidationContext() const;
    bool applyValidation(QAction* item, const ValidationContext& context, bool forMenu);
    void onTimer();
    void restoreWindowFrame();
    void layOutPanes();
    void setUpEdition();
    void setWindowTitle();

    // Calls into parts built later; each does what a part that is not
    // there would: nothing.
    void initDiskMonitor();
    // The folder tree (AppControllerTree.cpp): made with the panes, its
    // synchronisation, theme and re-reads, and the commands it takes while
    // it has the focus.
    void createTreePane();
    void initSync();
    void reloadTreeConfig();
    bool treeTakesCommand(const QString& action) const;
    void checkAndShowAdPanel();
    void selectToolbarItemForView(bool thumbnailMode);
    void refreshTreeFolder(const QString& folder);
    void resetThumbnailCache();

    // The view switches' shared steps (AppControllerViewOptions.cpp): both
    // panes reload their selected tabs, and the preferences' check box of
    // the switch shows its new value, before or after the reload.
    void refreshBothPanes();
    void setConfigCheckBox(const char* name, bool on);
    // The toolbar shows its "Tree View" item selected while the tree is shown.
    void selectToolbarItemForTree(bool shown);
    void viewSwitchChanged(const char* box, bool on, bool boxFirst);

    // What the job panels and the file views ask of the shell.
    class JobShellBridge;
    class FileViewHostBridge;
    class TreeHostBridge;
    struct PreviewState;
    std::shared_ptr<TreeHostBridge> treeHost_;
    std::shared_ptr<PreviewState> preview_;
    PreviewState& previewState();
    void installJobHosts();
    void uninstallJobHosts();
    void setUpToolbar();
    // The job bar's value and its item's label from fileJobIndicator_.
    void applyFileJobIndicator();

    PanesFactory panes_;
    std::unique_ptr<FileViewAccess> fileViews_;
    FunctionKeyBar* functionKeyBar_ = nullptr;
    MainMenuOutlets outlets_;
    QHash<QString, QAction*> commandActions_;
    QTimer timer_;
    QTimer timeColumnsTimer_;
    QTimer validationTimer_;
    QPointer<QWidget> focusBeforeMenuBar_;
    std::unique_ptr<platform::SingleInstance> singleInstance_;
    std::unique_ptr<JobRegistry> jobRegistry_;
    // Shared only so that they can be released where they are unknown.
    std::shared_ptr<JobShellBridge> jobShell_;
    std::shared_ptr<FileViewHostBridge> fileViewHost_;
    FileJobIndicatorState fileJobIndicator_;
    BringAllClickCounter bringAllClicks_;
    std::unique_ptr<Toolbar> toolbar_;
    std::unique_ptr<CpuLoadMeter> cpuMeter_;
    RefreshPressCounter refreshPresses_;
    std::unique_ptr<platform::MountMonitor> mountMonitor_;
    QPointer<QThread> emptyTrashThread_;
    // Made with the first build; a child of the controller.
    QPointer<OpenWithMenu> openWithMenu_;
    // The terminal of the last cmdTerminal while its end is still awaited.
    QPointer<platform::TerminalWatcher> terminalWatcher_;
    bool terminating_ = false;
    bool terminated_ = false;
};

// The controller; null before it is made.
extern AppController* appController;
// Parent of job and information panels; panels centre on it.
extern QWidget* mainWindow;
// YES only while the swap-panes command exchanges the panes' tabs; the
// own preview window stays open meanwhile.
extern bool isSwappingPanes;
// Cleared only by the reset of all settings: termination then writes no
// settings or theme.
extern bool saveSettingsOnQuit;
// The program's version and build, compared by the update check.
extern float ownVersionNumber;
extern qint32 ownBuildNumber;

// The file-job animation sets in their cycling order.
const QStringList& fileJobAniImageNames();

// The leading number of a version text ("6.0.1" gives 6.0), 0 when there is none.
float versionNumberFromString(const QString& version);
// The main window's title for the version, build and edition.
QString mainWindowTitle(float version, qint32 build, bool sandboxed);
