#pragma once
// What the application shell needs of a pane and of a file view beyond the
// public interface of FileViewController. The shell works through these two
// small interfaces only, so its routing and validation run against simple
// stand-ins in tests; the real panes are connected through panesFactory().
#include "model/FileData.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class FileViewController;
class QObject;
class QWidget;

// One of the two panes of the main window.
class PaneAccess {
public:
    virtual ~PaneAccess() = default;

    // The pane's whole view: tab bar, location bar and the tabs' views.
    virtual QWidget* view() const = 0;
    // The selected tab's file view; null when the pane has no selected tab.
    virtual FileViewController* fileViewController() const = 0;
    // The widget that shows the selected tab's folder (the list, or the
    // thumbnail view in thumbnail mode).
    virtual QWidget* fileView() const = 0;

    // The tab list into and out of the settings.
    virtual void saveSetting() = 0;

    // The pane's flag that enables the Unmount command.
    virtual bool isUnmountable() const = 0;
    // The reopen command would find a closed tab.
    virtual bool canReopenClosedTab() const = 0;

    // The commands the shell forwards unchanged: cmdQuickBookmark:,
    // cmdQuickBookmarkMenu:, cmdGotoSpecialFolder:, cmdUnmountVolume: and
    // cmdReopenClosedTab:.
    virtual void perform(const QString& action, QObject* sender) = 0;
    // Opens the volume pop-up's menu as a click on it would.
    virtual void clickVolumesPopup() = 0;
    // Reloads every tab whose folder is the path.
    virtual void updateTabViewPath(const QString& path) = 0;
    // Takes the theme and options the preferences changed.
    virtual void reloadConfigAll() = 0;
    // Selects the tab after (or before) the selected one, wrapping around.
    virtual void selectNextTab(bool backwards) = 0;

    // What the navigation commands and the disk monitor ask; a pane that
    // lacks them (a test's stand-in) does nothing.
    // Rebuilds the volume table, the volume pop-up and the quick menu.
    virtual void refreshVolumes() {}
    // The volume pop-up, the Eject menu and the path history follow the
    // selected tab's folder.
    virtual void updateVolumeBar() {}
    // Reloads the selected tab's folder in place.
    virtual void refresh() {}
    // A new tab on the selected tab's folder, or on the path; after the
    // selected tab when afterSel, else at the end.
    virtual void addNewTab(QObject* sender, bool afterSel)
    {
        (void)sender;
        (void)afterSel;
    }
    virtual void addNewTab(QObject* sender, const QString& path, bool afterSel)
    {
        (void)sender;
        (void)path;
        (void)afterSel;
    }
    // Closes the selected tab; NO with a single tab.
    virtual bool closeCurrentTab() { return false; }
    // The selected tabs of this pane and the other change places, each at
    // the other's index and selected there. Neither is closed: each keeps
    // its file view, folder and folder watch.
    virtual void exchangeSelectedTab(PaneAccess& other) { (void)other; }
};

// The file views' side.
class FileViewAccess {
public:
    virtual ~FileViewAccess() = default;

    // The file view whose list or thumbnail view the widget is; null for
    // any other widget.
    virtual FileViewController* fileViewOfWidget(const QWidget* widget) const = 0;
    // The view's list or thumbnail view, whichever shows its folder.
    virtual QWidget* currentView(FileViewController* view) const = 0;
    // The marked items, or the cursor item when none is marked (never "..").
    virtual std::vector<std::shared_ptr<FileData>> selectedItems(FileViewController* view) const = 0;
    // What the validation rules read of that selection: its size, its first
    // item and whether one of its items is a folder. The real views keep it
    // between changes; by default it is worked out from selectedItems.
    struct SelectionFacts {
        qsizetype count = 0;
        std::shared_ptr<FileData> first;
        bool anyFolder = false;
    };
    virtual SelectionFacts selectionFacts(FileViewController* view) const
    {
        const std::vector<std::shared_ptr<FileData>> items = selectedItems(view);
        SelectionFacts facts;
        facts.count = qsizetype(items.size());
        if (!items.empty())
            facts.first = items.front();
        for (const std::shared_ptr<FileData>& item : items)
            facts.anyFolder = facts.anyFolder || item->isDirectory();
        return facts;
    }
    // The cursor row, -1 when there is none.
    virtual qint64 selectedIndex(FileViewController* view) const = 0;
    virtual bool selectItem(FileViewController* view, const QString& fileName) = 0;
    virtual void sortByColumn(FileViewController* view, const QString& column, bool toggle) = 0;
    virtual void popupMenu(FileViewController* view) = 0;
    // Redraws the rows (relative dates change with the clock).
    virtual void reloadData(FileViewController* view) = 0;
    virtual void updateThumbnailSize(FileViewController* view) = 0;
};

enum class PaneSide { Left, Right };

// How the shell gets its panes and file-view access.
struct PanesFactory {
    // Makes one pane; the left one is made first.
    std::function<std::unique_ptr<PaneAccess>(PaneSide side)> createPane;
    // Both panes are in the window: each may start (restore its tabs).
    std::function<void()> panesCreated;
    std::function<std::unique_ptr<FileViewAccess>()> createFileViewAccess;
};
