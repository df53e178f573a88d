/*
 * Stands in for the controller's pane and file-view interfaces, answering from fields that tests
 * set and recording requests in lists and counters. FakePanesFactory gives the controller two
 * creation callbacks and keeps raw pointers to what they build. The file-view access has to be
 * created before the panes, because a pane registers its tabs' views in it. startController then
 * makes, wakes and shows a controller over these fakes, after which tests steer it through the
 * kept pointers and giveFocus.
 */
#pragma once
// Two panes the controller can route through without the real tab bar and
// lists: each pane is a widget holding a path field and one focusable "list"
// per tab, over real file views. Tests set the selection of a view and the
// pane's flags directly, and read back what the controller asked.
#include "app/AppController.h"
#include "app/MainWindow.h"
#include "panes/FileViewController.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <map>

// Declared ahead because FakePane takes a pointer to it, while its constructor needs the complete
// type and is therefore defined below both classes.
class FakeFileViews;

class FakePane : public PaneAccess {
public:
    explicit FakePane(FakeFileViews* views, int tabCount = 2);

    QWidget* view() const override { return root.get(); }
    // A negative selected means no tab and gives null here and in fileView(); an index past the
    // last tab makes at() throw.
    FileViewController* fileViewController() const override
    {
        return selected >= 0 ? tabs.at(size_t(selected)).get() : nullptr;
    }
    QWidget* fileView() const override { return selected >= 0 ? lists.at(size_t(selected)) : nullptr; }
    void saveSetting() override { ++saveSettingCalls; }
    bool isUnmountable() const override { return unmountable; }
    bool canReopenClosedTab() const override { return closedTabs; }
    // Fills both lists in step, but selectNextTab, refresh and closeCurrentTab append to performed
    // alone, so equal indexes match only while those have not been called. A sender without a tag
    // property records 0, which keeps it apart from the -1 for no sender.
    void perform(const QString& action, QObject* sender) override
    {
        performed << action;
        performedTags << (sender ? sender->property("tag").toLongLong() : -1);
    }
    void clickVolumesPopup() override { ++volumePopupClicks; }
    void updateTabViewPath(const QString& path) override { updatedPaths << path; }
    void reloadConfigAll() override {}
    void selectNextTab(bool backwards) override { performed << (backwards ? "previousTab" : "nextTab"); }
    void refreshVolumes() override { ++volumeRefreshes; }
    void updateVolumeBar() override { ++volumeBarUpdates; }
    void refresh() override { performed << QStringLiteral("refresh"); }
    void addNewTab(QObject*, bool afterSel) override
    {
        newTabs << (afterSel ? QStringLiteral("after selected") : QStringLiteral("at end"));
    }
    // The path and the position share one entry: "/x" with afterSel set is recorded as "/x after
    // selected".
    void addNewTab(QObject*, const QString& path, bool afterSel) override
    {
        newTabs << path + (afterSel ? QStringLiteral(" after selected") : QStringLiteral(" at end"));
    }
    // Reports success but leaves tabs, lists and selected as they were.
    bool closeCurrentTab() override
    {
        performed << QStringLiteral("closeCurrentTab");
        return true;
    }

    // Owns pathField and the lists through Qt parenthood, so those raw pointers are valid as long
    // as root lives.
    std::unique_ptr<QWidget> root;
    QLineEdit* pathField = nullptr;
    std::vector<std::shared_ptr<FileViewController>> tabs;
    std::vector<QWidget*> lists;
    int selected = 0;
    bool unmountable = false;
    bool closedTabs = false;
    int saveSettingCalls = 0;
    int volumePopupClicks = 0;
    QStringList performed;
    QList<qint64> performedTags; // the sender's tag for each performed action, -1 without sender
    QStringList updatedPaths;
    QStringList newTabs;
    int volumeRefreshes = 0;
    int volumeBarUpdates = 0;
};

class FakeFileViews : public FileViewAccess {
public:
    // Matches the exact list widget; the path field or a child widget finds nothing and gives
    // null.
    FileViewController* fileViewOfWidget(const QWidget* widget) const override
    {
        const auto found = views.find(widget);
        return found == views.end() ? nullptr : found->second;
    }
    // Searches the map backwards by view. The cast removes a const that comes from the key type;
    // the list widgets were created non-const.
    QWidget* currentView(FileViewController* view) const override
    {
        for (const auto& [widget, owner] : views)
            if (owner == view)
                return const_cast<QWidget*>(widget);
        return nullptr;
    }
    std::vector<std::shared_ptr<FileData>> selectedItems(FileViewController* view) const override
    {
        const auto found = selections.find(view);
        return found == selections.end() ? std::vector<std::shared_ptr<FileData>>{} : found->second;
    }
    // A view whose cursor was not set answers -1, so a test that needs a cursor row must store one
    // in cursors.
    qint64 selectedIndex(FileViewController* view) const override
    {
        const auto found = cursors.find(view);
        return found == cursors.end() ? -1 : found->second;
    }
    bool selectItem(FileViewController*, const QString& fileName) override
    {
        selectedNames << fileName;
        return true;
    }
    void sortByColumn(FileViewController*, const QString& column, bool toggle) override
    {
        sorts << column + (toggle ? QStringLiteral(" toggle") : QString());
    }
    void popupMenu(FileViewController*) override {}
    void reloadData(FileViewController* view) override { reloaded.push_back(view); }
    void updateThumbnailSize(FileViewController*) override {}

    // Filled by the FakePane constructor. Neither pointer owns anything: the views live through
    // the pane's tabs and the widgets through its root.
    std::map<const QWidget*, FileViewController*> views;
    std::map<FileViewController*, std::vector<std::shared_ptr<FileData>>> selections;
    std::map<FileViewController*, qint64> cursors;
    QStringList selectedNames;
    QStringList sorts;
    std::vector<FileViewController*> reloaded;
};

// Builds the path field above a stack with one page per tab. Changing selected later does not
// switch the stack, which stays on its first page.
inline FakePane::FakePane(FakeFileViews* views, int tabCount) : root(std::make_unique<QWidget>())
{
    auto* layout = new QVBoxLayout(root.get());
    pathField = new QLineEdit(root.get());
    layout->addWidget(pathField);
    auto* stack = new QStackedWidget(root.get());
    layout->addWidget(stack);
    for (int i = 0; i < tabCount; ++i) {
        auto view = FileViewController::create();
        auto* list = new QWidget(stack);
        list->setFocusPolicy(Qt::StrongFocus);
        stack->addWidget(list);
        views->views[list] = view.get();
        tabs.push_back(view);
        lists.push_back(list);
    }
}

// The controller over two fake panes; the fakes stay reachable.
struct FakePanesFactory {
    // Null until the callbacks run. The objects belong to whoever receives the unique_ptr, so
    // these pointers must not be used after that owner is gone.
    FakePane* left = nullptr;
    FakePane* right = nullptr;
    FakeFileViews* views = nullptr;

    // The callbacks capture this, so the FakePanesFactory must stay alive and in place for as long
    // as they may be called.
    PanesFactory factory()
    {
        PanesFactory result;
        result.createFileViewAccess = [this] {
            auto access = std::make_unique<FakeFileViews>();
            // Taken before the move below, which leaves access null.
            views = access.get();
            return std::unique_ptr<FileViewAccess>(std::move(access));
        };
        // Needs views to be set already, since the pane's constructor writes into it.
        result.createPane = [this](PaneSide side) {
            auto pane = std::make_unique<FakePane>(views);
            (side == PaneSide::Left ? left : right) = pane.get();
            return std::unique_ptr<PaneAccess>(std::move(pane));
        };
        return result;
    }
};

inline std::shared_ptr<FileData> fakeItem(const QString& dir, const QString& fileName,
                                          qint64 type = FileDataTypeFile)
{
    // Splits at the last dot: "a.tar.gz" becomes "a.tar" and "gz". A dot at position 0 does not
    // count, so ".profile" keeps its whole name and gets an empty extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString name = dot > 0 ? fileName.left(dot) : fileName;
    const QString ext = dot > 0 ? fileName.mid(dot + 1) : QString();
    return std::make_shared<FileData>(dir, name, ext, 0, QDateTime::currentDateTimeUtc(), 0, type, QImage(),
                                      FileData::AddedDate{});
}

// The controller over the fakes, as the program has it once its window is
// up: made, awake, its window shown and active. Null when the window never
// became active.
inline std::unique_ptr<AppController> startController(FakePanesFactory& fakes)
{
    AppController::initialize();
    auto controller = std::make_unique<AppController>(fakes.factory());
    controller->awakeFromNib();
    controller->window->show();
    controller->window->activateWindow();
    // Activation arrives through the event loop, so it has to be waited for. On failure the
    // controller is destroyed on return, and the pointers in fakes must not be used.
    if (!QTest::qWaitForWindowActive(controller->window))
        return nullptr;
    return controller;
}

// Gives the widget the keyboard focus; NO when it did not get it in time.
inline bool giveFocus(QWidget* widget)
{
    // The focus change may need the event loop, hence the wait of up to five seconds for this
    // exact widget.
    widget->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }, 5000);
}
