#pragma once
// The folder tree's outline: one column of folder names over the DirData
// model. Keys go to its controller first; a right-click focuses the tree,
// selects the row under the pointer (or nothing) and shows the controller's
// menu. Dragged file lists may be dropped on it: while a drag hovers,
// bDropDragging is set (the synchronisation pauses), the row under the
// pointer is selected, and a row the pointer stays on for a second expands.
//
// Main thread only.
#include <QBasicTimer>
#include <atomic>
#include <QPersistentModelIndex>
#include <QTreeView>

class TreePaneContoller;

class TreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TreeView(TreePaneContoller* controller, QWidget* parent = nullptr);

    // YES while a drag hovers over the tree; read by the synchronisation
    // thread.
    bool bDropDragging() const { return dropDragging_.load(); }

    // How long the pointer of a drag must stay on one row before it expands.
    static constexpr int kHoverExpandMs = 1000;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The row under a drag becomes the selected and current row where it is.
    void selectInPlace(const QModelIndex& index);
    void endDrag();

    TreePaneContoller* controller_;
    std::atomic<bool> dropDragging_{false};
    // The row under the drag and the timer that started when it got there.
    QPersistentModelIndex hoverIndex_;
    QBasicTimer hoverTimer_;
};
