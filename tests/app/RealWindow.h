#pragma once
// The main window with its real panes, each with one tab on a folder, shown
// and active, the left list focused: the start of the tests that need the
// whole window.
#include "support/TempTree.h"

#include "app/AppController.h"
#include "app/AppPanes.h"
#include "app/MainWindow.h"
#include "model/FileViewSetting.h"
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "panes/PaneController.h"

#include <QTest>
#include <gtest/gtest.h>

struct RealWindow {
    std::unique_ptr<AppController> controller;
    PaneController* left = nullptr;
    PaneController* right = nullptr;

    // Settings the test needs (the tree, thumbnails) are set before.
    ::testing::AssertionResult start(const QString& leftFolder, const QString& rightFolder)
    {
        appSettings->setLeftPaneViews({FileViewSetting(leftFolder)});
        appSettings->setRightPaneViews({FileViewSetting(rightFolder)});
        appSettings->setLeftSelTab(0);
        appSettings->setRightSelTab(0);
        controller = std::make_unique<AppController>(appPanesFactory());
        controller->awakeFromNib();
        controller->window->resize(1000, 700);
        controller->window->show();
        controller->window->activateWindow();
        if (!QTest::qWaitForWindowActive(controller->window))
            return ::testing::AssertionFailure() << "the window did not become active";
        left = qobject_cast<PaneController*>(controller->leftPane->view());
        right = qobject_cast<PaneController*>(controller->rightPane->view());
        if (!left || !right)
            return ::testing::AssertionFailure() << "no panes";
        if (!waitFor([&] { return left->fileViewController()->currentPath() == leftFolder; }))
            return ::testing::AssertionFailure() << "the left pane did not open " << leftFolder.toStdString();
        left->fileView()->setFocus(Qt::OtherFocusReason);
        if (!waitFor([&] { return controller->fileViewController() == left->fileViewController(); }))
            return ::testing::AssertionFailure() << "the left list did not take the focus";
        return ::testing::AssertionSuccess();
    }
};
