#pragma once
// The file view of one tab: it shows one folder and keeps it current.
//
// chDir decides which folder is shown, reads its names on a loader thread
// while the main thread waits, builds the rows and puts back the cursor,
// marks, sort order, history entry, folder watch and display mode. The view
// keeps a folder history of its own, reloads itself when its folder changes
// on disk (FolderWatcher.h), and keeps the marks of the rows across a reload.
//
// Loading, history, sorting, the cursor and the marks run headless: the
// rows, the list's model and its cursor (the model's selection) exist without
// a widget. The widgets (the list, the status line and its volume gauge, the
// sort pop-up) are made on first use and shown by whoever embeds them. What
// the pane, the preview window and the background workers add reaches the
// controller through the virtual hooks at the end of the class; each does
// nothing until its owner fills it in.
//
// Ownership: views are shared (create()). The folder watch holds the views
// registered on it, and a worker holds its view until it ends, so a closed
// tab's view lives until the last holder lets go; it is then deleted on the
// main thread's event loop, never on a worker.
//
// Threads: everything is main-thread only, except the accessors of the
// string fields and the two worker counters, which any thread may use.
#include "model/FileData.h"
#include "panes/FileListMarks.h"
#include "panes/FileListView.h"
#include "panes/KeyCodes.h"
#include "panes/RefreshDebounce.h"
#include "panes/ViewMouse.h"
#include "util/LevelIndicator.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class FileListModel;
class LevelIndicator;
class ImageBrowserView;
class QComboBox;
class QItemSelectionModel;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QSlider;
class QThread;
class QTimer;

class FileViewController : public QObject,
                           public std::enable_shared_from_this<FileViewController>,
                           public FileListHandler,
                           public ViewMouseHandler {
    Q_OBJECT
public:
    using Rows = std::vector<std::shared_ptr<FileData>>;

    // A new view in its initial state, on the home folder but with nothing
    // loaded yet. View may be a subclass (tests override hooks).
    template <class View = FileViewController, class... Args>
    static std::shared_ptr<View> create(Args&&... args)
    {
        return std::shared_ptr<View>(new View(std::forward<Args>(args)...),
                                     [](View* view) { view->deleteLater(); });
    }
    ~FileViewController() override;

    // --- Loading ---------------------------------------------------------

    // Shows a folder. A null path reloads in place, and so does a path equal
    // to currentPath; ".." goes to the parent; a path beginning with "/" is
    // absolute; anything else is a name inside currentPath. YES once a folder
    // is shown; NO when no readable folder was found (the view is then
    // unchanged) or the load was cancelled (the rows stay).
    bool chDir(const QString& path);

    // The names the loader read last time, "." and ".." included.
    const QStringList& files() const { return files_; }

    // --- Reloading, history and queries ------------------------------------

    // Reload in place (chDir with a null path).
    bool refresh();
    // The folder-change debounce timer's action: a reload in place.
    void refreshTimerFunc();
    bool canGoBack() const;
    bool canGoNext() const;
    void goBack();
    void goNext();
    // Cancels the folder-size worker without waiting for its end.
    void stopCalcSubDir();

    // Folders in visiting order, oldest first, at most 40; curHistory is the
    // 1-based position of the current entry, 0 while the list is empty.
    const QStringList& dirHistory() const { return dirHistory_; }
    qint64 curHistory() const { return curHistory_; }
    bool isNavigating() const { return isNavigating_; }

    // Marks kept across a reload: the file names of the marked rows.
    void saveMarks();
    void restoreMarks();

    // The nearest readable ancestor of a path: its parents from the nearest
    // up, the first that may be read. A path of at most one character comes
    // back unchanged, a null path as null. Readability, not folder-ness.
    static QString getValidDirectory(const QString& path);

    // --- Folder watch ----------------------------------------------------------

    // Leaves the folder watch; the pane calls it when the tab closes.
    void uninstallFileMonitor();
    // A change in the watched folder: (re)starts the debounce timer, which
    // reloads 0.5 s after the last change, at most 1 s after the first
    // (RefreshDebounce.h).
    void refreshByMonitor();
    // The folder whose watch the view is on; null when it is on none.
    QString monitoredPath() const { return monitoredPath_; }
    // The watch's own notice that its record went away (the kernel dropped the
    // watch): the view is on no watch now and reloads after the debounce,
    // which registers it again on whatever folder it then shows.
    void folderWatchDropped();
    bool isRefreshPending() const;

    // --- Fields ----------------------------------------------------------------

    QString currentPath() const;
    void setCurrentPath(const QString& path);
    QString lastPath() const;
    void setLastPath(const QString& path);
    QString colSortBy() const;
    void setColSortBy(const QString& column);
    QString typedString() const;
    void setTypedString(const QString& text);

    // Ascending flag per column: 0 Icon, 1 Name, 2 Ext, 3 Size, 4 Date, 5 Kind.
    const std::array<bool, 6>& arColSortType() const { return arColSortType_; }
    void setColSortType(int column, bool ascending);

    // The rows; index = row, the ".." row first except at "/".
    const Rows& listFiles() const { return listFiles_; }
    bool isThumbnialView() const { return isThumbnialView_; }

    std::atomic<qint64> countOfIconProcessed{0};
    std::atomic<qint64> countOfCalcPkgNeed{0};
    qint64 flagMovingMark() const { return _flagMovingMark; }

    // --- Sorting and the list's data source (FileViewControllerSort.cpp) -----

    // Sorts the rows by a column identifier ("Name" ... "Kind"; null: the
    // current column), flipping its direction first when toggle is YES. A
    // column given by name keeps the cursor on its item.
    virtual void sortByColumn(const QString& column, bool toggle);
    // The same with the direction given.
    void sortByColumnAscending(const QString& column, bool ascending);
    // A header click: any column but Icon sorts, flipping its direction.
    void tableViewDidClickTableColumn(int column) override;
    // The sort pop-up's action: a sort tag from 0 to 9 (FileListSort.h).
    void cmdSortBy(qint64 tag);
    // The tag of the current sort, -1 when colSortBy is no sort column.
    qint64 getSortByType() const;
    // The sort pop-up shows the current sort.
    void updateSortByPopup();

    qint64 numberOfRowsInTableView() const { return qint64(listFiles_.size()); }
    // The theme's row height, at least 20.
    qint64 tableViewHeightOfRow(qint64 row) override;
    // The row's record with its column field set for the column about to be
    // drawn (a known identifier); null for a row outside the list.
    FileData* objectValueForTableColumn(const QString& identifier, qint64 row);
    // The icon the list gives a row of that path, for other windows that
    // list items (the find window).
    QImage rowIconForFile(const QString& fullPath) { return iconForFile(fullPath); }

    // The widgets of the view, made on first use without a parent; whoever
    // embeds them becomes their parent. The view deletes those still alive
    // when it goes.
    // currentView: the widget that shows the folder (the list in list mode).
    QWidget* currentView();
    FileListView* fileView();
    // The sort pop-up, shown in thumbnail mode only (hidden when made).
    QComboBox* popupSortBy();
    // The list's model and its cursor (selection), which exist without a
    // widget.
    FileListModel* listModel();
    QItemSelectionModel* listSelection();

    // --- Cursor, marks and status line (FileViewControllerMarks.cpp) -----------

    // The cursor row of the active view, -1 for none.
    virtual qint64 selectedIndex();
    // Null deselects every row; otherwise the rows become the cursor,
    // replacing it unless extending.
    virtual void selectIndexes(const std::optional<std::vector<qint64>>& indexes, bool byExtendingSelection);
    // Scrolls the row into view, keeping 4 rows above and below it in view
    // where the list allows.
    virtual void scrollToVisible(qint64 index);
    // The cursor to the row of that file name ("" is the ".." row): an exact
    // match first, else one ignoring case. NO when none matches.
    virtual bool selectItem(const QString& fileName);
    void setNeedsDisplay();
    void reloadData();
    // Redraws those rows (whole rows, whatever the columns).
    void reloadDataForIndexes(const std::vector<qint64>& rows, const std::vector<int>& columns);
    // The rows that fit on one page of the list.
    qint64 numberOfShowItem();

    // Marks by masks: every row but ".." whose file name contains a mask or
    // matches it as a wildcard; null or no masks unmark everything.
    void selectItems(const std::optional<QStringList>& masks);
    // Toggles the marks of the rows passed over while the cursor moves from
    // one row to another, then moves the cursor (FileListMarks.h).
    void setMarkToggleItems(qint64 from, qint64 to);
    void setFlagMovingMark(qint64 flag) { _flagMovingMark = flag; }

    // The cursor's record, null when the cursor is on no row.
    std::shared_ptr<FileData> selectedItem();
    // The marked rows, else the cursor row unless it is "..".
    std::vector<std::shared_ptr<FileData>> selectedItems();
    std::vector<qint64> selectedItemIndexes();
    // How many items selectedItems gives; hasFolder (may be null) tells
    // whether one of them is a folder, package, volume or link to a folder.
    int numberOfSelectedItems(bool* hasFolder);

    // What the menus' and buttons' rules ask of the selection on every
    // validation pass: how many items selectedItems gives, the first of
    // them, and whether one is a folder in the sense of isDirectory. Kept
    // from the running mark totals and the cursor, and worked out again only
    // after the marks, the rows or the cursor changed, so a pass costs the
    // same on a folder of any size.
    struct SelectionSummary {
        qsizetype count = 0;
        std::shared_ptr<FileData> first;
        bool anyFolder = false;
    };
    const SelectionSummary& selectionSummary();

    // A volume of the pane's volume pop-up: its tag in volumePathsByTag and
    // its title.
    struct PaneVolume {
        qint64 tag = 0;
        QString title;
    };

    // Recounts the status line and the volume gauge. Marks changed other
    // than through the operations above must be followed by
    // setNeedsDisplay, reloadData or reloadDataForIndexes, which recount.
    virtual void updateInfo();
    QString infoText() const { return infoText_; }
    int volumeLevel() const { return volumeLevel_; }
    // The status line and the volume gauge, side by side in one bar. The
    // gauge is the disk gauge with the prefix "HDD " (hddInfo).
    QWidget* infoBar();
    QLabel* txtInfo();
    LevelIndicator* lvlVolume();
    LevelIndicator* hddInfo() { return lvlVolume(); }

    // The tool tip of an item, for the list and the thumbnails.
    static QString toolTipForItem(FileData& item);

    // --- Keys and type-ahead (FileViewControllerKeys.cpp) ---------------------

    // The key handlers as they read a key; YES when the key is left to the
    // view that got it.
    bool keyDown(const KeyPress& key);
    bool keyUp(const KeyPress& key);
    // The cursor to the first row whose file name contains the typed text
    // (TypeAhead.h); NO when none does.
    bool quickSearchFile();
    // The cursor to the next such row after (backward: before) the cursor,
    // wrapping round; NO when no other row matches.
    bool quickSearchNextFile(bool backward);
    // The filter field showing the typed text, a child of the list laid over
    // its bottom edge; made with the list. Shown exactly while a type-ahead
    // runs.
    QLineEdit* txtFilter();
    bool isFilterShown() const { return filterShown_; }

    // --- Opening items (FileViewControllerOpen.cpp) ----------------------------

    // Return, Enter and double-clicks: ".." goes up, folders and links to
    // folders are entered, packages and files go to their applications, and
    // the preview-open types show in the preview window first (OpenItems.h).
    void openCurrentFileOnlyOne();
    // The Open command: the cursor item to its default application, unless
    // it is a plain folder, which is entered.
    void openCurrentFileInSystem();
    // Enters the cursor item as a folder when it is a package.
    void showPackageContents();
    // The selected items that exist, all at once to the named application.
    void openCurrentFileWithApp(const QString& applicationName);
    // The desktop file id of the application of that name (LaunchApp.h).
    static std::optional<QString> bundleIdentifierForApplicationName(const QString& applicationName);
    // The row's frame in the view that shows it; zero without that view.
    QRect rectOfRow(qint64 row);
    // The zoom of an opened row (OpenAnimation.h); nothing for -1.
    void doubleClickAnimationEffect(qint64 row);
    void doubleClickAnimationEffectInternal(const QImage& picture, const QRect& rect);
    // The thumbnail view's double-click on an item; nothing for -1.
    void imageBrowserCellWasDoubleClickedAtIndex(qint64 index);

    // --- Background icons, folder sizes and caches (FileViewControllerIcons.cpp)

    // The scroll timer's action, 0.25 s after the last onScroll: the icon and
    // folder-size workers for the visible rows in list mode, the thumbnail
    // loader in thumbnail mode.
    void onScrollTimer();
    // The next scroll stop also lays the thumbnail grid out again; then the
    // grid takes the thumbnail size.
    void forceToRefreshThumbnailView();
    // The visible list rows as [first, end); [0, 0) when none.
    std::pair<qint64, qint64> rowsInVisibleRect();
    // Empties the icon and folder preview caches (package sizes stay).
    static void resetThumbnailCache();

    // --- Thumbnail mode (FileViewControllerThumbnails.cpp) ----------------------

    bool isImageViewMode() const { return isThumbnialView_; }
    // Thumbnail mode on or off; nothing when the view is in that mode. The
    // mode is recorded for the folder (folderViewModes).
    virtual void setImageBrowserMode(bool thumbnail);
    // In thumbnail mode, the slider and the grid take the stored zoom.
    virtual void updateThumbnailSize();
    // The mode switch even when the view is already in that mode.
    void setImageBrowserModeRefresh(bool thumbnail);
    // The grid, made on first use like the list.
    ImageBrowserView* imageView();
    // The list and the grid in one place, only the active one shown; the
    // cursor text and the zoom slider of thumbnail mode (hidden in list mode).
    QWidget* viewStack();
    QWidget* thumbnailBar();
    QLabel* txtSelItemInfo();
    QSlider* sizeOfThumbnail();
    // The slider's action: the grid's zoom and the stored zoom follow it.
    void cmdSizeOfThumbnail();
    // The grid takes the theme (colours, fonts) again.
    void setupImageBrowserView();
    // The active view takes the keyboard focus.
    void setFocus();
    void cmdGoDir();
    void scrollToVisibleSelctedItem();
    // The cursor changed in the grid, in the list.
    void imageBrowserSelectionDidChange();
    void tableViewSelectionDidChange();
    // The grid's data source: the rows, in list order.
    qint64 numberOfItemsInImageBrowser() const { return qint64(listFiles_.size()); }
    std::shared_ptr<FileData> imageBrowserItemAtIndex(qint64 index) const;
    void imageBrowserRemoveItemsAtIndexes(const std::vector<qint64>& indexes);
    bool imageBrowserMoveItemsAtIndexes(const std::vector<qint64>& indexes, qint64 destination);
    // The one-shot 0.1 s timers after which the preview window follows the
    // cursor: one for every grid, one for every list.
    static QTimer& quickLookFollowTimer(bool thumbnails);

    // A folder's preview picture: the folder icon at 360 x 360 with up to four
    // thumbnails of its first pictures, films, sounds, documents and
    // applications; a file's icon; nothing for an unreadable folder or once
    // the calling thread is cancelled. Any thread.
    static QImage folderPreviewImageForPath(const QString& path);
    // The path lies directly in the volumes folder (a volume's root).
    static bool isVolumeMountPath(const QString& path);
    // The cursor text of thumbnail mode for an item.
    static QString selectedItemInfoText(FileData& item);

    // --- Mouse, band, drag and drop (FileViewControllerMouse.cpp) ----------------

    bool mouseDown(const ViewMouseEvent& event) override;
    bool mouseUp(const ViewMouseEvent& event) override;
    void selectItemsInRect(const QRectF& rect) override;
    // The picture dragged with the selection: up to five names with their
    // icons, and "More Items... (Total %d items)" for more.
    QImage getDragImage();
    // The context menu at the cursor row.
    void popupMenu();
    void startDragOfSelection(QWidget* source, const QPointF& pressPosition) override;
    QString dropFolder() override { return currentPath(); }
    void performDragOperation(const QMimeData* data, bool fromThisProcess, bool link) override;
    void menuForEvent(QWidget* view, const QPointF& position, const QPoint& globalPosition) override;
    QColor bandColor() override;
    // The item under a point of the active view; -1 for none.
    qint64 itemAtPoint(const QPointF& position);

Q_SIGNALS:
    // The list lost the keyboard focus (the application remembers the view
    // as the last active one).
    void resignedFirstResponder();
    // The standard Select All reached the list.
    void selectAllRequested();

public:
    // The list's calls (FileListHandler). The keys reach the view first: a
    // handler answers YES for a key it leaves to the list.
    bool keyDownHandler(QKeyEvent* event) override;
    bool keyUpHandler(QKeyEvent* event) override;
    void textInputHandler(const QString& text) override;
    void doubleClickInTable() override;
    void listResignedFirstResponder() override;
    void listSelectAll() override;

    // Folder -> YES for thumbnail mode: the display mode remembered for every
    // folder shown in this run (written by the mode switch). Exact keys.
    static QHash<QString, bool>& folderViewModes();
    // The picture of every ".." row.
    static QImage upFolderIcon();

protected:
    FileViewController();

    // --- Hooks -------------------------------------------------------------
    // Calls into the pane, the list view, the preview window and the
    // background workers. Each answers as if that part did nothing.

    // The pane: mark this view's tab busy or idle (processingTab:processing:
    // with this view), and repaint its busy indicator now; the load's wait
    // loop calls the repaint, because no events are handled while it waits.
    virtual void processingTab(bool processing);
    virtual void repaintProcessingTab();
    virtual void updateTabBar();
    virtual void updateVolumeBar();
    // The application: close the own preview window.
    virtual void closeQuickLook();
    // The pane's volume pop-up: the tag and title of its selected volume;
    // nothing when no volume is selected.
    virtual std::optional<PaneVolume> selectedPaneVolume();
    // The thumbnail view: rebuild its tool tip areas after a reload.
    virtual void updateTooltips();
    // Type-ahead: end it (the reset timer's action): the typed text and the
    // filter field are emptied, the field hides and the timer stops.
    virtual void filterResetTimerProc();
    // Thumbnail mode: swap list and thumbnails; the thumbnail grid's number
    // of rows (0 without a grid); an item's frame in the thumbnail view and
    // that view itself (none without it); a picture of a file at a size.
    virtual void cmdToggleImageViewMode();
    virtual qint64 numberOfThumbnailRows();
    virtual QRect thumbnailItemFrame(qint64 index);
    virtual QWidget* thumbnailView();
    virtual QImage imageWithPath(const QString& path, const QSize& size);
    // Background sizes: measure the folder of that row now.
    virtual void calcSizeOfDir(qint64 row);
    // The desktop: open one file or package with its default application;
    // open files with the application of a desktop file id, or each with its
    // default application without one.
    virtual void workspaceOpenFile(const QString& path);
    virtual void workspaceOpenFiles(const QStringList& paths, const std::optional<QString>& applicationId);
    // The folder tree: re-read a folder.
    virtual void refreshTree(const QString& path);
    // Background icons and sizes: schedule the work for the visible rows.
    // The list calls it whenever it scrolls to a new position.
    void onScroll() override;
    // Icons: the workspace's 22 x 22 icon for a path; the icon cache under
    // "%@;%.f" of full path and Date seconds; the folder preview cache under
    // the item's imageUID (full path "-%.f" of its own lstat seconds); the
    // package size cache under "%@;%.f" like the icons.
    virtual QImage iconForFile(const QString& fullPath);
    // The same for a folder entry whose status the loader has (isFolder:
    // a folder once links are followed), without asking the file system.
    virtual QImage iconForEntry(const QString& fullPath, const QString& name, bool isFolder);
    virtual std::optional<QImage> cachedFileIcon(const QString& fullPath, qint64 dateSeconds);
    virtual std::optional<QImage> cachedFolderPreview(const QString& fullPath, qint64 lstatSeconds);
    virtual std::optional<quint64> cachedPackageSize(const QString& fullPath, qint64 dateSeconds);
    // Thumbnail mode: the loader of the visible items' pictures (the scroll
    // timer's work there).
    virtual void loadThumbnails();
    // Whether this view is the shown view of the left or the right pane: only
    // those run background icon and size work.
    virtual bool isShownInPane();
    // Start the icon worker and the folder-size worker for the visible rows,
    // each replacing the view's previous one.
    virtual void loadIcons();
    virtual void calcSubDirs();

    // The drag of the selection: the file list and its picture, from the
    // source view, the picture's hot spot at the pointer. Runs the desktop's
    // drag (Copy or Link).
    virtual void dragItems(QWidget* source, QMimeData* data, const QImage& picture, const QPoint& hotSpot);

    // For the parts that reorder the rows in place (sorting) and the mode
    // switch.
    Rows& listFilesForUpdate() { return listFiles_; }
    void setThumbnialView(bool on) { isThumbnialView_ = on; }

private:
    struct LoadJob;
    struct RowBuild;
    static void loadFilesThread(LoadJob& job);
    // Runs the loader for path; the folder actually read (a symbolic link's
    // target) in path. NO when the load was cancelled.
    // The names of the folder, read on the loader thread; null when the load
    // was cancelled. path becomes the folder actually read.
    std::shared_ptr<LoadJob> readFolder(QString& path);
    void buildRows(RowBuild& build, const LoadJob& job);
    void followShownFolder(const QString& shownPath);
    void recordVisit(bool isReload);
    bool chooseDisplayMode(bool isReload, qint64 mediaCount, bool& decidedByPictures);
    void stopWorkers();
    // Background icons and sizes (FileViewControllerIcons.cpp).
    static void iconThread(const std::shared_ptr<FileViewController>& view);
    // Thumbnail mode (FileViewControllerThumbnails.cpp).
    struct ThumbnailState;
    ThumbnailState& thumbs();
    // The grid while it shows the folder; null in list mode or without one.
    ImageBrowserView* activeGrid() const;
    static void threadThumbnail(const std::shared_ptr<FileViewController>& view);
    void stopThumbnailLoader();
    void postGridReload();
    static void calcDirThread(const std::shared_ptr<FileViewController>& view);

    // Keys (FileViewControllerKeys.cpp).
    bool typeAheadKeyDown(const KeyPress& key, qint64 cursor);
    bool keyCommand(const KeyPress& key, qint64 cursor);
    void cursorTo(qint64 row);
    void showTypedString();
    void goToVolumeRoot();

    // Sorting (FileViewControllerSort.cpp).
    enum class SortDirectionChange { Keep, Flip, Set };
    void applySort(const QString& column, SortDirectionChange change, bool ascending);
    // The cursor, marks and status line (FileViewControllerMarks.cpp).
    void selectRows(const std::vector<qint64>& rows, bool extending);
    const filelist::MarkTally& markTally();
    void markTallyChanged();
    void refreshStatusLine();
    void selectionChanged() { selectionSummaryValid_ = false; }

    mutable QMutex fieldLock_; // the string fields, read by workers
    std::array<bool, 6> arColSortType_{false, true, false, false, false, false};
    QString colSortBy_;
    QString currentPath_;
    QString lastPath_;
    Rows listFiles_;
    QString typedString_;
    QStringList dirHistory_;
    qint64 curHistory_ = 0;
    bool isNavigating_ = false;
    QPointer<QThread> threadLoad_;
    QStringList files_;
    QPointer<QThread> threadIcon_;
    QPointer<QThread> threadPkgSize_;
    QTimer* scrollTimer_ = nullptr;            // made on first use
    std::atomic<qint64> attemptRefreshThumbnailView_{0};
    qint64 _flagMovingMark = 0;
    QStringList saveMarks_;
    QString saveMarksFolder_; // the folder the saved marks belong to
    QTimer* refreshTimer_ = nullptr;
    RefreshDebounce refreshDebounce_;
    bool isThumbnialView_ = false;

    QString monitoredPath_; // null while on no watch

    std::shared_ptr<ThumbnailState> thumbs_; // made on first use
    QPointF _ptMouseDown{-1, -1}; // the last left press, window coordinates

    // The list's side, made on first use.
    FileListModel* listModel_ = nullptr;
    QItemSelectionModel* listSelection_ = nullptr;
    QPointer<FileListView> fileView_;
    QPointer<QComboBox> popupSortBy_;
    QPointer<QWidget> infoBar_;
    QPointer<QLabel> txtInfo_;
    QPointer<LevelIndicator> lvlVolume_;
    // The status line's running totals, valid until the rows change in a way
    // they were not told of.
    filelist::MarkTally markTally_;
    bool markTallyValid_ = false;
    bool infoRecountQueued_ = false;
    SelectionSummary selectionSummary_;
    bool selectionSummaryValid_ = false;
    QString infoText_;
    int volumeLevel_ = 0;

    // Type-ahead.
    QTimer* filterResetTimer_ = nullptr;
    QPointer<QLineEdit> txtFilter_;
    bool filterShown_ = false;
};
