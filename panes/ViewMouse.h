#pragma once
// The mouse of the two views of a file view, the list and the thumbnail grid,
// which share it whole: clicks that move the cursor and mark, the rubber band
// that marks what it touches, dragging the selection out as a file list, the
// drops of file lists into the view's folder, and the context menu.
//
// The view decides nothing itself: each press, release, band and drop is
// asked of its file view (ViewMouseHandler, which FileViewController
// implements). A gesture is a band or a drag, never both: the band needs a
// press on empty space, the drag a single click on an item.
//
// Main thread only.
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <Qt>
#include <optional>

class QAbstractItemView;
class QContextMenuEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QMouseEvent;
class QVariantAnimation;

// A press or release as the file view reads it; positions are in the
// coordinates of the area that shows the items (the view's viewport) and of
// the window.
struct ViewMouseEvent {
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers;
    QPointF position;
    QPointF windowPosition;
    int clickCount = 1;
};

// Which view a drag comes from and in which folder its items are, for the
// list's refusal of drags out of the folder it shows itself.
class ViewMouseHandler {
public:
    virtual ~ViewMouseHandler() = default;
    // YES: the press goes on as a click (the cursor and marks changed, a drag
    // may follow); NO: a rubber band starts.
    virtual bool mouseDown(const ViewMouseEvent& event) = 0;
    // YES: the view's own release handling runs.
    virtual bool mouseUp(const ViewMouseEvent& event) = 0;
    // Marks exactly what the band touches (view coordinates).
    virtual void selectItemsInRect(const QRectF& rect) = 0;
    // Drags the selection out of the view; the press was at pressPosition.
    virtual void startDragOfSelection(QWidget* source, const QPointF& pressPosition) = 0;
    // The folder the view shows; drops go there.
    virtual QString dropFolder() = 0;
    // A drop of file names: link when the desktop offers to link only.
    virtual void performDragOperation(const QMimeData* data, bool fromThisProcess, bool link) = 0;
    // A right-click or the menu key at the position.
    virtual void menuForEvent(QWidget* view, const QPointF& position, const QPoint& globalPosition) = 0;
    // The theme's cursor colour: the band's.
    virtual QColor bandColor() = 0;
};

// The band: a closed dashed rectangle from the start point to the pointer,
// 2 wide, dashes 10 on and 5 off whose phase runs from 0 to 15 in 0.75 s
// without end, for as long as the band exists. It lies over the items and
// lets every event through.
class RubberBand : public QWidget {
    Q_OBJECT
public:
    RubberBand(QWidget* area, const QColor& color);
    ~RubberBand() override;
    void setPoints(const QPointF& start, const QPointF& current);
    QRectF rect() const;
    qreal dashPhase() const { return phase_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QPointF start_;
    QPointF current_;
    qreal phase_ = 0;
    QVariantAnimation* animation_;
};

class ViewMouse {
public:
    // The pixels the pointer must move from the press before a drag starts.
    static constexpr qreal kDragDistance = 5;

    enum class Kind { List, Thumbnails };
    ViewMouse(QAbstractItemView* view, Kind kind);

    void setHandler(ViewMouseHandler* handler) { handler_ = handler; }
    ViewMouseHandler* handler() const { return handler_; }

    // Each answers whether the view's own handling should run as well.
    bool press(QMouseEvent* event);
    bool doubleClick(QMouseEvent* event);
    void move(QMouseEvent* event);
    bool release(QMouseEvent* event);
    void contextMenu(QContextMenuEvent* event);

    void dragEnter(QDragMoveEvent* event);
    void dragMove(QDragMoveEvent* event);
    void dragLeave();
    void drop(QDropEvent* event);

    // Whether a drag from that source (a view of this program, or null for
    // another program) offering that data may drop here: never from this
    // view itself, and for a list never from another list that shows the
    // same folder.
    bool acceptsDrag(const QObject* source, const QMimeData* data) const;

    // Where a band started, (-1, -1) without one; the band itself.
    QPointF shapeStartPoint() const { return shapeStartPoint_; }
    RubberBand* shapeLayer() const { return shapeLayer_; }
    // The press held as the start of a possible drag.
    bool holdsMouseDown() const { return mouseDownEvent_.has_value(); }

private:
    ViewMouseEvent eventOf(QMouseEvent* event, int clickCount) const;
    bool accepts(QDropEvent* event) const;
    void removeBand();

    QAbstractItemView* view_;
    Kind kind_;
    ViewMouseHandler* handler_ = nullptr;
    std::optional<ViewMouseEvent> mouseDownEvent_;
    QPointF shapeStartPoint_{-1, -1};
    QPointer<RubberBand> shapeLayer_;
};

// The drag's operation as this desktop states it: the desktop proposes Link
// when the user holds Ctrl and Shift, or the source offers linking only.
bool dropAsksForLink(const QDropEvent* event);
