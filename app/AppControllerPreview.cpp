// The preview window over the pane opposite the active list, and the
// floating preview panel that the find window asks for.
#include "app/AppController.h"

#include "app/MainWindow.h"
#include "dialogs/FormatPanel.h"
#include "dialogs/ResizePanel.h"
#include "dialogs/SearchPanel.h"
#include "dialogs/SearchResultModel.h"
#include "panes/FileCaches.h"
#include "panes/FileViewController.h"
#include "panes/OpenItems.h"
#include "panes/PreviewPanelWindow.h"
#include "panes/QuickLookPanel.h"
#include "platform/FileStatus.h"
#include "platform/NativeName.h"
#include "util/PathComponents.h"
#include "util/PathHelpers.h"
#include "util/WindowExtensions.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <functional>

namespace {

// The part of the widget its ancestors leave visible, in the coordinates of
// the window: its own rectangle clipped by each enclosing widget.
QRect visibleRectInWindow(const QWidget* widget, const QWidget* window)
{
    if (!widget || !window || !widget->isVisibleTo(window))
        return QRect();
    QRect visible(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget* above = widget->parentWidget(); above && above != window; above = above->parentWidget())
        visible &= QRect(above->mapTo(window, QPoint(0, 0)), above->size());
    return visible.intersected(window->rect());
}

// Calls back whenever a watched widget changes its size or place.
class GeometryWatch : public QObject {
public:
    explicit GeometryWatch(std::function<void()> changed) : changed_(std::move(changed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            changed_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> changed_;
};

} // namespace

// The dialog over the preview window, which is no window of its own.
void centreOver(QWidget* dialog, const QWidget* over)
{
    if (over && over->isVisible())
        dialog->move(centeredOrigin(QRect(over->mapToGlobal(QPoint(0, 0)), over->size()),
                                    dialog->frameGeometry().size()));
}

// What the preview window asks of the shell.
class QuickLookBridge : public QuickLookHost {
public:
    explicit QuickLookBridge(AppController* controller) : controller_(controller) {}
    FileViewController* fileViewController() override { return controller_->fileViewController(); }
    void showQuickLookSelectedItem(bool show) override { controller_->showQuickLookSelectedItem(show); }

    bool hasImageDialogs() const override { return true; }
    std::optional<ResizeChoice> runResizePanel(QWidget* over, qint64 widthSrc, qint64 heightSrc) override
    {
        ResizePanel panel(mainWindow);
        panel.widthSrc = widthSrc;
        panel.heightSrc = heightSrc;
        panel.showWindow();
        centreOver(&panel, over);
        if (panel.runModalForWindow() != 1)
            return std::nullopt;
        return ResizeChoice{panel.radioPercentage->isChecked(), panel.percentageValue(), panel.widthValue(),
                            panel.heightValue()};
    }
    std::optional<qint64> runFormatPanel(QWidget* over) override
    {
        FormatPanel panel(mainWindow);
        panel.showWindow();
        centreOver(&panel, over);
        if (panel.runModalForWindow() != 1)
            return std::nullopt;
        return panel.typeFormat;
    }

private:
    AppController* controller_;
};

struct AppController::PreviewState {
    explicit PreviewState(AppController* controller)
        : bridge(controller)
        , paneWatch([controller] { controller->placeQuickLook(); })
    {
    }
    ~PreviewState()
    {
        // Both windows go with the state whose bridge they call.
        delete ownPanel.data();
        if (panel) {
            panel->handleEvent = nullptr;
            panel->panelClosed = nullptr;
            delete panel.data();
        }
    }

    QuickLookBridge bridge;
    QPointer<QuickLookPanel> ownPanel;
    QPointer<PreviewPanelWindow> panel;
    GeometryWatch paneWatch;
};

AppController::PreviewState& AppController::previewState()
{
    if (!preview_) {
        preview_ = std::make_shared<PreviewState>(this);
        // The file views' own timers make the window follow the cursor. A
        // pane that changes its size under a visible window takes the window
        // with it, whatever moved it: the window's size, the divider, the
        // tree shown or hidden (whose layout the split view finishes only
        // after the command), new widths from the preferences.
        for (PaneAccess* pane : {leftPane.get(), rightPane.get()})
            if (pane && pane->view())
                pane->view()->installEventFilter(&preview_->paneWatch);
    }
    return *preview_;
}

// --- The own preview window -----------------------------------------------------------

void AppController::cmdView(QObject*) { showQuickLookSelectedItem(true); }

QRect AppController::quickLookFrameOver(FileViewController* view) const
{
    QWidget* shown = view && fileViews_ ? fileViews_->currentView(view) : nullptr;
    // The whole tab under the pane's bars: the list or the grid with its
    // status line, the nearest enclosing tab view.
    for (QWidget* above = shown; above; above = above->parentWidget())
        if (above->objectName() == QLatin1String("tabView")) {
            shown = above;
            break;
        }
    const QRect visible = visibleRectInWindow(shown, window);
    if (visible.isEmpty())
        return QRect();
    return visible.adjusted(1, 1, -1, -1);
}

void AppController::showQuickLookSelectedItem(bool show)
{
    if (!show && !isQuickLookVisible())
        return;
    FileViewController* active = fileViewController();
    if (!active || !fileViews_)
        return;
    const qint64 cursor = fileViews_->selectedIndex(active);
    const FileViewController::Rows& rows = active->listFiles();
    if (cursor < 0 || cursor >= qint64(rows.size()))
        return;
    const QString path = rows[std::size_t(cursor)]->getFullPath();

    PreviewState& state = previewState();
    if (!quickLookPanel) {
        quickLookPanel = new QuickLookPanel(&state.bridge, window);
        state.ownPanel = quickLookPanel;
    }
    quickLookPanel->setGeometry(quickLookFrameOver(anotherFileViewController(active)));

    // A folder whose preview the grid made shows that picture.
    std::optional<QImage> cached;
    if (const auto status = platform::fileStatus(path, platform::LinkMode::DoNotFollow))
        cached = filecaches::folderPreviewCache().find(filecaches::previewKey(path, status->mtimeSeconds));
    if (cached)
        quickLookPanel->setItemPath(path, *cached);
    else
        quickLookPanel->setItemPath(path);
    const QString name = platform::displayName(pathtext::lastComponent(path));
    quickLookPanel->setWindowTitle(name);
    quickLookPanel->setAccessibleName(name);
    if (show) {
        quickLookPanel->show();
        quickLookPanel->raise();
    }
}

bool AppController::isQuickLookVisible() const { return quickLookPanel && quickLookPanel->isVisible(); }

void AppController::closeQuickLook()
{
    if (isSwappingPanes || !quickLookPanel)
        return;
    quickLookPanel->setItemPath(QString());
}

void AppController::placeQuickLook()
{
    if (!isQuickLookVisible())
        return;
    if (FileViewController* active = fileViewController())
        quickLookPanel->setGeometry(quickLookFrameOver(anotherFileViewController(active)));
}

void AppController::swapQuickLookPanel()
{
    if (!isQuickLookVisible())
        return;
    quickLookPanel->setGeometry(quickLookFrameOver(fileViewController()));
    quickLookPanel->raise();
}

// --- The preview panel of another window ----------------------------------------------------

void AppController::showQuickLookPath(const QString& path, QWidget* owner)
{
    setQuickLookItemPath(path);
    showQuickLook();
    quickLookOwner = owner;
}

void AppController::setQuickLookItemPath(const QString& path)
{
    quickLookItemPath = path;
    if (previewPanel && previewPanel->isVisible())
        previewPanel->showItem(pathExists(quickLookItemPath) ? quickLookItemPath : QString());
}

void AppController::showQuickLook()
{
    PreviewState& state = previewState();
    if (!state.panel) {
        state.panel = new PreviewPanelWindow(window);
        centerIn(state.panel, window);
        state.panel->handleEvent = [this](QKeyEvent* event) { return previewPanelHandleEvent(event); };
        // The panel gives up its controller: the window that asked for it
        // comes back to the front.
        state.panel->panelClosed = [this] {
            previewPanel.clear();
            if (quickLookOwner) {
                quickLookOwner->raise();
                quickLookOwner->activateWindow();
            }
        };
    }
    previewPanel = state.panel;
    previewPanel->showItem(pathExists(quickLookItemPath) ? quickLookItemPath : QString());
    if (!previewPanel->isVisible()) {
        previewPanel->show();
        previewPanel->raise();
        previewPanel->activateWindow();
    }
}

void AppController::hideQuickLook()
{
    quickLookOwner.clear();
    if (preview_ && preview_->panel)
        preview_->panel->hide();
}

bool AppController::previewPanelHandleEvent(QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    QWidget* target = nullptr;
    if (auto* search = qobject_cast<SearchPanel*>(quickLookOwner.data()))
        target = search->resultView;
    else if (FileViewController* view = fileViewController(); view && fileViews_)
        target = fileViews_->currentView(view);
    if (!target)
        return false;

    const Qt::KeyboardModifiers modifiers = event->modifiers();
    auto* table = qobject_cast<QAbstractItemView*>(target);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        QKeyEvent copy(QEvent::KeyPress, event->key(), modifiers, event->text());
        QCoreApplication::sendEvent(target, &copy);
        return true;
    }
    case Qt::Key_Left:
        if (table)
            (modifiers & Qt::ControlModifier) ? selectFirstItem(table)
            : (modifiers & Qt::AltModifier)   ? selectPrevPageItem(table)
                                              : selectPrevItem(table);
        return true;
    case Qt::Key_Right:
        if (table)
            (modifiers & Qt::ControlModifier) ? selectLastItem(table)
            : (modifiers & Qt::AltModifier)   ? selectNextPageItem(table)
                                              : selectNextItem(table);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (pathExists(quickLookItemPath)) {
            if (modifiers & Qt::ControlModifier)
                openWithWorkspace(quickLookItemPath);
            if (previewPanel)
                previewPanel->close();
        }
        return false;
    default:
        return false;
    }
}
