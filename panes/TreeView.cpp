#include "panes/TreeView.h"

#include "panes/DirData.h"
#include "panes/DirTreeModel.h"
#include "panes/TreePaneController.h"
#include "platform/ClipboardFileList.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace {

// What a drop may carry: our own file list, or the desktop's file URIs.
bool offersFileList(const QMimeData* data)
{
    return data
        && (data->hasFormat(QString::fromLatin1(platform::fileListMimeType))
            || data->hasFormat(QStringLiteral("text/uri-list")));
}

} // namespace

TreeView::TreeView(TreePaneContoller* controller, QWidget* parent) : QTreeView(parent), controller_(controller)
{
    setHeaderHidden(true);
    // Deep folders scroll sideways instead of losing their names.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    // The hover that opens a row is ours: Qt's restarts with every move of
    // the pointer inside the row and closes rows that are open.
    setAutoExpandDelay(-1);
}

bool TreeView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Tab would move the focus along the window's chain before
        // keyPressEvent sees it; the controller decides where it goes.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && !controller_->keyDown(key))
            return true;
        break;
    }
    case QEvent::Show:
    case QEvent::Hide:
        controller_->treeVisibilityChanged();
        break;
    default:
        break;
    }
    return QTreeView::event(event);
}

void TreeView::keyPressEvent(QKeyEvent* event)
{
    if (controller_->keyDown(event))
        QTreeView::keyPressEvent(event);
}

void TreeView::contextMenuEvent(QContextMenuEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selectionModel()->clearSelection();
    if (QMenu* menu = controller_->menuPopup())
        menu->popup(event->globalPos());
}

void TreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!offersFileList(event->mimeData())) {
        event->ignore();
        return;
    }
    dropDragging_ = true;
    controller_->setDropDragging(true);
    setState(QAbstractItemView::DraggingState);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TreeView::dragMoveEvent(QDragMoveEvent* event)
{
    // The base class scrolls near the edges; whether the drop is taken is
    // decided here.
    QTreeView::dragMoveEvent(event);
    if (!offersFileList(event->mimeData())) {
        event->ignore();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        if (!selectionModel()->isSelected(index))
            selectInPlace(index);
        if (index != QModelIndex(hoverIndex_)) {
            hoverIndex_ = index;
            hoverTimer_.start(kHoverExpandMs, this);
        }
    } else {
        hoverIndex_ = QPersistentModelIndex();
        hoverTimer_.stop();
    }
    // A copy everywhere, over empty space too.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTreeView::dragLeaveEvent(event);
    endDrag();
    viewport()->update();
}

void TreeView::dropEvent(QDropEvent* event)
{
    endDrag();
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    const DirData* target = controller_->selectedItem();
    const std::optional<platform::PastedFileList> list =
        target ? platform::fileListFromDrop(event->mimeData(), event->source() != nullptr) : std::nullopt;
    if (!list) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The paste asks questions in modal boxes; the drag must be over first.
    QPointer<TreePaneContoller> controller(controller_);
    const QStringList paths = list->paths;
    const QString folder = target->fullPath();
    QTimer::singleShot(0, controller_, [controller, paths, folder] {
        if (controller)
            controller->dropFiles(paths, folder);
    });
}

void TreeView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != hoverTimer_.timerId()) {
        QTreeView::timerEvent(event);
        return;
    }
    hoverTimer_.stop();
    if (!dropDragging_ || !hoverIndex_.isValid())
        return;
    const QModelIndex index = hoverIndex_;
    if (auto* tree = qobject_cast<DirTreeModel*>(model()))
        tree->readNode(tree->nodeForIndex(index));
    expand(index);
}

void TreeView::selectInPlace(const QModelIndex& index)
{
    // A new current row scrolls itself into view, sideways too: a deep row
    // would jump to the tree's left edge under the pointer, and a row cut
    // by an edge would pull the next one under the pointer, row after row.
    // The drag scrolls only at the edges.
    const int sideways = horizontalScrollBar()->value();
    const int down = verticalScrollBar()->value();
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    horizontalScrollBar()->setValue(sideways);
    verticalScrollBar()->setValue(down);
}

void TreeView::endDrag()
{
    dropDragging_ = false;
    controller_->setDropDragging(false);
    hoverTimer_.stop();
    hoverIndex_ = QPersistentModelIndex();
}
