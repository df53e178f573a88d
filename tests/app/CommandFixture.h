#pragma once
// The controller over two fake panes showing real folders, for the tests of
// the commands that act on a selection: show folders, mark rows, and run a
// command as a menu item, a button or the context menu would send it.
#include "FakePanes.h"

#include "app/FunctionKeyBar.h"
#include "app/MainWindow.h"
#include "jobs/ConsolePanel.h"
#include "jobs/FailureLog.h"
#include "jobs/JobNotifications.h"
#include "model/MenuHotkeys.h"
#include "support/TempTree.h"
#include "util/SystemHelpers.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

class CommandFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setJobNotificationSinkForTesting([](const JobNotification&) {});
        setSleepInhibitorForTesting({[] { return std::optional<quint32>(1); }, [](quint32) { return true; }});
        setFailureLogOpenerForTesting([this](const QString& path) {
            openedLogs << path;
            return true;
        });
        AppController::initialize();
        controller = std::make_unique<AppController>(fakes.factory());
        controller->awakeFromNib();
        controller->window->show();
        controller->window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window));
    }

    void TearDown() override
    {
        // Every job and console ends before the controller goes.
        EXPECT_TRUE(waitFor([&] { return controller->listFileJobWindows.isEmpty() && !openConsole(); }, 30000));
        controller.reset();
        setJobNotificationSinkForTesting({});
        setSleepInhibitorForTesting({});
        setFailureLogOpenerForTesting({});
    }

    FileViewController* leftView() const { return fakes.left->tabs.at(0).get(); }
    FileViewController* rightView() const { return fakes.right->tabs.at(0).get(); }

    // The panes show the folders; the left list has the focus.
    void showFolders(const QString& left, const QString& right)
    {
        ASSERT_TRUE(leftView()->chDir(left));
        ASSERT_TRUE(rightView()->chDir(right));
        focus(fakes.left->lists.at(0));
    }

    // A job panel or a dialog took the activation; the commands act on the
    // main window's list.
    void focus(QWidget* list)
    {
        controller->window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window));
        list->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == list; }));
    }

    // Marks the named rows of the view (reloading it first, as its watch
    // would) and puts the cursor on the first.
    void mark(FileViewController* view, const QStringList& names)
    {
        ASSERT_TRUE(view->chDir(QString()));
        std::vector<std::shared_ptr<FileData>> selection;
        qint64 cursor = -1;
        const FileViewController::Rows& rows = view->listFiles();
        for (const QString& name : names)
            for (size_t row = 0; row < rows.size(); ++row)
                if (rows[row]->getFileName() == name) {
                    selection.push_back(rows[row]);
                    if (cursor < 0)
                        cursor = qint64(row);
                }
        ASSERT_EQ(selection.size(), size_t(names.size()));
        fakes.views->selections[view] = selection;
        fakes.views->cursors[view] = cursor;
    }

    // The console window still open, if any.
    static ConsolePanel* openConsole()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* console = qobject_cast<ConsolePanel*>(top); console && console->isVisible())
                return console;
        return nullptr;
    }
    // Waits until the console's program has ended; the console, or null when
    // it closed by itself.
    static ConsolePanel* consoleAfterRun()
    {
        EXPECT_TRUE(waitFor([] { return !openConsole() || !openConsole()->bWorking; }, 60000));
        return openConsole();
    }

    // The senders the commands tell apart: the main menu's item, the
    // context menu's item of the same command, the function-key button.
    static QObject* mainMenuItem(const char* action) { return menuItemWithAction(QString::fromLatin1(action)); }
    QObject* contextMenuItem(const char* action) const
    {
        return menuItemWithActionInMenu(QString::fromLatin1(action), controller->menuPopup());
    }

    FakePanesFactory fakes;
    std::unique_ptr<AppController> controller;
    QStringList openedLogs;
};
