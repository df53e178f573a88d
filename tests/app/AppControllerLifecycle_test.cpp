// Start-up, opening paths, the quit refusal and what quitting saves.
#include "FakePanes.h"

#include "support/TempTree.h"
#include "app/FunctionKeyBar.h"
#include "app/MainWindow.h"
#include "jobs/ActionPanel.h"
#include "jobs/JobPanelRegistry.h"
#include "support/MessageBoxAnswerer.h"
#include "model/AppPaths.h"
#include "model/ArchiveFiles.h"
#include "model/GlobalSettings.h"
#include "model/MenuHotkeys.h"
#include "model/Settings.h"
#include "platform/PrivilegedRunner.h"
#include "platform/SingleInstance.h"
#include "util/SystemHelpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A test that needs a certain edition or stored files sets them up before start(), because the
// controller takes them up there. finishLaunching() is a separate step that only some tests need.
class AppControllerLifecycleTest : public ::testing::Test {
protected:
    // Every test begins as a first start: no files, an empty stored frame, and saving on quit
    // turned back on, as one test turns it off. The process id in the service name keeps test runs
    // side by side apart.
    void SetUp() override
    {
        // A running program on the developer's bus must never answer.
        platform::SingleInstance::setServiceNameForTesting(
            QStringLiteral("com.pelmarsh.Fernhollow.Test%1").arg(QCoreApplication::applicationPid()));
        for (const QString& path : {settingsFilePath(), colorFontFilePath(), defaultHotkeysFilePath()})
            QFile::remove(path);
        GlobalSettings::standardUserDefaults()->setRect(QRectF(), QStringLiteral("mainwindow.frame"));
        saveSettingsOnQuit = true;
    }
    void TearDown() override
    {
        // The controller goes while the test's edition and service name still hold; both are
        // process-wide and would otherwise reach the next test.
        controller.reset();
        setSandboxStateForTesting(-1);
        platform::SingleInstance::setServiceNameForTesting(QString());
    }

    // Builds the controller up to awakeFromNib(). To start a second time in one test, reset
    // controller first, or the old one would still live while the new one is constructed.
    void start()
    {
        AppController::initialize();
        controller = std::make_unique<AppController>(fakes.factory());
        controller->awakeFromNib();
    }

    // Finishes launching, answering the warnings it may show.
    void finishLaunching()
    {
        MessageBoxAnswerer answerer(MessageBoxAnswerer::Answer::PressReturn);
        controller->applicationDidFinishLaunching();
        launchWarnings = answerer.messages;
    }

    // Declared before the controller so that it is destroyed after it.
    FakePanesFactory fakes;
    std::unique_ptr<AppController> controller;
    QStringList launchWarnings;
};

// A job panel that never runs a job: it only stands open.
class IdlePanel : public ActionPanel {
public:
    using ActionPanel::ActionPanel;

protected:
    void runJob() override {}
};

// Both tools have to be found. The result depends on the machine, so the first-start test derives
// its expected warning from it.
bool helpersInstalled()
{
    return !platform::privilegedHelperPath("fh_chown").isEmpty()
           && !platform::privilegedHelperPath("fh_chtime").isEmpty();
}

} // namespace

TEST(AppControllerTitle, VersionBuildAndEdition)
{
    EXPECT_FLOAT_EQ(versionNumberFromString("6.0.1"), 6.0f);
    EXPECT_FLOAT_EQ(versionNumberFromString("5.6"), 5.6f);
    EXPECT_FLOAT_EQ(versionNumberFromString("beta"), 0.0f);
    // The last argument marks the sandboxed edition, whose title drops "Vorn"; the version is
    // shown with two decimals, 5.6 as 5.60.
    EXPECT_EQ(mainWindowTitle(6.0f, 601, false), QStringLiteral("Fernhollow Vorn 6.00 (Build 601)"));
    EXPECT_EQ(mainWindowTitle(5.6f, 120, true), QStringLiteral("Fernhollow 5.60 (Build 120)"));
}

TEST_F(AppControllerLifecycleTest, FirstStartWritesOnlyTheDefaultHotkeys)
{
    setSandboxStateForTesting(0);
    start();
    finishLaunching();

    const std::optional<QList<Hotkey>> stored = readDefaultHotkeys(defaultHotkeysFilePath());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, defaultHotkeysFromMenu(controller->window->menuBar()));
    EXPECT_EQ(appSettings->hotKeys(), stored);
    EXPECT_FALSE(QFile::exists(settingsFilePath()));
    EXPECT_FALSE(QFile::exists(colorFontFilePath()));

    // The unsandboxed edition only warns about missing helper tools.
    const QStringList expected =
        helpersInstalled() ? QStringList{} : QStringList{"Vorn Version should have Sparwell."};
    EXPECT_EQ(launchWarnings, expected);
    EXPECT_TRUE(controller->window->windowTitle().startsWith("Fernhollow Vorn "));
    EXPECT_TRUE(menuItemWithAction("cmdNetwork:"));
}

// Here the menu has no such items at all, not just disabled ones, and launching gives no warning
// whether or not the helper tools exist.
TEST_F(AppControllerLifecycleTest, SandboxedEditionLacksItsCommands)
{
    setSandboxStateForTesting(1);
    start();
    finishLaunching();
    EXPECT_TRUE(launchWarnings.isEmpty());
    for (const char* action : {"cmdNetwork:", "cmdShowTree:", "cmdSyncBookmark:"}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(menuItemWithAction(action), nullptr);
    }
    EXPECT_FALSE(controller->window->windowTitle().contains("Vorn"));
}

TEST_F(AppControllerLifecycleTest, StoredHotkeysReachMenusAndButtons)
{
    {
        // The upper-case Y asks for Shift as well, hence Ctrl+Shift+Y below. The second entry has
        // a made-up command name: an unknown one must not disturb the others.
        Settings settings;
        settings.setHotKeys(QList<Hotkey>{Hotkey("cmdCopyTo:", "Copy To...", "Y", commandKeyMask, 0),
                                          Hotkey("cmdNoSuchCommand:", "Nothing", "j", commandKeyMask, 0)});
        ASSERT_TRUE(saveSettings(settings, settingsFilePath()));
    }
    setSandboxStateForTesting(0);
    start();
    finishLaunching();

    const QKeySequence expected(Qt::CTRL | Qt::SHIFT | Qt::Key_Y);
    EXPECT_EQ(menuItemWithAction("cmdCopyTo:")->shortcut(), expected);
    // One stored key has to arrive in three places: the menu bar, the pop-up menu and the text of
    // the function key button.
    EXPECT_EQ(menuItemWithActionInMenu("cmdCopyTo:", controller->menuPopup())->shortcut(), expected);
    EXPECT_EQ(controller->button3->text(), QStringLiteral("Copy [Ctrl+Shift+Y]"));
    // Items the table does not name keep the menu's keys.
    EXPECT_EQ(menuItemWithAction("cmdMoveTo:")->shortcut(), QKeySequence(Qt::Key_F6));
    // The default table still holds the menu's own key.
    const std::optional<QList<Hotkey>> defaults = readDefaultHotkeys(defaultHotkeysFilePath());
    ASSERT_TRUE(defaults.has_value());
    const auto copyTo = std::find_if(defaults->begin(), defaults->end(),
                                     [](const Hotkey& h) { return h.name() == QLatin1String("cmdCopyTo:"); });
    ASSERT_NE(copyTo, defaults->end());
    EXPECT_EQ(copyTo->key(), QString(QChar(char16_t(0xF708))));
}

TEST_F(AppControllerLifecycleTest, OpeningAPathShowsItInTheLeftPane)
{
    TempTree tree;
    tree.file("docs/report.txt", "x");
    tree.folder("docs/Tool.app/Contents");
    tree.folder("docs/sub");
    start();
    FileViewController* leftView = fakes.left->fileViewController();

    // The order matters: the missing path leaves the pane where the package case put it, in docs.
    // The package is a folder too, yet it is selected in its parent like a file instead of being
    // entered.
    const struct {
        const char* name;
        QString path;
        QString folder;
        QStringList selected;
        bool shown;
    } cases[] = {
        {"folder", tree.path("docs/sub"), tree.path("docs/sub"), {}, true},
        {"file", tree.path("docs/report.txt"), tree.path("docs"), {"report.txt"}, true},
        {"package", tree.path("docs/Tool.app"), tree.path("docs"), {"Tool.app"}, true},
        {"missing", tree.path("docs/gone"), tree.path("docs"), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are reset so that a value left by the previous case cannot pass for the result of
        // this one.
        fakes.views->selectedNames.clear();
        appSettings->setInitLeft(false);
        // True even for the missing path; the result does not tell whether something was shown.
        EXPECT_TRUE(controller->applicationOpenFile(c.path));
        EXPECT_EQ(leftView->currentPath(), c.folder);
        EXPECT_EQ(fakes.views->selectedNames, c.selected);
        // Launching then focuses the left pane; a missing path changes nothing.
        EXPECT_EQ(appSettings->initLeft(), c.shown);
    }

    // The reveal entry shows the first path only.
    controller->revealInFernhollow({tree.path("docs/sub"), tree.path("docs/report.txt")});
    EXPECT_EQ(leftView->currentPath(), tree.path("docs/sub"));
}

TEST_F(AppControllerLifecycleTest, QuitIsRefusedWhileAJobPanelIsOpen)
{
    start();
    controller->window->show();
    // The window is the panel's parent, but the panel is destroyed at the end of this test, before
    // TearDown() resets the controller, so it is not deleted twice.
    auto panel = std::make_unique<IdlePanel>(controller->window);
    jobPanelRegistry().addFileJobPanel(panel.get());
    ASSERT_TRUE(controller->isFileJobRunning());

    {
        MessageBoxAnswerer answerer(MessageBoxAnswerer::Answer::PressReturn);
        EXPECT_FALSE(controller->window->close());
        EXPECT_FALSE(controller->applicationShouldTerminate());
        // One warning for each of the two ways to quit.
        EXPECT_EQ(answerer.titles, (QStringList{"WARNING", "WARNING"}));
        EXPECT_EQ(answerer.messages.value(0),
                  "File job is working now\nYou cannot quit application before file job has been finished.");
    }
    EXPECT_TRUE(controller->window->isVisible());

    // The registry was given a bare pointer, so the panel is taken out before it dies; that alone
    // lets the program quit again.
    jobPanelRegistry().removeFileJobPanel(panel.get());
    EXPECT_TRUE(controller->applicationShouldTerminate());
}

TEST_F(AppControllerLifecycleTest, QuittingSavesSettingsThemeAndFrame)
{
    start();
    const QRect frame(30, 40, 700, 500);
    controller->window->setGeometry(frame);
    controller->window->show();
    controller->window->activateWindow();
    // Focus counts only in the active window, and both changes arrive through the event loop,
    // hence the two waits.
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window));
    fakes.right->fileView()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->fileViewController() == fakes.right->tabs.at(0).get(); }));

    controller->applicationWillTerminate();
    EXPECT_EQ(fakes.left->saveSettingCalls, 1);
    EXPECT_EQ(fakes.right->saveSettingCalls, 1);
    const std::unique_ptr<Settings> saved = loadSettings(settingsFilePath());
    EXPECT_TRUE(QFile::exists(settingsFilePath()));
    // False because the right pane had the focus when quitting.
    EXPECT_FALSE(saved->initLeft());
    EXPECT_TRUE(QFile::exists(colorFontFilePath()));

    GlobalSettings store(GlobalSettings::savePath(), GlobalSettings::appName() + QStringLiteral(".settings"));
    // Compared with the actual geometry, since a window manager may have moved the shown window
    // away from frame.
    EXPECT_EQ(store.rectForKey("mainwindow.frame"), QRectF(controller->window->geometry()));

    // A second termination request saves nothing twice.
    controller->applicationWillTerminate();
    EXPECT_EQ(fakes.left->saveSettingCalls, 1);
}

TEST_F(AppControllerLifecycleTest, AfterAResetOnlyTheFrameIsStored)
{
    start();
    // Turns off saving for settings, theme and panes; the frame does not depend on this flag. The
    // window is never shown here, so its geometry stays as set and can be compared with fixed
    // numbers.
    saveSettingsOnQuit = false;
    controller->window->setGeometry(QRect(50, 60, 640, 480));
    controller->applicationWillTerminate();
    EXPECT_FALSE(QFile::exists(settingsFilePath()));
    EXPECT_FALSE(QFile::exists(colorFontFilePath()));
    EXPECT_EQ(fakes.left->saveSettingCalls, 0);
    GlobalSettings store(GlobalSettings::savePath(), GlobalSettings::appName() + QStringLiteral(".settings"));
    EXPECT_EQ(store.rectForKey("mainwindow.frame"), QRectF(50, 60, 640, 480));
}

TEST_F(AppControllerLifecycleTest, StoredFrameIsRestoredWhenUsable)
{
    GlobalSettings::standardUserDefaults()->setRect(QRectF(20, 30, 600, 400), "mainwindow.frame");
    start();
    EXPECT_EQ(controller->window->geometry(), QRect(20, 30, 600, 400));
    controller.reset();

    // The zero frame stored when there was no window must not shrink it.
    GlobalSettings::standardUserDefaults()->setRect(QRectF(), "mainwindow.frame");
    start();
    // Only a lower bound, as the size without a stored frame is not fixed here.
    EXPECT_GT(controller->window->width(), 100);
}
