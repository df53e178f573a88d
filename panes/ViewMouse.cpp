/*
 * Turns the raw mouse and drag events of an item view into calls on its handler and draws the
 * rubber band. A left press is offered to the handler first: its answer either holds the press as
 * a possible drag or starts a band over the viewport. Later moves then stretch the band or, past a
 * minimum distance, start the drag, and the release clears both. Incoming drags pass one
 * acceptance test on enter, on move and again on the drop itself.
 */
#include "panes/ViewMouse.h"

#include "panes/FileListView.h"
#include "platform/ClipboardFileList.h"
#include "platform/FileStatus.h"
#include "util/SystemHelpers.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// The band's look, in points: the line width, and the dashes whose phase runs
// once round in the period.
constexpr qreal kBandWidth = 2;
constexpr qreal kBandDashOn = 10;
constexpr qreal kBandDashOff = 5;
constexpr int kBandPeriodMs = 750;

// Two spellings of one folder (a link, a second mount) are the same folder.
bool isSameFolder(const QString& first, const QString& second)
{
    // Links are followed, so the folders behind them are compared. If either status can't be read
    // the answer is no, and the drop is not refused on this ground.
    const auto a = platform::fileStatus(first, platform::LinkMode::Follow);
    const auto b = platform::fileStatus(second, platform::LinkMode::Follow);
    return a && b && a->device == b->device && a->inode == b->inode;
}

bool offersFileNames(const QMimeData* data)
{
    return data
           && (data->hasFormat(QStringLiteral("text/uri-list"))
               || data->hasFormat(QString::fromLatin1(platform::fileListMimeType)));
}

} // namespace

// --- The band ------------------------------------------------------------------------------

RubberBand::RubberBand(QWidget* area, const QColor& color)
    : QWidget(area)
    , color_(color)
    , animation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("shapeLayer"));
    // The band covers the whole viewport; without this it would take the moves and the release
    // that the gesture depends on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(area->rect());
    animation_->setStartValue(0.0);
    // The end value is one full dash and gap, 10 + 5 = 15, where the pattern looks as it does at
    // 0, so the restart of the loop does not show as a jump.
    animation_->setEndValue(kBandDashOn + kBandDashOff);
    animation_->setDuration(kBandPeriodMs);
    animation_->setLoopCount(-1);
    QObject::connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        phase_ = value.toReal();
        update();
    });
    animation_->start();
    show();
}

RubberBand::~RubberBand() = default;

void RubberBand::setPoints(const QPointF& start, const QPointF& current)
{
    start_ = start;
    current_ = current;
    // The viewport may have changed size since the last move; fitting the band to it again keeps
    // the band's coordinates equal to the viewport's.
    setGeometry(parentWidget()->rect());
    update();
}

// Hides QWidget::rect(), which is not virtual: through a RubberBand this is the rectangle the user
// has pulled, not the area of the widget.
QRectF RubberBand::rect() const { return rectFromPoints(start_, current_); }

void RubberBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, kBandWidth);
    // Qt counts dashes and their offset in line widths.
    pen.setDashPattern({kBandDashOn / kBandWidth, kBandDashOff / kBandWidth});
    // In line widths the pattern is 5 on and 2.5 off, and a phase of 15 becomes 7.5, exactly one
    // pattern.
    pen.setDashOffset(phase_ / kBandWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The outline begins at the press point, so the dashes are anchored there whichever way the
    // band is pulled. From (10, 10) to (4, 30) the corners are (10, 10), (10, 30), (4, 30), (4,
    // 10).
    const QPolygonF path({start_, QPointF(start_.x(), current_.y()), current_, QPointF(current_.x(), start_.y())});
    painter.drawPolygon(path);
}

// --- The gestures ------------------------------------------------------------------------

ViewMouse::ViewMouse(QAbstractItemView* view, Kind kind) : view_(view), kind_(kind)
{
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    // Qt's own item dragging stays off because move() starts drags through the handler.
    view->setDragEnabled(false);
    view->setDragDropMode(QAbstractItemView::DropOnly);
}

ViewMouseEvent ViewMouse::eventOf(QMouseEvent* event, int clickCount) const
{
    ViewMouseEvent out;
    out.button = event->button();
    out.modifiers = event->modifiers();
    out.position = event->position();
    out.windowPosition = event->scenePosition();
    out.clickCount = clickCount;
    return out;
}

// Ends a band if there is one. Deleting the widget clears the QPointer by itself, so calling this
// without a band does no harm.
void ViewMouse::removeBand()
{
    shapeStartPoint_ = QPointF(-1, -1);
    delete shapeLayer_.data();
}

// Answers false on every path, so the view's own press handling does not run on top of the
// handler's cursor and marks.
bool ViewMouse::press(QMouseEvent* event)
{
    // Other buttons neither move the cursor nor start anything; the context
    // menu comes with its own event.
    if (!handler_ || event->button() != Qt::LeftButton)
        return false;
    const ViewMouseEvent down = eventOf(event, 1);
    if (handler_->mouseDown(down)) {
        removeBand();
        mouseDownEvent_ = down;
        return false;
    }
    removeBand();
    shapeStartPoint_ = down.position;
    shapeLayer_ = new RubberBand(view_->viewport(), handler_->bandColor());
    shapeLayer_->setPoints(shapeStartPoint_, shapeStartPoint_);
    return false;
}

bool ViewMouse::doubleClick(QMouseEvent* event)
{
    if (!handler_ || event->button() != Qt::LeftButton)
        return false;
    // Both gestures are dropped first, so moving with the second click held starts neither a band
    // nor a drag; the handler's answer to mouseDown is ignored for the same reason.
    removeBand();
    mouseDownEvent_.reset();
    // The second click goes through the file view like the first; the double
    // click itself is delivered also on empty space, where the list opens the
    // quick menu.
    handler_->mouseDown(eventOf(event, 2));
    return true;
}

void ViewMouse::move(QMouseEvent* event)
{
    if (!handler_)
        return;
    // A band in progress takes the move for itself; the drag test below is reached only without
    // one.
    if (shapeStartPoint_.x() != -1 && shapeStartPoint_.y() != -1 && shapeLayer_) {
        const QPointF current = event->position();
        shapeLayer_->setPoints(shapeStartPoint_, current);
        handler_->selectItemsInRect(rectFromPoints(shapeStartPoint_, current));
        return;
    }
    if (!mouseDownEvent_ || !(event->buttons() & Qt::LeftButton))
        return;
    // Straight-line distance in window coordinates: 3 right and 4 down is a length of 5, just
    // enough to start the drag.
    if (QLineF(mouseDownEvent_->windowPosition, event->scenePosition()).length() < kDragDistance)
        return;
    const QPointF pressedAt = mouseDownEvent_->position;
    // Cleared before the handler is called, so one press can't start a second drag if further
    // moves arrive while the first is running.
    mouseDownEvent_.reset();
    handler_->startDragOfSelection(view_, pressedAt);
}

// Releasing any button ends the band and forgets the held press, but only the left button is
// reported to the handler, whose answer decides whether the view's own release handling runs.
bool ViewMouse::release(QMouseEvent* event)
{
    removeBand();
    bool standard = false;
    if (handler_ && event->button() == Qt::LeftButton)
        standard = handler_->mouseUp(eventOf(event, 1));
    mouseDownEvent_.reset();
    return standard;
}

void ViewMouse::contextMenu(QContextMenuEvent* event)
{
    event->accept();
    if (!handler_)
        return;
    // A click reaches the area that shows the items; the menu key, the view.
    const QPoint position = event->reason() == QContextMenuEvent::Mouse
                                ? event->pos()
                                : view_->viewport()->mapFromGlobal(event->globalPos());
    handler_->menuForEvent(view_, position, event->globalPos());
}

// --- Drops -------------------------------------------------------------------------------------

bool ViewMouse::accepts(QDropEvent* event) const
{
    return acceptsDrag(event->source(), event->mimeData());
}

bool ViewMouse::acceptsDrag(const QObject* source, const QMimeData* data) const
{
    if (!handler_ || !offersFileNames(data))
        return false;
    // A drag may name either the view or its viewport as its source, so both are compared. A drag
    // from another program has a null source and passes here and through the cast below.
    if (source == view_ || source == view_->viewport())
        return false;
    // A list refuses what another list drags out of the very folder it shows:
    // the copy would land on its own items.
    if (kind_ == Kind::List)
        if (auto* list = qobject_cast<const FileListView*>(source); list && list->mouse().handler())
            if (isSameFolder(list->mouse().handler()->dropFolder(), handler_->dropFolder()))
                return false;
    return true;
}

void ViewMouse::dragEnter(QDragMoveEvent* event) { dragMove(event); }

void ViewMouse::dragMove(QDragMoveEvent* event)
{
    if (!accepts(event)) {
        event->ignore();
        return;
    }
    // The answer is a link or a copy, never a move, so the source isn't told to remove its
    // originals. accept() keeps this action, where acceptProposedAction() would put the proposed
    // one back.
    event->setDropAction(dropAsksForLink(event) ? Qt::LinkAction : Qt::CopyAction);
    event->accept();
}

void ViewMouse::dragLeave()
{
    mouseDownEvent_.reset();
    view_->viewport()->update();
}

void ViewMouse::drop(QDropEvent* event)
{
    mouseDownEvent_.reset();
    // Asked again because the folders may have changed since the last move. It also ensures that
    // handler_ is set for the call at the end.
    if (!accepts(event)) {
        event->ignore();
        return;
    }
    const bool link = dropAsksForLink(event);
    event->setDropAction(link ? Qt::LinkAction : Qt::CopyAction);
    event->accept();
    // Only a drag started in this program names its source.
    handler_->performDragOperation(event->mimeData(), event->source() != nullptr, link);
}

bool dropAsksForLink(const QDropEvent* event)
{
    // possibleActions() is a set of flags and is compared whole: a source offering copy and link
    // with copy proposed gives false, one offering link alone gives true.
    return event->proposedAction() == Qt::LinkAction || event->possibleActions() == Qt::LinkAction;
}
