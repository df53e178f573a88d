#pragma once
// A file view with its widgets as a tab holds them (the list and the grid,
// the grid's bar, the sort pop-up), in a window on screen.
#include "panes/FileViewController.h"

#include <QComboBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

template <class View>
class ShownFileViews {
public:
    ~ShownFileViews()
    {
        for (const auto& view : views)
            view->uninstallFileMonitor();
    }

    // A new view of the folder in a window of that size.
    std::shared_ptr<View> show(const QString& folder, QSize size = QSize(700, 600))
    {
        auto view = FileViewController::create<View>();
        auto window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(view->viewStack(), 1);
        layout->addWidget(view->thumbnailBar());
        layout->addWidget(view->popupSortBy());
        window->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(view->chDir(folder));
        views.push_back(view);
        windows.push_back(std::move(window));
        return view;
    }

    std::vector<std::shared_ptr<View>> views;
    std::vector<std::unique_ptr<QWidget>> windows;
};
