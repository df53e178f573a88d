// The tree's outline, its walk to a folder and its synchronisation with the
// lists.
#include "panes/TreePaneController.h"

#include "model/ColorFont.h"
#include "model/Settings.h"
#include "panes/DirData.h"
#include "panes/DirTreeModel.h"
#include "panes/FileListView.h"
#include "panes/FileViewController.h"
#include "panes/ImageAndTextCell.h"
#include "panes/TreeView.h"
#include "util/PathHelpers.h"

#include <QDeadlineTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMutex>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

namespace {

constexpr int kPassIntervalMs = 500;

// A row out of sight comes to the middle, where what lies around it shows;
// a deep row's name, far to the right in the narrow tree, comes into view
// too, not only its line.
void scrollRowIntoView(QTreeView* tree, const QModelIndex& index)
{
    const QRect row = tree->visualRect(index);
    const QRect room = tree->viewport()->rect();
    if (row.top() < 0 || row.bottom() > room.bottom())
        tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    QScrollBar* sideways = tree->horizontalScrollBar();
    const int left = tree->visualRect(index).left();
    if (left < 0 || left > room.width() * 2 / 3)
        sideways->setValue(sideways->value() + left - tree->indentation());
}

} // namespace

// What the thread and the main thread share; it outlives whichever of the
// two lets go last.
struct TreePaneContoller::SyncState {
    QMutex mutex;
    // The thread's sleep: woken early only to quit or when the tree is shown
    // or hidden.
    QWaitCondition wake;
    // A pass the thread handed to the main thread has ended.
    QWaitCondition passDone;
    bool quitting = false;
    bool passPending = false;
    // Held by the thread for each pass; nothing else takes it.
    QMutex condition;
    std::atomic<quint64> passes{0};
    // Read by the thread: the tree's drag state, while the tree lives.
    std::atomic<bool> dragging{false};
};

class TreePaneContoller::SyncThread : public QThread {
public:
    SyncThread(std::shared_ptr<SyncState> state, TreePaneContoller* controller)
        : state_(std::move(state))
        , controller_(controller)
    {
    }

protected:
    void run() override
    {
        QMutexLocker locker(&state_->mutex);
        while (!state_->quitting) {
            if (!appSettings->isShowingTree()) {
                // Hidden: asleep until the tree is shown or the program ends.
                state_->wake.wait(&state_->mutex);
                continue;
            }
            const QDeadlineTimer deadline(kPassIntervalMs);
            while (!state_->quitting && !deadline.hasExpired())
                if (!state_->wake.wait(&state_->mutex, deadline))
                    break;
            if (state_->quitting)
                break;
            // The previous pass may still be running on the main thread (a
            // list loading a large folder): one pass at a time.
            while (state_->passPending && !state_->quitting)
                state_->passDone.wait(&state_->mutex);
            if (state_->quitting || !appSettings->isShowingTree())
                continue;
            locker.unlock();
            pass();
            locker.relock();
        }
    }

private:
    void pass()
    {
        QMutexLocker condition(&state_->condition);
        if (state_->dragging.load())
            return;
        {
            QMutexLocker locker(&state_->mutex);
            if (state_->quitting)
                return;
            state_->passPending = true;
        }
        ++state_->passes;
        // The pass is posted, not awaited here: the thread waits for its end
        // before the next one, and a quit never waits on the main thread.
        std::shared_ptr<SyncState> state = state_;
        QMetaObject::invokeMethod(
            controller_,
            [state, controller = controller_] {
                bool run = false;
                {
                    QMutexLocker locker(&state->mutex);
                    run = !state->quitting;
                }
                if (run)
                    controller->syncPass();
                QMutexLocker locker(&state->mutex);
                state->passPending = false;
                state->passDone.wakeAll();
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<SyncState> state_;
    TreePaneContoller* controller_;
};

TreePaneContoller::TreePaneContoller(TreePaneHost* host, DirData* root, QObject* parent)
    : QObject(parent)
    , host_(host)
    , model_(new DirTreeModel(root, this))
    , sync_(std::make_shared<SyncState>())
{
    treeView_ = new TreeView(this);
    treeView_->setObjectName(QStringLiteral("treeView"));
    treeView_->setAccessibleName(tr("Folder Tree"));
    treeView_->setModel(model_);
    treeView_->setItemDelegate(new ImageAndTextCell(treeView_));
    connect(treeView_, &QTreeView::doubleClicked, this, [this] { doubleClickInTable(); });
    // Clicking a triangle opens a row the model may not have read yet.
    connect(treeView_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        model_->readNode(model_->nodeForIndex(index));
    });
    buildMenu();
    reloadConfigAll();
    const QModelIndex top = model_->indexForNode(model_->root());
    model_->readNode(model_->root());
    treeView_->expand(top);
    threadSync_ = std::make_unique<SyncThread>(sync_, this);
    // The name the thread shows to the system (its comm), so that its wake-ups
    // can be counted from outside.
    threadSync_->setObjectName(QStringLiteral("TreeSync"));
}

TreePaneContoller::~TreePaneContoller()
{
    stopSync();
    delete treeView_.data();
    delete menuPopup_;
}

TreeView* TreePaneContoller::treeView() const { return treeView_; }

void TreePaneContoller::initSync()
{
    if (threadSync_ && !threadSync_->isRunning() && !threadSync_->isFinished())
        threadSync_->start(QThread::IdlePriority);
}

void TreePaneContoller::stopSync()
{
    {
        QMutexLocker locker(&sync_->mutex);
        sync_->quitting = true;
        sync_->wake.wakeAll();
        sync_->passDone.wakeAll();
    }
    if (threadSync_)
        threadSync_->wait();
}

void TreePaneContoller::treeVisibilityChanged()
{
    QMutexLocker locker(&sync_->mutex);
    sync_->wake.wakeAll();
}

quint64 TreePaneContoller::passesRequested() const { return sync_->passes.load(); }

void TreePaneContoller::setDropDragging(bool dragging) { sync_->dragging = dragging; }

void TreePaneContoller::syncPass()
{
    if (!treeView_)
        return;
    if (treeView_->bDropDragging())
        return;
    QWidget* responder = host_->firstResponder();
    if (auto* list = qobject_cast<FileListView*>(responder)) {
        auto* view = dynamic_cast<FileViewController*>(list->handler());
        if (view && !view->isThumbnialView())
            syncPath(view->currentPath());
    } else if (responder && responder == treeView_) {
        syncPath2();
    }
}

// --- Walking ---------------------------------------------------------------------------

void TreePaneContoller::rereadNode(DirData* node)
{
    const QModelIndex index = model_->indexForNode(node);
    const bool expanded = treeView_->isExpanded(index);
    rereadKeepingSelection(node);
    if (expanded)
        treeView_->expand(index);
}

void TreePaneContoller::rereadKeepingSelection(DirData* node)
{
    // A re-read makes new nodes of the children, so a selected folder below
    // would lose its row; the selection is taken to its new node instead.
    const DirData* selected = selectedItem();
    bool below = false;
    for (const DirData* up = selected ? selected->parent() : nullptr; up && !below; up = up->parent())
        below = up == node;
    const QString keep = below ? selected->fullPath() : QString();
    model_->refreshNode(node);
    if (!below)
        return;
    const QSignalBlocker quiet(treeView_->selectionModel());
    treeView_->selectionModel()->clearSelection();
    DirData* current = model_->root();
    for (const QString& component : keep.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        model_->readNode(current);
        treeView_->expand(model_->indexForNode(current));
        if (!(current = current->childNamed(component)))
            break;
    }
    if (current)
        selectItem(current);
    treeView_->viewport()->update();
}

DirData* TreePaneContoller::walkTo(const QString& path)
{
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!path.startsWith(QLatin1Char('/')) || components.isEmpty())
        return nullptr;
    DirData* current = model_->root();
    for (const QString& component : components) {
        model_->readNode(current);
        treeView_->expand(model_->indexForNode(current));
        DirData* next = current->childNamed(component);
        if (!next) {
            // Made since this level was read, perhaps: one more look.
            rereadKeepingSelection(current);
            treeView_->expand(model_->indexForNode(current));
            next = current->childNamed(component);
        }
        if (!next)
            return nullptr;
        current = next;
    }
    return current;
}

DirData* TreePaneContoller::refresh(const QString& path)
{
    if (path == QLatin1String("/"))
        return model_->root();
    DirData* target = walkTo(path);
    if (target)
        rereadNode(target);
    return target;
}

bool TreePaneContoller::gotoPath(const QString& path, bool reread)
{
    if (path == QLatin1String("/")) {
        selectItem(model_->root());
        return true;
    }
    DirData* target = walkTo(path);
    if (!target)
        return false;
    if (reread)
        rereadNode(target);
    selectItem(target);
    return true;
}

void TreePaneContoller::syncPath(const QString& path)
{
    const DirData* selected = selectedItem();
    if (!selected || selected->fullPath() != path)
        gotoPath(path, false);
}

void TreePaneContoller::syncPath2()
{
    DirData* node = selectedItem();
    const quint64 seen = node ? node->serial() : 0;
    if (seen == lastSeenSelection_)
        return;
    lastSeenSelection_ = seen;
    if (node && isDirectoryPath(node->fullPath())) {
        FileViewController* view = host_->lastFileView();
        // A list that already shows the folder is left as it is: opening it
        // again would only reload it.
        if (view && view->currentPath() != node->fullPath())
            view->chDir(node->fullPath());
        return;
    }
    // The folder went away (or nothing is selected): its parent takes its
    // place, and the next pass opens that in the list.
    DirData* up = node && node->parent() ? node->parent() : model_->root();
    rereadNode(up);
    selectItem(up);
}

DirData* TreePaneContoller::selectedItem() const
{
    if (!treeView_ || !treeView_->selectionModel())
        return nullptr;
    const QModelIndexList rows = treeView_->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : model_->nodeForIndex(rows.first());
}

void TreePaneContoller::selectItem(DirData* node)
{
    if (!node)
        return;
    for (DirData* above = node->parent(); above; above = above->parent())
        if (!treeView_->isExpanded(model_->indexForNode(above)))
            return;
    const QModelIndex index = model_->indexForNode(node);
    treeView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                           | QItemSelectionModel::Rows);
    // The column takes its new width (and the sideways scroll bar its place)
    // only at the next layout; the row is brought into view after it.
    QTimer::singleShot(0, treeView_, [tree = treeView_, row = QPersistentModelIndex(index)] {
        if (tree && row.isValid())
            scrollRowIntoView(tree, row);
    });
}

// --- The outline's actions -------------------------------------------------------------------

void TreePaneContoller::doubleClickInTable()
{
    DirData* node = selectedItem();
    if (!node)
        return;
    const QModelIndex index = model_->indexForNode(node);
    if (treeView_->isExpanded(index)) {
        treeView_->collapse(index);
    } else {
        model_->readNode(node);
        treeView_->expand(index);
    }
}

void TreePaneContoller::reloadConfigAll()
{
    const ColorFont& theme = *appColorFont;
    QPalette colors = treeView_->palette();
    colors.setColor(QPalette::Base, theme.backgroundColor());
    colors.setColor(QPalette::Text, theme.textColor());
    treeView_->setPalette(colors);
    treeView_->setFont(theme.fontDefault());
    // Uniform heights let a folder of thousands of rows lay out at once; the
    // cell gives the theme's row height.
    treeView_->setUniformRowHeights(true);
    treeView_->doItemsLayout();
    treeView_->viewport()->update();
}

bool TreePaneContoller::keyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Tab || (event->modifiers() & ~Qt::KeypadModifier))
        return true;
    if (FileViewController* view = host_->lastFileView())
        if (QWidget* list = view->currentView())
            list->setFocus(Qt::TabFocusReason);
    return false;
}
