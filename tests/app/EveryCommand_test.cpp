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
#include "platform/MountTable.h"
#include "platform/TerminalLauncher.h"
#include "platform/VolumeEject.h"
#include "support/DesktopEntries.h"
#include "support/TempTree.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace {

// Whatever the program starts outside itself (an application given files,
// a terminal) writes a line here.
QString launchLog() { return QDir::homePath() + QStringLiteral("/launches.log"); }

// The only applications the desktop knows: one that records the files it
// was given, the default for text; and a terminal that records where it
// opened.
class LaunchRecorders : public ::testing::Environment {
public:
    void SetUp() override
    {
        entries_ = std::make_unique<DesktopEntries>();
        const QString app = writeRecorder(QStringLiteral("record-app"), "app \"$@\"");
        const QString terminal = writeRecorder(QStringLiteral("record-terminal"), "terminal \"$PWD\"");
        entries_->addEntry(QStringLiteral("fh-record.desktop"), QStringLiteral("Recorder"), app + QStringLiteral(" %F"),
                           {QStringLiteral("text/plain"), QStringLiteral("application/zip")});
        entries_->setMimeApps("[Default Applications]\ntext/plain=fh-record.desktop\n");
        ASSERT_TRUE(entries_->updateDatabase());
        platform::setTerminalProgramForTesting(terminal);
    }
    void TearDown() override
    {
        platform::setTerminalProgramForTesting(QString());
        entries_.reset();
    }

private:
    // A script that appends its words to the launch log.
    QString writeRecorder(const QString& name, const char* words) const
    {
        const QString path = entries_->dataFolder() + QStringLiteral("/bin/") + name;
        QDir().mkpath(entries_->dataFolder() + QStringLiteral("/bin"));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho " + QByteArray(words) + " >> '" + launchLog().toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    std::unique_ptr<DesktopEntries> entries_;
};

const auto* const g_recorders = ::testing::AddGlobalTestEnvironment(new LaunchRecorders);

// Receives the URLs the program hands to the desktop's browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// How long a started program may take to write its line.
constexpr int kLaunchWaitMs = 3000;

// Everything a person could see change after a command.
struct Seen {
    QStringList windows;   // visible top-level windows: class and title; the preview
    QStringList views;     // per pane: folder, sort, cursor, marks, mode, tabs
    QByteArray clipboard;
    QMap<QString, QByteArray> files;
    QByteArray settings; // the settings and theme files, and both as held now
    bool tree = false;   // the folder tree on screen
    QString jobAnimation;
    QByteArray launches; // what was started outside the program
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
        // The switches of the View menu live in memory until the next save.
        const QString held = scratch.path() + QStringLiteral("/held.settings");
        const QString heldTheme = scratch.path() + QStringLiteral("/held.colorFont");
        saveSettings(*appSettings, held);
        appColorFont->writeToFile(heldTheme);
        for (const QString& path : {settingsFilePath(), colorFontFilePath(), held, heldTheme}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                s.settings += file.readAll();
        }
        s.tree = controller->treeView && controller->treeView->isVisible();
        s.jobAnimation = currentFileJobAniImage();
        QFile launched(launchLog());
        if (launched.open(QIODevice::ReadOnly))
            s.launches = launched.readAll();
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
        // The Eject submenu's items go to the panes too.
        for (QAction* top : controller->window->menuBar()->actions())
            if (top->menu())
                collect(top->menu());
        items.removeIf([this](QAction* item) {
            return controller->ejectMenu && controller->ejectMenu->menu()->actions().contains(item);
        });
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return controller->listFileJobWindows.isEmpty(); }, 10000));
        // What a closing panel posted for after its end (a result box) runs
        // now, while its questions are still answered.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        // A program started outside answers in its own time.
        const bool changed =
            modalSeen || popupSeen || QTest::qWaitFor([&] { return modalSeen || seen() != before; }, kLaunchWaitMs);
        answer.stop();
        return changed;
    }

    TempTree tree;
    QTemporaryDir scratch;
    QString left, right;
    UrlRecorder urls;
    std::unique_ptr<AppController> controller;
};

// The commands whose effect this walk cannot see, and where it is seen.
const std::map<QString, const char*> kSeenElsewhere = {
    {QStringLiteral("terminate:"), "quits: tests/ui/test_start_quit.py"},
    {QStringLiteral("cmdBringAllFileJobs:"), "brings job panels forward; there is none here"},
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
        if (item->isEnabled()) {
            EXPECT_TRUE(AppController::isCommandAvailable(hotkey.name()));
        }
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

// With a volume that can be ejected: the panes fill the Eject submenu with
// it, and the window's validation, which knows no such command, leaves it
// enabled.
class EjectMenu : public EveryCommand {
protected:
    void SetUp() override
    {
        platform::setMountTableSource([this] {
            return QList<platform::MountEntry>{{QStringLiteral("/"), QStringLiteral("/dev/sda1"), QStringLiteral("ext4")},
                                               {share, QStringLiteral("server:/export"), QStringLiteral("nfs4")}};
        });
        platform::setVolumeEjectorForTesting([this](const QString& mountPoint) {
            const std::lock_guard<std::mutex> lock(ejectedLock);
            ejected << mountPoint;
            return true;
        });
        EveryCommand::SetUp();
    }
    void TearDown() override
    {
        EveryCommand::TearDown();
        platform::setVolumeEjectorForTesting({});
        platform::setMountTableSource({});
    }
    QStringList ejectedNow()
    {
        const std::lock_guard<std::mutex> lock(ejectedLock);
        return ejected;
    }

    const QString share = platform::volumesFolder() + QStringLiteral("/Share");
    std::mutex ejectedLock;
    QStringList ejected;
};

TEST_F(EjectMenu, ItsItemsStayEnabledAndEject)
{
    prepareState();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(controller->ejectMenu, nullptr);
    QAction* item = nullptr;
    for (QAction* each : controller->ejectMenu->menu()->actions())
        if (each->text() == QLatin1String("Share"))
            item = each;
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ejectedNow() == QStringList{share}; }, 5000)) << ejectedNow().join(',').toStdString();
}

} // namespace

#include "EveryCommand_test.moc"
