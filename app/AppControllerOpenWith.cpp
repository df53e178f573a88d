// The Open With submenus and their two commands.
#include "app/AppController.h"

#include "app/MainWindow.h"
#include "app/OpenWithMenu.h"
#include "model/GlobalSettings.h"
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "panes/FileViewControllerPaths.h"
#include "platform/OpenWithApps.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>

namespace {

// The settings key under which cmdOpenWith stores the list of frequent apps.
const QString frequentAppsKey = QStringLiteral("_openWithFrequentApps");

} // namespace

// Null until reloadOpenWithApps has created the menu for the first time.
OpenWithMenu* AppController::openWithMenu() const { return openWithMenu_.data(); }

void AppController::reloadOpenWithApps()
{
    FileViewController* view = fileViewController();
    if (!view || !fileViews_)
        return;
    const qint64 cursor = fileViews_->selectedIndex(view);
    const FileViewController::Rows& rows = view->listFiles();
    // With five rows the valid cursors are 0 to 4; anything else leaves the submenus as they were.
    if (cursor < 0 || cursor >= qint64(rows.size()))
        return;
    const std::shared_ptr<FileData>& item = rows[size_t(cursor)];

    // Built at the first reload and kept: one object fills both submenus, and a holder that is
    // missing or has no submenu is left out.
    if (!openWithMenu_) {
        QList<QMenu*> menus;
        for (QAction* holder : {menuOpenWith, menuOpenWith2})
            if (holder && holder->menu())
                menus.append(holder->menu());
        const CommandHandler handler = [this](const QString& action, QObject* sender) {
            performCommand(action, sender);
        };
        openWithMenu_ = new OpenWithMenu(menus, handler, this);
        // The list of apps changes when the menu reports its entries installed, not when the
        // reload is requested.
        connect(openWithMenu_, &OpenWithMenu::installed, this, [this](const QStringList& paths) { listApps = paths; });
    }
    // Everything the build needs of the view, read now: the rows may be
    // replaced while it runs.
    openWithMenu_->reload({fileview::joinedPath(view->currentPath(), item->getFileName()), item->isUpDirectory(),
                           frequentApps()});
}

void AppController::cmdOpenWith(QObject* sender)
{
    const auto* item = qobject_cast<QAction*>(sender);
    // The menu item carries the app's path as its data; a sender that is no action, or has no
    // data, does nothing.
    const QString path = item ? item->data().toString() : QString();
    if (path.isEmpty())
        return;
    if (FileViewController* view = fileViewController())
        view->openCurrentFileWithApp(path);
    // The record is made in the controller's own list, which is then saved whole; working on a
    // copy would lose the new entry.
    openwith::recordFrequentApp(frequentApps(), path);
    GlobalSettings* store = GlobalSettings::standardUserDefaults();
    store->setStringArray(frequentApps(), frequentAppsKey);
    store->synchronize();
}

void AppController::cmdOpenAppBrowse(QObject*)
{
    // The chooser must live on the heap, because open() below returns before the user has chosen.
    // It deletes itself on closing, and a cancelled choice opens nothing.
    auto* chooser = new QFileDialog(window, tr("Choose App to be used to Open Item"),
                                    platform::systemApplicationsFolder());
    chooser->setObjectName(QStringLiteral("openAppPanel"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setOption(QFileDialog::DontUseNativeDialog);
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setNameFilter(QStringLiteral("*.desktop"));
    chooser->setLabelText(QFileDialog::Accept, tr("Choose"));
    connect(chooser, &QFileDialog::fileSelected, this, [this](const QString& path) {
        // The view that is active once the choice is made.
        if (FileViewController* view = fileViewController(); view && !path.isEmpty())
            view->openCurrentFileWithApp(path);
    });
    chooser->open();
}
