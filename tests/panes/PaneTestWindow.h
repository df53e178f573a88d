#pragma once
// Two panes side by side in a shown window, with a host that stands in for
// the application controller, and a mount table the test supplies.
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "panes/PaneController.h"
#include "panes/PaneHost.h"
#include "panes/TabData.h"
#include "platform/MountTable.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <memory>

class TestPaneHost : public PaneHost {
public:
    PaneController* left = nullptr;
    PaneController* right = nullptr;
    int quickLookCloses = 0;
    QStringList bookmarkCommands;
    // The window's commands that exist: none until a test names them, so a
    // stand-in never answers for a command the real window may disable.
    QSet<QString> availableCommands;
    std::unique_ptr<QMenu> eject = std::make_unique<QMenu>();

    PaneController* leftPane() const override { return left; }
    PaneController* rightPane() const override { return right; }
    void closeQuickLook() override { ++quickLookCloses; }
    QMenu* ejectMenu() const override { return eject.get(); }
    bool isCommandAvailable(const QString& action) const override { return availableCommands.contains(action); }
    void cmdAddBookmark(QObject*) override { bookmarkCommands << QStringLiteral("add"); }
    void cmdEditBookmark(QObject*) override { bookmarkCommands << QStringLiteral("edit"); }
    void cmdSyncBookmark(QObject*) override { bookmarkCommands << QStringLiteral("sync"); }
};

class PaneTestWindow {
public:
    // Makes both panes and, with start, starts them: each restores the tabs
    // saved for its side in appSettings.
    explicit PaneTestWindow(bool start = true)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        left = new PaneController(window.get());
        right = new PaneController(window.get());
        layout->addWidget(left);
        layout->addWidget(right);
        host.left = left;
        host.right = right;
        setPaneHost(&host);
        window->setGeometry(10, 40, 780, 500);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        if (start) {
            left->awakeFromNib();
            right->awakeFromNib();
        }
        // Lay the bars out as the event loop would once the window is up, and
        // let the restored background tabs read their folders.
        QCoreApplication::sendPostedEvents();
        QTest::qWaitFor([this] { return !left->hasPendingLoads() && !right->hasPendingLoads(); }, 10000);
    }
    ~PaneTestWindow()
    {
        window.reset();
        setPaneHost(nullptr);
    }

    TestPaneHost host;
    std::unique_ptr<QWidget> window;
    PaneController* left = nullptr;
    PaneController* right = nullptr;
};

// The folders of a pane's tabs, in tab order.
inline QStringList tabFolders(const PaneController* pane)
{
    QStringList folders;
    for (int i = 0; i < pane->numberOfTabViewItems(); ++i)
        folders << pane->tabViewItemAtIndex(i)->viewController()->currentPath();
    return folders;
}

// Saved tab states on these folders (sorted by name ascending).
inline QList<FileViewSetting> savedTabs(const QStringList& folders)
{
    QList<FileViewSetting> tabs;
    for (const QString& folder : folders)
        tabs.append(FileViewSetting(folder));
    return tabs;
}

// A mount table of "/" and the given extra entries, for the whole test.
class MountTableScope {
public:
    explicit MountTableScope(QList<platform::MountEntry> extra = {})
    {
        QList<platform::MountEntry> table = {{QStringLiteral("/"), QStringLiteral("/dev/fh-test-root"), QStringLiteral("ext4")}};
        table += extra;
        platform::setMountTableSource([table] { return table; });
    }
    ~MountTableScope() { platform::setMountTableSource({}); }
};
