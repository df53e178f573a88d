// Every command of the real window, walked in a state where as many as can
// be are enabled (the keyboard focus on a list, a file under the cursor, a
// file in the other pane, a bookmark, a closed tab): none may be enabled
// without a handler, none of the default hotkeys may reach one, and each one
// enabled must do something a person would see.
#include "app/AppController.h"
#include "app/AppPanes.h"
#include "app/MainWindow.h"
#include "model/AppPaths.h"
#include "model/ColorFont.h"
#include "model/MenuHotkeys.h"
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "panes/PaneController.h"
#include "panes/QuickLookPanel.h"
#include "support/TempTree.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>

namespace {

// Receives the URLs the program hands to the desktop's browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// Everything a person could see change after a command.
struct Seen {
    QStringList windows;   // visible top-level windows: class and title; the preview
    QStringList views;     // per pane: folder, sort, cursor, marks, tabs
    QByteArray clipboard;
    QMap<QString, QByteArray> files;
    QByteArray settings; // the settings and theme files
    QString options;     // the view switches, the tree, the job animation
    qsizetype urls = 0;

    bool operator==(const Seen&) const = default;
};

QString describe(FileViewController* view)
{
    if (!view)
        return QStringLiteral("-");
    QString marks;
    for (const auto& row : view->listFiles())
        marks += (row->Marked() ? QLatin1Char('x') : QLatin1Char('.')) + row->getFileName() + QLatin1Char(',');
    QString sort;
    for (const bool ascending : view->arColSortType())
        sort += ascending ? QLatin1Char('a') : QLatin1Char('d');
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(view->currentPath(), view->colSortBy(), sort, QString::number(view->selectedIndex()), marks,
             view->isImageViewMode() ? QStringLiteral("thumbnails") : QStringLiteral("list"));
}

class EveryCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        left = tree.folder(QStringLiteral("left"));
        right = tree.folder(QStringLiteral("right"));
        tree.folder(QStringLiteral("left/sub"));
        tree.file(QStringLiteral("left/alpha.txt"), "alpha");
        tree.file(QStringLiteral("left/beta.zip"), "zip");
        tree.file(QStringLiteral("right/gamma.txt"), "gamma");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");

        AppController::initialize();
        appSettings->setLeftPaneViews({FileViewSetting(left), FileViewSetting(right)});
        appSettings->setRightPaneViews({FileViewSetting(right)});
        appSettings->setLeftSelTab(0);
        appSettings->bookmarks() = {Bookmark(QStringLiteral("Right"), right)};
        controller = std::make_unique<AppController>(appPanesFactory());
        controller->awakeFromNib();
        controller->applicationDidFinishLaunching();
        controller->window->show();
        controller->window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window));
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        controller.reset();
        appSettings->bookmarks().clear();
        appSettings->leftPaneViews().clear();
        appSettings->rightPaneViews().clear();
        PaneController::closedTabPaths().clear();
    }

    PaneController* pane(PaneSide side) const
    {
        return static_cast<PaneController*>(side == PaneSide::Left ? controller->leftPane->view()
                                                                    : controller->rightPane->view());
    }

    // The state the walk starts each command from.
    void prepareState()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != controller->window && top->isVisible() && !qobject_cast<QMenu*>(top))
                top->close();
        controller->closeQuickLook();
        PaneController* l = pane(PaneSide::Left);
        while (l->numberOfTabViewItems() < 2)
            l->addNewTab(nullptr, right, false);
        l->selectTabViewItemAtIndex(0);
        FileViewController* view = l->fileViewController();
        view->setImageBrowserMode(false);
        if (view->currentPath() != left)
            view->chDir(left);
        view->selectItems(std::nullopt);
        view->selectItem(QStringLiteral("alpha.txt"));
        FileViewController* other = pane(PaneSide::Right)->fileViewController();
        if (other->currentPath() != right)
            other->chDir(right);
        other->selectItem(QStringLiteral("gamma.txt"));
        if (PaneController::closedTabPaths().isEmpty())
            PaneController::closedTabPaths().append(right);
        controller->closeQuickLook();
        controller->window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window));
        l->fileView()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == l->fileView(); }, 5000));
        controller->validateAll();
    }

    Seen seen() const
    {
        Seen s;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                s.windows << QString::fromLatin1(top->metaObject()->className()) + QLatin1Char(':') + top->windowTitle();
        s.windows.sort();
        // The preview window lies inside the main window.
        if (controller->isQuickLookVisible())
            s.windows << QStringLiteral("preview:") + controller->quickLookPanel->itemPath();
        for (const PaneSide side : {PaneSide::Left, PaneSide::Right}) {
            PaneController* p = pane(side);
            s.views << describe(p->fileViewController()) + QStringLiteral("|tabs:%1").arg(p->numberOfTabViewItems());
        }
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
            for (const QString& format : data->formats())
                s.clipboard += format.toUtf8() + data->data(format);
        s.files = TempTree::snapshot(tree.path());
        for (const QString& path : {settingsFilePath(), colorFontFilePath()}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                s.settings += file.readAll();
        }
        for (const bool on :
             {appSettings->isShowingHiddenItems(), appSettings->isThumbnailLoad(), appSettings->isThumbnailViewAuto(),
              appSettings->justAddedFirst(), appSettings->isCalcPkgSize(), appSettings->isShowingTree(),
              appColorFont->bFillCursor(), appColorFont->bCursorInactive(), appColorFont->bEmbraceDir(),
              controller->treeView && controller->treeView->isVisible()})
            s.options += on ? QLatin1Char('1') : QLatin1Char('0');
        s.options += currentFileJobAniImage();
        s.urls = urls.opened.size();
        return s;
    }

    // The items of every menu of the window, the command items that belong
    // to no menu, and the items of the panes' quick menus that go to the
    // window (its volumes go to the pane itself).
    QList<QAction*> everyItem() const
    {
        QList<QAction*> items;
        std::function<void(const QMenu*)> collect = [&](const QMenu* menu) {
            for (QAction* item : menu->actions()) {
                if (item->menu())
                    collect(item->menu());
                else if (!item->isSeparator() && !item->objectName().isEmpty())
                    items.append(item);
            }
        };
        for (QAction* top : controller->window->menuBar()->actions())
            if (top->menu())
                collect(top->menu());
        collect(controller->menuPopup());
        for (const PaneSide side : {PaneSide::Left, PaneSide::Right})
            for (QAction* item : pane(side)->quickMenu()->actions())
                if (item->objectName().startsWith(QLatin1String("cmd")) && item->objectName().endsWith(QLatin1String("Bookmark:")))
                    items.append(item);
        for (const QString& name : commandsWithoutFixedItem())
            if (QAction* item = controller->commandAction(name))
                items.append(item);
        return items;
    }

    // Runs the item as its menu would, answering whatever window it opens
    // modally; YES when a person could see that it did something.
    bool triggerAndSee(QAction* item)
    {
        const Seen before = seen();
        bool modalSeen = false;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                modalSeen = true;
                dialog->reject();
            }
        });
        answer.start();
        // The items of no menu stand for the command in validation; their
        // own items (bookmarks, special folders) send the command with them.
        if (commandsWithoutFixedItem().contains(item->objectName()))
            controller->performCommand(item->objectName(), item);
        else
            item->trigger();
        bool popupSeen = false;
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popupSeen = true;
            popup->close();
        }
        // A job the command started runs to its end first; what it asks on
        // the way, or at its end, is answered too.
        QTest::qWaitFor([&] { return controller->listFileJobWindows.isEmpty(); }, 10000);
        // What a closing panel posted for after its end (a result box) runs
        // now, while its questions are still answered.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        answer.stop();
        return modalSeen || popupSeen || seen() != before;
    }

    TempTree tree;
    QString left, right;
    UrlRecorder urls;
    std::unique_ptr<AppController> controller;
};

// The commands whose effect this walk cannot see, and where it is seen.
const std::map<QString, const char*> kSeenElsewhere = {
    {QStringLiteral("terminate:"), "quits: tests/ui/test_start_quit.py"},
    {QStringLiteral("cmdBringAllFileJobs:"), "brings job panels forward; there is none here"},
    {QStringLiteral("cmdOpenWith:"), "starts an application: tests/app/OpenWithMenu_test.cpp, test_open_with_menu.py"},
    {QStringLiteral("cmdEdit:"), "starts the text editor: tests/app/OpenWithMenu_test.cpp, test_open_with_menu.py"},
    {QStringLiteral("cmdTerminal:"), "starts a terminal: tests/app/ToolCommands_test.cpp"},
    {QStringLiteral("cmdHelp:"), "opens the help address the build names; this build names none"},
};

TEST_F(EveryCommand, NoneIsEnabledWithoutAHandler)
{
    prepareState();
    int enabled = 0;
    for (QAction* item : everyItem()) {
        SCOPED_TRACE(item->objectName().toStdString() + " " + item->text().toStdString());
        if (!item->isEnabled())
            continue;
        ++enabled;
        EXPECT_TRUE(AppController::isCommandAvailable(item->objectName()));
    }
    // The walk saw the window's everyday commands enabled.
    EXPECT_GT(enabled, 15);
}

TEST_F(EveryCommand, EveryDefaultHotkeyReachesAHandlerOrNothing)
{
    prepareState();
    const QList<Hotkey> hotkeys = defaultHotkeysFromMenu(controller->window->menuBar());
    ASSERT_GT(hotkeys.size(), 20);
    for (const Hotkey& hotkey : hotkeys) {
        SCOPED_TRACE(hotkey.name().toStdString());
        QAction* item = menuItemWithActionAndTag(hotkey.name(), hotkey.tag());
        ASSERT_NE(item, nullptr);
        // A disabled item's key does nothing; an enabled one must reach a handler.
        if (item->isEnabled())
            EXPECT_TRUE(AppController::isCommandAvailable(hotkey.name()));
    }
}

TEST_F(EveryCommand, EachEnabledCommandDoesSomething)
{
    // By name and tag: commands rebuild menus (the bookmarks, the volumes),
    // so an item is looked up afresh for each command.
    prepareState();
    std::vector<std::pair<QString, qint64>> keys;
    for (QAction* item : everyItem()) {
        const std::pair<QString, qint64> key{item->objectName(), menuItemTag(item)};
        if (std::find(keys.begin(), keys.end(), key) == keys.end() && !kSeenElsewhere.count(key.first))
            keys.push_back(key);
    }
    int exercised = 0;
    for (const auto& [name, tag] : keys) {
        prepareState();
        ASSERT_FALSE(HasFatalFailure());
        QAction* item = nullptr;
        for (QAction* each : everyItem())
            if (each->objectName() == name && menuItemTag(each) == tag && each->isEnabled())
                item = each;
        if (!item)
            continue;
        SCOPED_TRACE(name.toStdString() + " " + item->text().toStdString());
        // Paste needs something on the clipboard: the cursor item, copied.
        if (name == QLatin1String("paste:"))
            controller->copy(nullptr);
        // Refresh shows what changed on disk since the folder was read.
        if (name == QLatin1String("cmdRefresh:"))
            tree.file(QStringLiteral("left/fresh-%1.txt").arg(exercised));
        // The list command shows the list again, from the thumbnails.
        if (name == QLatin1String("cmdListView:"))
            pane(PaneSide::Left)->fileViewController()->setImageBrowserMode(true);
        EXPECT_TRUE(triggerAndSee(item)) << "enabled, but nothing happened";
        ++exercised;
    }
    EXPECT_GT(exercised, 20);
}

} // namespace

#include "EveryCommand_test.moc"
