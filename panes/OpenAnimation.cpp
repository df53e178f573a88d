/*
 * Plays a short zoom of a picture over a widget and cleans up after itself. A mouse-transparent
 * child widget paints the picture fitted to its current size, so animating its geometry is enough
 * to scale it, while an opacity effect fades it. Both animations run in one group with the same
 * duration.
 */
#include "panes/OpenAnimation.h"

#include "util/Geometry.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

// A 100 x 20 frame ends at 300 x 60 with ThreeTimes and at 200 x 40 with Double. Halves round
// down, so a width of 25 grows by 12 on each side, to 49.
QRect zoomEndFrame(const QRect& frame, ZoomGrowth growth)
{
    const int dx = growth == ZoomGrowth::ThreeTimes ? frame.width() : frame.width() / 2;
    const int dy = growth == ZoomGrowth::ThreeTimes ? frame.height() : frame.height() / 2;
    return frame.adjusted(-dx, -dy, dx, dy);
}

ZoomImageView::ZoomImageView(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture)
{
    // Only a picture over the rows: clicks and keys still reach the list.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void ZoomImageView::paintEvent(QPaintEvent*)
{
    const QRectF target = aspectFitRect(QRectF(QPointF(0, 0), QSizeF(picture_.size())), QRectF(rect()));
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
}

ZoomImageView* playZoomAnimation(QWidget* over, const QImage& picture, const QRect& frame, ZoomGrowth growth)
{
    if (!over || picture.isNull())
        return nullptr;
    auto* view = new ZoomImageView(picture, over);
    view->setGeometry(frame);
    // Window opacity works on top-level windows only, so a child widget needs an effect to fade.
    auto* opacity = new QGraphicsOpacityEffect(view);
    opacity->setOpacity(1.0);
    view->setGraphicsEffect(opacity);
    view->show();
    view->raise();

    // The group belongs to the image view, so a view that goes while the
    // zoom runs takes its animation with it.
    auto* group = new QParallelAnimationGroup(view);
    auto* grow = new QPropertyAnimation(view, "geometry", group);
    grow->setDuration(kZoomDurationMs);
    grow->setStartValue(frame);
    grow->setEndValue(zoomEndFrame(frame, growth));
    auto* fade = new QPropertyAnimation(opacity, "opacity", group);
    fade->setDuration(kZoomDurationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    group->addAnimation(grow);
    group->addAnimation(fade);
    // The group that emits this signal is a child of the view, so the view is deleted later, from
    // the event loop, and not inside the signal. The pointer returned below is dead after that.
    QObject::connect(group, &QAbstractAnimation::finished, view, [view] {
        view->hide();
        view->deleteLater();
    });
    group->start();
    return view;
}
