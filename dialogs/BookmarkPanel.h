#pragma once
// The bookmark editor: a table of the user's bookmarks (columns "Icon",
// "Name", "Path") in which the user adds, renames, removes and reorders them,
// and opens one in the active file view.
//
// The table edits the settings' own list in place, so the bookmarks saved
// with the settings and shown in the menus are always the ones on screen.
// After every change the host rebuilds the menus and the panes' volume lists
// (refreshVolumes). Closing the window abandons a name edit in progress.
//
// Main thread only.
#include "model/Bookmark.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

class FileViewController;
class QMimeData;
class QPushButton;
class QTableView;

// What the editor needs of the application.
struct BookmarkPanelHost {
    // Rebuilds the bookmark menu and the panes' volume lists.
    std::function<void()> refreshVolumes;
    // The active file view, or null.
    std::function<FileViewController*()> fileViewController;
};

class BookmarkPanel : public QDialog {
    Q_OBJECT
public:
    BookmarkPanel(QList<Bookmark>& bookmarks, BookmarkPanelHost host, QWidget* mainWindow = nullptr);
    ~BookmarkPanel() override;

    // Centres the window on the main window and shows it.
    void showWindow();
    // The table reads the list again (after changes made elsewhere).
    void reloadData();

    QTableView* tableView() const { return tableView_; }
    // The settings' list itself.
    QList<Bookmark>& listBookmarks;

    QPushButton* buttonAdd = nullptr;
    QPushButton* buttonRemove = nullptr;
    QPushButton* buttonEdit = nullptr;
    QPushButton* buttonGo = nullptr;

    // The selected row, when it is a bookmark's; none otherwise.
    std::optional<int> selectedBookmark() const;
    // YES for an action that needs a selection only while a bookmark is
    // selected; YES for "cmdAdd:" always.
    bool validateUserInterfaceItem(const QString& action) const;

    // Reordering by drag: the payload of the dragged rows; whether a drop at
    // this gap (row r: before the row r, r = count: after the last) of this
    // payload may happen; and the drop itself, which moves the first
    // dragged bookmark to the gap. A payload that is not this table's index
    // set, or whose first index is outside the list, is refused and changes
    // nothing.
    QMimeData* writeRows(const QList<int>& rows) const;
    bool validateDrop(const QMimeData* data, int row) const;
    bool acceptDrop(const QMimeData* data, int row);

public Q_SLOTS:
    void cmdAdd();
    void cmdRemove();
    void cmdEdit();
    void cmdGo();
    // Abandons a name edit in progress.
    void windowWillClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    class Model;
    class NameDelegate;
    class Table;
    friend class Model;

    void doubleClickInTable(const QModelIndex& index);
    void takeTheme();
    void updateButtons();
    void changed();

    BookmarkPanelHost host_;
    QWidget* mainWindow_ = nullptr;
    Model* model_ = nullptr;
    NameDelegate* nameDelegate_ = nullptr;
    QTableView* tableView_ = nullptr;
};
