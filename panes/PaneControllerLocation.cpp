// The location bar: the volume table and pop-up, the quick menu of volumes
// and bookmarks, the special folders, the path field with its history, the
// Eject menus and the eject threads.
#include "panes/PaneController.h"

#include "model/MenuHotkeys.h"
#include "model/Settings.h"
#include "panes/FileListView.h"
#include "panes/FileViewControllerPaths.h"
#include "panes/LocationBarVolumes.h"
#include "panes/PaneHost.h"
#include "panes/TabData.h"
#include "platform/MountTable.h"
#include "platform/VolumeEject.h"
#include "util/MessageBox.h"
#include "util/PathHelpers.h"
#include "util/SystemHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QToolButton>

using fileview::deletingLastPathComponent;
using fileview::joinedPath;
using fileview::lastPathComponent;
using fileview::standardizedPath;

namespace {

// Fills the location bar and turns choices made there into folder changes or ejects.
// refreshVolumes reads the mounted volumes into a shared table of tags and paths; the pop-up and
// menu entries carry only the tag, and the commands look its path up again in that table when they
// run. Bookmarks work the same way with their index in the settings as the tag. Most choices end
// in chDir on the selected tab's view, or in addNewTab when a new tab is asked for. Ejects run on
// threads of their own, which report only failures.
constexpr int kPathHistoryLimit = 11;
constexpr int kBookmarkHotkeys = 10;
constexpr int kMenuInset = 4;
constexpr qint64 kEjectAllTag = -1;

// Shared by both panes. cmdQuickBookmark sets it each time the quick menu opens; selectVolume and
// cmdQuickBookmarkMenu read it and clear it in the same step, so it counts for one choice.
bool g_quickMenuOpensNewTab = false;

// Menu texts are drawn with mnemonics; a name with "&" must show as written.
QString menuText(const QString& text)
{
    // Doubling the sign makes the menu draw it literally: "R&D" becomes "R&&D" and shows as "R&D"
    // without an underlined letter.
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

QAction* addMenuItem(QMenu* menu, const QIcon& icon, const QString& title, const QString& action, qint64 tag)
{
    QAction* item = menu->addAction(icon, menuText(title));
    // The action name is kept as the object name because validateQuickMenu recognises the window's
    // bookmark commands by it. Connecting the item to its handler is left to the caller.
    item->setObjectName(action);
    setMenuItemTag(item, tag);
    return item;
}

// A folder the desktop shows and opens as one file.
bool isPackagePath(const QString& path)
{
    static const QStringList kPackageExtensions = {
        QStringLiteral("app"),   QStringLiteral("bundle"), QStringLiteral("framework"), QStringLiteral("plugin"),
        QStringLiteral("kext"),  QStringLiteral("pkg"),    QStringLiteral("mpkg"),      QStringLiteral("rtfd"),
        QStringLiteral("pages"), QStringLiteral("key"),    QStringLiteral("numbers"),   QStringLiteral("photoslibrary"),
    };
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Rejects names with no dot (-1), names whose only dot comes first, such as ".app", and names
    // ending in a dot. "Tool.APP" passes with the dot at 4, and "APP" then matches regardless of
    // case.
    if (dot <= 0 || dot == name.size() - 1)
        return false;
    // Looks at the name alone; updateCombo checks separately that the path is a folder.
    return kPackageExtensions.contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

// The body of an eject thread. The window is the main window, which lives for
// the whole run; the box itself runs on the main thread while this one waits.
void EjectDiskThread(const std::optional<QString>& volumePath, QPointer<QWidget> window)
{
    // A missing path skips the eject and goes straight to the failure message, and a successful
    // eject ends the thread without any message.
    if (volumePath && platform::unmountAndEjectVolume(*volumePath))
        return;
    runMessageBoxInWindow(window.data(), MsgBoxIconWarning, QCoreApplication::translate("PaneController", "ERROR"),
                          QCoreApplication::translate("PaneController", "Failed to unmount drive."), MsgBoxTypeOK, 1);
}

} // namespace

bool PaneController::quickMenuOpensNewTab()
{
    return g_quickMenuOpensNewTab;
}

std::optional<QString> PaneController::selectedFolderResolved() const
{
    const FileViewController* view = fileViewController();
    if (!view)
        return std::nullopt;
    // Gives the folder behind a link rather than the link itself, so the volume and the history
    // entry are those of the real folder.
    return directoryPathResolvingLink(view->currentPath());
}

void PaneController::refresh()
{
    if (FileViewController* view = fileViewController())
        view->refresh();
}

void PaneController::reloadConfigAll()
{
    // Goes through background tabs as well as the selected one, so a tab already has the new look
    // when it is selected later.
    for (const auto& tab : tabs_) {
        FileViewController* view = tab->viewController();
        view->fileView()->applyTheme();
        view->setupImageBrowserView();
        view->reloadData();
    }
}

// --- Volumes and the quick menu ----------------------------------------------------------

void PaneController::refreshVolumes()
{
    const VolumeTable table = mountedVolumeTable();
    // Stored before the entries are built, because the commands behind them find their paths in
    // this shared table and not in the local copy.
    setVolumePathsByTag(table);
    popupVolumes_->clear();
    // Clearing the menu also deletes the actions it owns, and their connections go with them, so
    // repeated refreshes do not pile up handlers.
    quickMenu_->clear();

    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const qint64 tag = it.key();
        const QIcon icon = iconForPath(it.value());
        const QString title = volumeDisplayName(it.value());
        popupVolumes_->addItem(icon, title, tag);
        QAction* item = addMenuItem(quickMenu_, icon, title, QStringLiteral("selectVolume:"), tag);
        // Captures the tag, not the path. If the volume has left the table by the time the item is
        // chosen, selectVolume finds no such tag and opens nothing.
        connect(item, &QAction::triggered, this, [this, tag] { selectVolume(tag); });
    }
    if (fileViewController()) {
        const std::optional<QString> folder = selectedFolderResolved();
        // findData gives -1 for a tag that is not in the pop-up, and setting index -1 leaves it
        // with no selection.
        popupVolumes_->setCurrentIndex(popupVolumes_->findData(volumeTagForPath(folder.value_or(QString()))));
    }
    if (!quickMenu_->isEmpty())
        quickMenu_->addSeparator();

    const QList<Bookmark>& bookmarks = appSettings->bookmarks();
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        // The tag is the bookmark's position in the settings, so this menu has to be rebuilt when
        // the bookmarks change; otherwise an item could open a different bookmark from the one it
        // names.
        const qint64 tag = i;
        QAction* item = addMenuItem(quickMenu_, iconForPath(bookmarks[i].Path()), bookmarks[i].Name(),
                                    QStringLiteral("cmdQuickBookmarkMenu:"), tag);
        if (i < kBookmarkHotkeys) {
            // The first nine bookmarks (i from 0 to 8) get Ctrl+1 to Ctrl+9, the tenth (i = 9)
            // gets Ctrl+0, and later ones get no shortcut.
            const Qt::Key key = i == kBookmarkHotkeys - 1 ? Qt::Key_0 : Qt::Key(Qt::Key_1 + i);
            item->setShortcut(QKeySequence(Qt::CTRL | key));
        }
        connect(item, &QAction::triggered, this, [this, tag] { cmdQuickBookmarkMenu(tag); });
    }

    quickMenu_->addSeparator();
    QAction* add = addMenuItem(quickMenu_, QIcon(), tr("Add to Bookmark"), QStringLiteral("cmdAddBookmark:"), 0);
    connect(add, &QAction::triggered, this, [add] { paneHost()->cmdAddBookmark(add); });
    QAction* edit = addMenuItem(quickMenu_, QIcon(), tr("Edit Bookmark..."), QStringLiteral("cmdEditBookmark:"), 0);
    connect(edit, &QAction::triggered, this, [edit] { paneHost()->cmdEditBookmark(edit); });
    if (!isSandboxed()) {
        QAction* sync = addMenuItem(quickMenu_, QIcon(), tr("Syncronize Bookmark With Finder..."),
                                    QStringLiteral("cmdSyncBookmark:"), 0);
        connect(sync, &QAction::triggered, this, [sync] { paneHost()->cmdSyncBookmark(sync); });
    }
    // Comes last because it looks through the finished menu; items added after it would keep their
    // default enabled state.
    validateQuickMenu();
}

// The window's bookmark commands are enabled only when the window carries
// them out; a menu item that does nothing would look broken.
void PaneController::validateQuickMenu()
{
    for (QAction* item : quickMenu_->actions()) {
        const QString action = item->objectName();
        if (action == QLatin1String("cmdAddBookmark:") || action == QLatin1String("cmdEditBookmark:")
            || action == QLatin1String("cmdSyncBookmark:"))
            item->setEnabled(paneHost()->isCommandAvailable(action));
    }
}

QList<qint64> PaneController::removableVolumeTags() const
{
    QList<qint64> tags;
    const VolumeTable table = volumePathsByTag();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (platform::isRemovableVolume(it.value()))
            tags.append(it.key());
    return tags;
}

void PaneController::updateVolumeBar()
{
    // Without a resolvable folder an empty path is used for the volume look-up, and
    // updatePathHistory leaves the history as it is.
    const std::optional<QString> folder = selectedFolderResolved();
    popupVolumes_->setCurrentIndex(popupVolumes_->findData(volumeTagForPath(folder.value_or(QString()))));

    // Works from the table of the last refreshVolumes and does not read the mounts again, so a
    // newly mounted volume appears here only after a refresh.
    const VolumeTable table = volumePathsByTag();
    const QList<qint64> removable = removableVolumeTags();
    // The host's menu is rebuilt with items connected to this pane, so the pane that updated it
    // last is the one whose selected tab leaves the volume on an eject.
    if (QMenu* eject = paneHost()->ejectMenu()) {
        eject->clear();
        for (const qint64 tag : removable) {
            const QString path = table.value(tag);
            QAction* item = addMenuItem(eject, iconForPath(path), lastPathComponent(path),
                                        QStringLiteral("cmdEjectVolume:"), tag);
            connect(item, &QAction::triggered, this, [this, tag] { cmdEjectVolume(tag); });
        }
        // With a single removable volume, its own item already does what "Eject All" would.
        if (removable.size() >= 2) {
            eject->addSeparator();
            QAction* all = addMenuItem(eject, QIcon(), tr("Eject All"), QStringLiteral("cmdEjectVolume:"), kEjectAllTag);
            connect(all, &QAction::triggered, this, [this] { cmdEjectVolume(kEjectAllTag); });
        }
    }
    unmountButton_->setEnabled(!removable.isEmpty());
    updatePathHistory(folder);
}

// The history holds at most eleven folders, the newest on top. A folder that
// is listed is only selected: an entry goes only to make room for a new one.
void PaneController::updatePathHistory(const std::optional<QString>& folder)
{
    if (!folder)
        return;
    // The first check compares the selected entry, not the text in the field, which the user may
    // have edited.
    const int selected = comboPath_->currentIndex();
    if (selected >= 0 && comboPath_->itemText(selected) == *folder)
        return;
    // The match respects case, so "/data/Music" and "/data/music" are two entries.
    const int listed = comboPath_->findText(*folder, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed >= 0) {
        comboPath_->setCurrentIndex(listed);
        return;
    }
    // With eleven entries the last one, at index 10, makes way before the new one goes in at 0, so
    // the count stays at eleven.
    if (comboPath_->count() >= kPathHistoryLimit)
        comboPath_->removeItem(comboPath_->count() - 1);
    comboPath_->insertItem(0, *folder);
    comboPath_->setCurrentIndex(0);
}

void PaneController::selectVolume(qint64 tag)
{
    const bool newTab = g_quickMenuOpensNewTab;
    // Cleared before the tag is checked, so a choice that finds no volume uses up the request too
    // and a later choice is not affected by it.
    g_quickMenuOpensNewTab = false;
    const VolumeTable table = volumePathsByTag();
    if (!table.contains(tag))
        return;
    const QString path = table.value(tag);
    if (newTab)
        addNewTab(nullptr, path, false);
    else if (FileViewController* view = fileViewController())
        view->chDir(path);
    focusFileView();
}

void PaneController::cmdGotoSpecialFolder(qint64 tag)
{
    QString folder;
    switch (tag) {
    case 1:
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        break;
    case 2:
        folder = QStringLiteral("/usr/share/applications");
        break;
    case 3:
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    case 4:
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        break;
    default:
        folder = homeDirectory();
        break;
    }
    if (FileViewController* view = fileViewController())
        view->chDir(folder);
}

void PaneController::popUpMenu(QMenu* menu, const QPoint& globalPosition)
{
    // popup() returns at once and the choice arrives later as a signal, so whatever that choice
    // depends on has to outlive this call.
    menu->popup(globalPosition);
}

void PaneController::cmdQuickBookmark(QObject* sender)
{
    QPoint position;
    if (!sender || qobject_cast<TabData*>(sender) || qobject_cast<FileViewController*>(sender)) {
        position = QCursor::pos();
    } else {
        // The menu's right edge 4 points inside the button's, 4 points below it.
        const QSize menuSize = quickMenu_->sizeHint();
        // For a button 30 wide and a menu 200 wide, x is 30 - 200 - 4 = -174, which puts the
        // menu's right edge at 26, inside the button's edge at 30.
        position = quickMenuButton_->mapToGlobal(
            QPoint(quickMenuButton_->width() - menuSize.width() - kMenuInset, quickMenuButton_->height() + kMenuInset));
    }
    // Written on every opening, so opening the menu from the button, a tab or a file view also
    // drops a request left from an earlier one.
    g_quickMenuOpensNewTab = sender == nullptr;
    popUpMenu(quickMenu_, position);
}

void PaneController::cmdQuickBookmarkMenu(qint64 tag)
{
    // Asks for the keys held at this moment instead of the state that came with the last event Qt
    // handled.
    cmdQuickBookmarkMenu(tag, QGuiApplication::queryKeyboardModifiers());
}

void PaneController::cmdQuickBookmarkMenu(qint64 tag, Qt::KeyboardModifiers modifiers)
{
    const bool newTab = g_quickMenuOpensNewTab;
    g_quickMenuOpensNewTab = false;
    const QList<Bookmark>& bookmarks = appSettings->bookmarks();
    // The bookmarks are read afresh, so a tag from a menu built when the list was longer ends here
    // instead of reading past the end.
    if (tag < 0 || tag >= bookmarks.size())
        return;
    const QString path = bookmarks[qsizetype(tag)].Path();
    // Tested before Alt, so with both keys held the bookmark opens in this pane and not in the
    // other one.
    if (newTab || (modifiers & Qt::ShiftModifier)) {
        addNewTab(nullptr, path, true);
    } else if (modifiers & Qt::AltModifier) {
        if (PaneController* other = otherPane())
            other->addNewTab(nullptr, path, false);
    } else if (FileViewController* view = fileViewController()) {
        view->chDir(path);
    }
}

// --- The path field ------------------------------------------------------------------

void PaneController::updateCombo(QObject*)
{
    TabData* tab = selectedTabViewItem();
    if (!tab)
        return;
    TabFileView* view = tab->viewController();
    QString typed = comboPath_->currentText();
    // Only the sign itself is replaced: "~/Music" becomes the home folder followed by "/Music",
    // and "~" alone becomes the home folder.
    if (typed.startsWith(QLatin1Char('~')))
        typed = homeDirectory() + typed.mid(1);
    // Typed names are inside the tab's folder, as the view itself reads them.
    if (!typed.startsWith(QLatin1Char('/')))
        typed = joinedPath(view->currentPath(), typed);
    typed = standardizedPath(typed);

    const QString container = deletingLastPathComponent(typed);
    // A plain folder is entered. Anything else whose parent is a folder is shown there:
    // "/data/notes.txt" opens "/data" and selects "notes.txt", and a folder "/data/Tool.app" is
    // selected in "/data" rather than entered. If the parent is no folder either, the tab stays
    // where it is.
    if (isDirectoryPath(typed) && !isPackagePath(typed)) {
        view->chDir(typed);
    } else if (!container.isEmpty() && isDirectoryPath(container)) {
        view->chDir(container);
        // Has to follow chDir, since the item is looked for in the folder the view shows by then.
        view->selectItem(lastPathComponent(typed));
        focusFileView();
    }
    // The field shows the folder the tab ended up in, also after a path that
    // named nothing.
    comboPath_->setEditText(view->currentPath());
}

void PaneController::comboBoxSelectionDidChange()
{
    FileViewController* view = fileViewController();
    const int picked = comboPath_->currentIndex();
    if (!view || picked < 0)
        return;
    const QString entry = comboPath_->itemText(picked);
    const std::optional<QString> current = directoryPathResolvingLink(view->currentPath());
    const std::optional<QString> chosen = directoryPathResolvingLink(entry);
    // Comparing resolved paths keeps an entry that leads to the folder already shown, for example
    // through a link, from loading it again. An entry that no longer resolves to a folder is
    // ignored.
    if (current && chosen && *current != *chosen) {
        view->chDir(entry);
        focusFileView();
    }
}

// --- Ejecting ------------------------------------------------------------------------

void PaneController::cmdUnmountVolume(QWidget* sender)
{
    // The sender only decides where the menu appears; without one it opens under the eject button.
    if (!sender)
        sender = unmountButton_;
    unmountMenu_->clear();
    const VolumeTable table = volumePathsByTag();
    const QList<qint64> removable = removableVolumeTags();
    for (const qint64 tag : removable) {
        const QString path = table.value(tag);
        QAction* item = addMenuItem(unmountMenu_, iconForPath(path), tr("Eject %1").arg(lastPathComponent(path)),
                                    QStringLiteral("cmdEjectVolume:"), tag);
        connect(item, &QAction::triggered, this, [this, tag] { cmdEjectVolume(tag); });
    }
    if (removable.size() >= 2) {
        unmountMenu_->addSeparator();
        QAction* all = addMenuItem(unmountMenu_, QIcon(), tr("Eject All"), QStringLiteral("cmdEjectVolume:"), kEjectAllTag);
        connect(all, &QAction::triggered, this, [this] { cmdEjectVolume(kEjectAllTag); });
    }
    popUpMenu(unmountMenu_, sender->mapToGlobal(QPoint(0, sender->height() + kMenuInset)));
}

void PaneController::cmdEjectVolume(qint64 tag)
{
    FileViewController* view = fileViewController();
    if (!view)
        return;
    const VolumeTable table = volumePathsByTag();
    QList<qint64> tags;
    if (tag == kEjectAllTag)
        tags = removableVolumeTags();
    else
        tags.append(tag);
    for (const qint64 each : std::as_const(tags)) {
        // A tag missing from the table is passed on as no path, so the user gets the failure
        // message instead of silence.
        EjectDiskAsync(table.contains(each) ? std::optional<QString>(table.value(each)) : std::nullopt);
        // The tab leaves the volume at once, without waiting for the eject.
        view->chDir(platform::volumesFolder());
    }
}

void PaneController::EjectDiskAsync(const std::optional<QString>& volumePath)
{
    // window() is asked here, on the calling thread, and the new thread receives only the guarded
    // pointer for its message box.
    QPointer<QWidget> mainWindow = window();
    // The path is captured by value, because the referenced argument may be gone before the thread
    // gets to run.
    QThread* thread = QThread::create([volumePath, mainWindow] { EjectDiskThread(volumePath, mainWindow); });
    // The thread object has no parent and deletes itself once it has finished, so destroying the
    // pane does not destroy a thread that is still ejecting.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
