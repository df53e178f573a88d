// Menu and button validation, the function-key bar, and the command table.
#include "app/AppController.h"

#include "app/FunctionKeyBar.h"
#include "app/MainWindow.h"
#include "app/Toolbar.h"
#include "model/MenuHotkeys.h"
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "panes/TreePaneController.h"
#include "util/PathHelpers.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {

using Handler = void (AppController::*)(QObject*);

// The commands of this build; every other command of the menu stays
// disabled. A handler goes in only where it does what its command says:
// Sync Bookmarks has nothing to do on this desktop, and Help has a page only
// in a build that names one.
QHash<QString, Handler> makeCommandHandlers()
{
    QHash<QString, Handler> handlers = {
        {QStringLiteral("terminate:"), &AppController::terminate},
        {QStringLiteral("cmdSavePreferences:"), &AppController::cmdSavePreferences},
        {QStringLiteral("cmdSortBy:"), &AppController::cmdSortBy},
        {QStringLiteral("cmdQuickBookmark:"), &AppController::cmdQuickBookmark},
        {QStringLiteral("cmdQuickBookmarkMenu:"), &AppController::cmdQuickBookmarkMenu},
        {QStringLiteral("cmdGotoSpecialFolder:"), &AppController::cmdGotoSpecialFolder},
        {QStringLiteral("cmdUnmountVolume:"), &AppController::cmdUnmountVolume},
        {QStringLiteral("cmdReopenClosedTab:"), &AppController::cmdReopenClosedTab},
        {QStringLiteral("cmdLeftVolumeBar:"), &AppController::cmdLeftVolumeBar},
        {QStringLiteral("cmdRightVolumeBar:"), &AppController::cmdRightVolumeBar},
        {QStringLiteral("cmdAbout:"), &AppController::cmdAbout},
        {QStringLiteral("cmdPopupMenu:"), &AppController::cmdPopupMenu},
        {QStringLiteral("cmdListView:"), &AppController::cmdListView},
        {QStringLiteral("cmdThumbnailView:"), &AppController::cmdThumbnailView},
        {QStringLiteral("cmdHomepage:"), &AppController::cmdHomepage},
        {QStringLiteral("cmdCopyTo:"), &AppController::cmdCopyTo},
        {QStringLiteral("cmdMoveTo:"), &AppController::cmdMoveTo},
        {QStringLiteral("cmdTrash:"), &AppController::cmdTrash},
        {QStringLiteral("cmdEmptyTrash:"), &AppController::cmdEmptyTrash},
        {QStringLiteral("copy:"), &AppController::copy},
        {QStringLiteral("cut:"), &AppController::cut},
        {QStringLiteral("paste:"), &AppController::paste},
        {QStringLiteral("cmdBringAllFileJobs:"), &AppController::cmdBringAllFileJobs},
        {QStringLiteral("cmdSearch:"), &AppController::cmdSearch},
        {QStringLiteral("cmdRename:"), &AppController::cmdRename},
        {QStringLiteral("cmdMakeNewDir:"), &AppController::cmdMakeNewDir},
        {QStringLiteral("cmdNewDocument:"), &AppController::cmdNewDocument},
        {QStringLiteral("cmdMakeAliasToDesktop:"), &AppController::cmdMakeAliasToDesktop},
        {QStringLiteral("cmdBack:"), &AppController::cmdBack},
        {QStringLiteral("cmdNext:"), &AppController::cmdNext},
        {QStringLiteral("cmdGoUpDir:"), &AppController::cmdGoUpDir},
        {QStringLiteral("cmdOpen:"), &AppController::cmdOpen},
        {QStringLiteral("cmdShowPackageContents:"), &AppController::cmdShowPackageContents},
        {QStringLiteral("cmdHome:"), &AppController::cmdHome},
        {QStringLiteral("cmdDesktop:"), &AppController::cmdDesktop},
        {QStringLiteral("cmdApplications:"), &AppController::cmdApplications},
        {QStringLiteral("cmdDocuments:"), &AppController::cmdDocuments},
        {QStringLiteral("cmdDownloads:"), &AppController::cmdDownloads},
        {QStringLiteral("cmdNetwork:"), &AppController::cmdNetwork},
        {QStringLiteral("cmdRefresh:"), &AppController::cmdRefresh},
        {QStringLiteral("cmdEqualPane:"), &AppController::cmdEqualPane},
        {QStringLiteral("cmdNewTab:"), &AppController::cmdNewTab},
        {QStringLiteral("cmdOpenNewTab:"), &AppController::cmdOpenNewTab},
        {QStringLiteral("cmdOpenAnotherPane:"), &AppController::cmdOpenAnotherPane},
        {QStringLiteral("cmdNextTab:"), &AppController::cmdNextTab},
        {QStringLiteral("cmdCloseTab:"), &AppController::cmdCloseTab},
        {QStringLiteral("cmdSwapPane:"), &AppController::cmdSwapPane},
        {QStringLiteral("cmdAddBookmark:"), &AppController::cmdAddBookmark},
        {QStringLiteral("cmdEditBookmark:"), &AppController::cmdEditBookmark},
        {QStringLiteral("cmdView:"), &AppController::cmdView},
        {QStringLiteral("cmdCheckUpdate:"), &AppController::cmdCheckUpdate},
        {QStringLiteral("cmdShowMoreApps:"), &AppController::cmdShowMoreApps},
        {QStringLiteral("cmdNavigate:"), &AppController::cmdNavigate},
        {QStringLiteral("cmdCompare:"), &AppController::cmdCompare},
        {QStringLiteral("cmdCompress:"), &AppController::cmdCompress},
        {QStringLiteral("cmdCompress2:"), &AppController::cmdCompress2},
        {QStringLiteral("cmdUncompress:"), &AppController::cmdUncompress},
        {QStringLiteral("cmdSetDateTime:"), &AppController::cmdSetDateTime},
        {QStringLiteral("cmdChangeOwnership:"), &AppController::cmdChangeOwnership},
        {QStringLiteral("cmdChangePermission:"), &AppController::cmdChangePermission},
        {QStringLiteral("cmdOpenWith:"), &AppController::cmdOpenWith},
        {QStringLiteral("cmdOpenAppBrowse:"), &AppController::cmdOpenAppBrowse},
        {QStringLiteral("cmdShowHiddenItem:"), &AppController::cmdShowHiddenItem},
        {QStringLiteral("cmdFolderThumbnail:"), &AppController::cmdFolderThumbnail},
        {QStringLiteral("cmdFillCursorColor:"), &AppController::cmdFillCursorColor},
        {QStringLiteral("cmdCheckCursorInactive:"), &AppController::cmdCheckCursorInactive},
        {QStringLiteral("cmdCheckThumbnailViewAuto:"), &AppController::cmdCheckThumbnailViewAuto},
        {QStringLiteral("cmdCheckJustAddedFirst:"), &AppController::cmdCheckJustAddedFirst},
        {QStringLiteral("cmdCheckEmbraceDir:"), &AppController::cmdCheckEmbraceDir},
        {QStringLiteral("cmdPackageDir:"), &AppController::cmdPackageDir},
        {QStringLiteral("cmdShowTree:"), &AppController::cmdShowTree},
        {QStringLiteral("cmdOpenInFinder:"), &AppController::cmdOpenInFinder},
        {QStringLiteral("cmdTerminal:"), &AppController::cmdTerminal},
        {QStringLiteral("cmdCopyFileName:"), &AppController::cmdCopyFileName},
        {QStringLiteral("cmdCopyFullPath:"), &AppController::cmdCopyFullPath},
        {QStringLiteral("cmdSelect:"), &AppController::cmdSelect},
        {QStringLiteral("selectAll:"), &AppController::selectAll},
        {QStringLiteral("cmdInvertSelection:"), &AppController::cmdInvertSelection},
        {QStringLiteral("cmdEdit:"), &AppController::cmdEdit},
        {QStringLiteral("cmdChangeFileJobAniImage:"), &AppController::cmdChangeFileJobAniImage},
        {QStringLiteral("cmdTest:"), &AppController::cmdTest},
        {QStringLiteral("cmdPreferences:"), &AppController::cmdPreferences},
        {QStringLiteral("cmdGetInfo:"), &AppController::cmdGetInfo},
    };
    if (!AppController::helpPageAddress().isEmpty())
        handlers.insert(QStringLiteral("cmdHelp:"), &AppController::cmdHelp);
    return handlers;
}

const QHash<QString, Handler>& commandHandlers()
{
    static const QHash<QString, Handler> handlers = makeCommandHandlers();
    return handlers;
}

// Nothing is validated while another program is in front: without a key
// window every selection command would turn off, and the bar would grey
// out each time the user looks elsewhere.
bool isApplicationActive() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

// The items of a menu and its submenus, but for those of the submenu given
// as the panes' own: its items go to a pane, which enables them as it builds
// them (the Eject items are there only for volumes that can be ejected).
void collectMenuActions(const QMenu* menu, QList<QAction*>& out, const QMenu* panesOwn = nullptr)
{
    for (QAction* item : menu->actions()) {
        if (item->menu()) {
            if (item->menu() != panesOwn)
                collectMenuActions(item->menu(), out, panesOwn);
        } else if (!item->isSeparator() && !item->objectName().isEmpty()) {
            out.append(item);
        }
    }
}

} // namespace

bool AppController::isCommandAvailable(const QString& action) { return commandHandlers().contains(action); }

void AppController::performCommand(const QString& action, QObject* sender)
{
    const auto handler = commandHandlers().constFind(action);
    if (handler == commandHandlers().constEnd())
        return;
    // A shortcut or button may fire before the last pass saw the newest
    // selection; the command's own rule decides with the state of now.
    if (auto* item = qobject_cast<QAction*>(sender); item && !validateUserInterfaceItem(item))
        return;
    // The folder tree takes its own commands while it has the focus.
    if (treeTakesCommand(action))
        treePane->performCommand(action);
    else
        (this->*handler.value())(sender);
    scheduleValidation();
}

void AppController::setUpValidationTriggers()
{
    validationTimer_.setSingleShot(true);
    validationTimer_.setInterval(0);
    connect(&validationTimer_, &QTimer::timeout, this, [this] {
        if (isApplicationActive())
            validatePass(false);
    });

    // Every menu of the menu bar, the context menu and their submenus (the
    // context menu is a child of the menu bar). The Open With list is built
    // for a menu that holds it.
    const QList<QMenu*> menus = window->menuBar()->findChildren<QMenu*>();
    for (QMenu* menu : QSet<QMenu*>(menus.begin(), menus.end()))
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            const QList<QAction*> items = menu->actions();
            validatePass(items.contains(menuOpenWith) || items.contains(menuOpenWith2));
        });

    connect(qApp, &QApplication::focusChanged, this, &AppController::trackFocus);
    // Selections and folders change under the user's keys and clicks.
    qApp->installEventFilter(this);
}

bool AppController::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Shortcuts are matched right after this event: a disabled item
        // blocks its key, so the states must be those of this very moment.
        validatePass(false);
        break;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
        scheduleValidation();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void AppController::scheduleValidation()
{
    if (!validationTimer_.isActive())
        validationTimer_.start();
}

void AppController::validateAll() { validatePass(false); }

ValidationContext AppController::gatherValidationContext() const
{
    ValidationContext context;
    context.focusOnFileView = hasFocusOnFileView();
    FileViewController* active = fileViewController();
    if (PaneAccess* pane = paneController(active))
        context.paneHasClosedTabs = pane->canReopenClosedTab();
    if (!context.focusOnFileView || !active || !fileViews_)
        return context;

    context.hasView = true;
    // Runs every 1.5 seconds and at every key: the views keep these facts
    // between changes, so a pass costs the same whatever the folder holds.
    const FileViewAccess::SelectionFacts selection = fileViews_->selectionFacts(active);
    context.count = selection.count;
    context.first = selection.first;
    context.firstExists = selection.first && pathExists(selection.first->getFullPath());
    context.anyFolder = selection.anyFolder;
    context.viewFolder = active->currentPath();
    context.colSortBy = active->colSortBy();
    context.canGoBack = active->canGoBack();
    context.canGoNext = active->canGoNext();
    context.thumbnailMode = active->isThumbnialView();
    if (PaneAccess* pane = paneController(active))
        context.paneUnmountable = pane->isUnmountable();

    if (FileViewController* other = anotherFileViewController(active)) {
        const FileViewAccess::SelectionFacts opposite = fileViews_->selectionFacts(other);
        context.oppositeCount = opposite.count;
        context.oppositeFirst = opposite.first;
    }
    return context;
}

bool AppController::applyValidation(QAction* item, const ValidationContext& context, bool forMenu)
{
    const QString action = item->objectName();
    CommandState state = validateCommand(action, menuItemTag(item), context, *appSettings);
    if (treeTakesCommand(action))
        state.enabled = treePane->validateUserInterfaceItem(action);
    if (!isCommandAvailable(action))
        state.enabled = false;
    // An Open With item opens the application it carries; the command's
    // stand-in item carries none.
    if (action == QLatin1String("cmdOpenWith:") && item->data().toString().isEmpty())
        state.enabled = false;
    item->setEnabled(state.enabled);
    if (state.checked && item->isCheckable())
        item->setChecked(*state.checked);
    if (state.title)
        item->setText(*state.title);

    // The side effects of a few rules. The Open With list is built for a
    // menu that is about to show, where it is read.
    if (action == QLatin1String("cmdOpen:") && forMenu)
        reloadOpenWithApps();
    if (context.hasView && action == QLatin1String("cmdListView:") && !context.thumbnailMode)
        selectToolbarItemForView(false);
    if (context.hasView && action == QLatin1String("cmdThumbnailView:") && context.thumbnailMode)
        selectToolbarItemForView(true);
    return state.enabled;
}

bool AppController::validateUserInterfaceItem(QAction* item)
{
    if (!item)
        return false;
    const ValidationContext context = gatherValidationContext();
    functionKeyBarEnabling(context);
    return applyValidation(item, context, false);
}

void AppController::functionKeyBarEnabling(const ValidationContext& context)
{
    std::array<bool, functionKeyButtonCount> enabled = functionKeyButtonsEnabled(context);
    for (int i = 0; i < functionKeyButtonCount; ++i)
        enabled.at(i) = enabled.at(i) && isCommandAvailable(QString::fromLatin1(functionKeyCommands.at(i)));
    functionKeyBar_->setButtonsEnabled(enabled);
}

void AppController::validatePass(bool forMenu)
{
    if (!window || !appSettings)
        return;
    const ValidationContext context = gatherValidationContext();
    functionKeyBarEnabling(context);
    QList<QAction*> items;
    const QMenu* eject = ejectMenu ? ejectMenu->menu() : nullptr;
    for (QAction* topLevel : window->menuBar()->actions())
        if (topLevel->menu())
            collectMenuActions(topLevel->menu(), items, eject);
    if (outlets_.menuPopup)
        collectMenuActions(outlets_.menuPopup, items);
    items.append(commandActions_.values());
    if (toolbar_)
        items.append(toolbar_->commandActions());
    for (QAction* item : items)
        applyValidation(item, context, forMenu);
}

void AppController::windowDidResize()
{
    if (functionKeyBar_ && window->centralWidget())
        functionKeyBar_->layoutButtons(window->centralWidget()->width());
    showQuickLookSelectedItem(false);
}

void AppController::updateButtonsText()
{
    if (functionKeyBar_)
        functionKeyBar_->updateButtonsText();
}

void AppController::reloadConfigAll()
{
    reloadTreeConfig();
    if (leftPane)
        leftPane->reloadConfigAll();
    if (rightPane)
        rightPane->reloadConfigAll();
    updateButtonsText();
}

void AppController::onTimer()
{
    updateCpuInfo();
    updateMemInfo();
    updateFileJobIndicator();
    // Cheap, and it catches what no key or click announced: a folder that
    // changed on disk, a job panel that closed.
    if (isApplicationActive())
        validatePass(false);
}
