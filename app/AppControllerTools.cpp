// The small tools that act on the active file view: the desktop's file
// manager, a terminal, the information window, copying the name or the
// path, selecting, the text editor and the help page; the file-job
// animation; and the package size the information window measured.
#include "app/AppController.h"

#include "app/MainWindow.h"
#include "dialogs/SelectPanel.h"
#include "model/GlobalSettings.h"
#include "model/Settings.h"
#include "panes/FileCaches.h"
#include "panes/FileViewController.h"
#include "panes/FileViewControllerPaths.h"
#include "platform/DesktopServices.h"
#include "platform/NativeName.h"
#include "platform/TerminalLauncher.h"
#include "util/MessageBox.h"
#include "util/PathHelpers.h"
#include "util/SystemHelpers.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

namespace {

const QString aniImageKey = QStringLiteral("_fileJobAniImage");

// Plain text only, no line end, the name's own bytes: a name that is not
// UTF-8 pastes as the name it is.
void putPlainText(const QString& text)
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), platform::toNative(text));
    QGuiApplication::clipboard()->setMimeData(data);
}

// Marks every row but "..", or turns every such row's mark over; then the
// list is redrawn and the status line recounted.
void markRows(FileViewController* view, bool invert)
{
    for (const std::shared_ptr<FileData>& row : view->listFiles())
        if (row->Type() != FileDataTypeUpDirectory)
            row->setMarked(invert ? !row->Marked() : true);
    view->setNeedsDisplay();
    view->updateInfo();
}

} // namespace

const QStringList& fileJobAniImageNames()
{
    static const QStringList names = {QStringLiteral("running_man"), QStringLiteral("megaman"),
                                      QStringLiteral("mario"),       QStringLiteral("mario_world"),
                                      QStringLiteral("sonic"),       QStringLiteral("lumox")};
    return names;
}

void AppController::cmdOpenInFinder(QObject*)
{
    FileViewController* view = fileViewController();
    if (!view || !fileViews_)
        return;
    QStringList paths;
    for (const std::shared_ptr<FileData>& item : fileViews_->selectedItems(view))
        paths << fileview::joinedPath(view->currentPath(), item->getFileName());
    if (paths.isEmpty())
        return;
    if (!platform::showItems(paths))
        runMessageBox(MsgBoxIconWarning, tr("ERROR"), tr("No file manager answered to show the item."), MsgBoxTypeOK,
                      1);
}

void AppController::cmdTerminal(QObject*)
{
    FileViewController* view = fileViewController();
    if (!view)
        return;
    // A new terminal ends the watch of the previous one.
    if (terminalWatcher_)
        terminalWatcher_->cancel();
    const QPointer<platform::TerminalWatcher> watcher = platform::TerminalWatcher::start(view->currentPath());
    if (!watcher)
        return;
    if (isSandboxed()) {
        watcher->cancel();
        return;
    }
    terminalWatcher_ = watcher;
    // The watch ends when the user comes back to the main window before the
    // terminal ends: only once the window had lost the activation (to the
    // terminal, or anything else) does its activation count. A menu of the
    // main window is still the main window.
    const auto isMenu = [](const QWindow* shown) {
        return shown && (shown->type() == Qt::Popup || shown->type() == Qt::ToolTip);
    };
    const QWindow* focusedNow = QGuiApplication::focusWindow();
    auto left = std::make_shared<bool>(!isMenu(focusedNow) && focusedNow != window->windowHandle());
    connect(qApp, &QGuiApplication::focusWindowChanged, watcher, [this, watcher, left, isMenu](QWindow* focused) {
        if (isMenu(focused))
            return;
        const bool ours = focused && focused == window->windowHandle();
        if (!ours)
            *left = true;
        else if (*left && watcher)
            watcher->cancel();
    });
    connect(watcher, &platform::TerminalWatcher::terminalClosed, this, [this] {
        window->raise();
        window->activateWindow();
    });
}

void AppController::cmdGetInfo(QObject*)
{
    FileViewController* view = fileViewController();
    if (!view || !fileViews_ || fileViews_->selectedIndex(view) == -1)
        return;
    const std::vector<std::shared_ptr<FileData>> selection = fileViews_->selectedItems(view);
    QStringList paths;
    for (const std::shared_ptr<FileData>& item : selection)
        paths << fileview::joinedPath(view->currentPath(), item->getFileName());
    if (!openGetInfoPanel(paths) || view->isThumbnialView())
        return;
    // The window may just have made a folder's preview: the list shows it.
    bool changed = false;
    for (const std::shared_ptr<FileData>& item : selection) {
        if (!item->isDirNotPackage() || item->isUpDirectory())
            continue;
        if (const std::optional<QImage> preview = filecaches::folderPreviewCache().find(item->imageUID())) {
            item->setImage(*preview);
            item->invalidateCache();
            item->setLoadedIcon(true);
            changed = true;
        }
    }
    if (changed)
        view->reloadData();
}

void AppController::cmdCopyFileName(QObject*)
{
    FileViewController* view = fileViewController();
    if (!view)
        return;
    if (const std::shared_ptr<FileData> item = view->selectedItem())
        putPlainText(item->getFileName());
}

void AppController::cmdCopyFullPath(QObject*)
{
    FileViewController* view = fileViewController();
    if (!view)
        return;
    if (const std::shared_ptr<FileData> item = view->selectedItem())
        putPlainText(fileview::joinedPath(view->currentPath(), item->getFileName()));
}

void AppController::cmdSelect(QObject*)
{
    if (!fileViewController())
        return;
    SelectPanel panel(window);
    panel.showWindow();
    if (panel.runModalForWindow() != 1)
        return;
    FileViewController* view = fileViewController();
    if (!view)
        return;
    // "*.*" hands back no masks: every item, as in the copy dialog.
    if (panel.filters)
        view->selectItems(panel.filters);
    else
        markRows(view, false);
}

void AppController::selectAll(QObject*)
{
    if (FileViewController* view = fileViewController())
        markRows(view, false);
}

void AppController::cmdInvertSelection(QObject*)
{
    if (FileViewController* view = fileViewController())
        markRows(view, true);
}

void AppController::cmdEdit(QObject*)
{
    if (FileViewController* view = fileViewController())
        view->openCurrentFileWithApp(appSettings->textEditorPath());
}

QString AppController::helpPageAddress() { return QStringLiteral(FH_HELP_ADDRESS); }

void AppController::cmdHelp(QObject*)
{
    const QString address = helpPageAddress();
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

void AppController::cmdChangeFileJobAniImage(QObject*)
{
    const QStringList& names = fileJobAniImageNames();
    const qsizetype at = names.indexOf(currentFileJobAniImage());
    const QString next = at < 0 ? names.first() : names.at((at + 1) % names.size());
    setCurrentFileJobAniImage(next);
    GlobalSettings* store = GlobalSettings::standardUserDefaults();
    store->setString(next, aniImageKey);
    store->synchronize();
}

void AppController::cmdTest(QObject*) {}

void AppController::updateFolderSize(const QString& path, quint64 size)
{
    FileViewController* view = fileViewController();
    if (!view || !isDirectoryPath(path))
        return;
    const QString clean = fileview::standardizedPath(path);
    // Names are bytes: the folder and the name are compared exactly.
    if (view->currentPath() != fileview::deletingLastPathComponent(clean))
        return;
    const QString name = fileview::lastPathComponent(clean);
    const FileViewController::Rows& rows = view->listFiles();
    for (size_t row = 0; row < rows.size(); ++row) {
        const std::shared_ptr<FileData>& item = rows[row];
        if (!item->Package() || item->getFileName() != name)
            continue;
        item->setSize(size);
        filecaches::packageSizeCache().store(filecaches::fileKey(clean, item->dateSeconds()), size);
        view->reloadDataForIndexes({qint64(row)}, {3});
    }
}
