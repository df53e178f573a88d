/*
 * Paints a progress bar and a spinner by hand from a few stored fields. Setters and animation
 * calls change those fields and request a repaint with update(); the paint handlers only read
 * them. Each widget owns a timer that advances a phase or step while it runs. The bar's timer runs
 * only while the bar is both indeterminate and animating, so those two can be set in either order.
 */
#include "jobs/ActionProgress.h"

#include "util/SystemHelpers.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// The style draws the bar on an int scale; this many steps are finer than
// any bar is wide.
constexpr int kStyleSteps = 10000;
constexpr int kStripeIntervalMs = 40;
constexpr int kWheelIntervalMs = 80;
constexpr int kWheelSpokes = 12;

} // namespace

ActionProgress::ActionProgress(QWidget* parent)
    : QWidget(parent)
    , bDarkMode(isDarkMode())
    , stripeTimer_(new QTimer(this))
{
    setAccessibleName(tr("Progress"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    stripeTimer_->setInterval(kStripeIntervalMs);
    connect(stripeTimer_, &QTimer::timeout, this, [this] {
        // The phase is the percentage of one sweep done; at 40 ms a step, a full sweep takes 4
        // seconds.
        stripePhase_ = (stripePhase_ + 1) % 100;
        update();
    });
}

void ActionProgress::setMinValue(double value)
{
    minValue_ = value;
    update();
}

void ActionProgress::setMaxValue(double value)
{
    maxValue_ = value;
    update();
}

void ActionProgress::setDoubleValue(double value)
{
    value_ = value;
    update();
}

void ActionProgress::setIndeterminate(bool indeterminate)
{
    indeterminate_ = indeterminate;
    // The animating flag survives a switch to determinate, so a bar made indeterminate again
    // resumes its stripe without another startAnimation().
    if (indeterminate_ && animating_)
        stripeTimer_->start();
    else
        stripeTimer_->stop();
    update();
}

void ActionProgress::startAnimation()
{
    animating_ = true;
    // On a determinate bar only the flag is recorded; the timer would repaint an unchanging
    // picture.
    if (indeterminate_)
        stripeTimer_->start();
    update();
}

void ActionProgress::stopAnimation()
{
    animating_ = false;
    stripeTimer_->stop();
    update();
}

QString ActionProgress::percentNumber(double percent)
{
    // Wholeness is tested before rounding: 50.0 gives "50" and 12.34 gives "12.3", but 99.96 gives
    // "100.0".
    if (percent == std::trunc(percent))
        return QString::number(static_cast<long long>(percent));
    return QString::asprintf("%.1f", percent);
}

QString ActionProgress::percentText() const
{
    // An empty range would divide by zero; it has no percentage to show.
    if (indeterminate_ || value_ == 0.0 || maxValue_ == 0.0 || !std::isfinite(value_))
        return QString();
    // The share is of the maximum alone, so it agrees with the painted fill when the minimum is 0:
    // 30 of 120 reads "25%".
    return percentNumber(value_ * 100.0 / maxValue_) + QLatin1Char('%');
}

QSize ActionProgress::sizeHint() const
{
    return QSize(200, 20);
}

QSize ActionProgress::minimumSizeHint() const
{
    return QSize(40, 16);
}

void ActionProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionProgressBar option;
    option.initFrom(this);
    option.minimum = 0;
    option.maximum = kStyleSteps;
    option.textVisible = false;
    option.state |= QStyle::State_Horizontal;

    if (indeterminate_) {
        // Only the empty groove comes from the style; the moving stripe is drawn here, so a
        // stopped bar shows a bare groove.
        option.progress = 0;
        style()->drawControl(QStyle::CE_ProgressBarGroove, &option, &painter, this);
        if (animating_) {
            // A stripe a quarter of the bar wide sweeps across it.
            const QRectF groove = rect().adjusted(2, 2, -2, -2);
            const qreal stripe = groove.width() / 4.0;
            // The stripe starts wholly left of the groove and leaves at its right edge. In a bar
            // 200 wide the groove is 196 and the stripe 49, so x runs from -47 at phase 0 to 75.5
            // at phase 50; the clip hides whatever lies outside.
            const qreal x = groove.left() - stripe + (groove.width() + stripe) * stripePhase_ / 100.0;
            painter.save();
            painter.setClipRect(groove);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette().color(QPalette::Highlight));
            painter.drawRoundedRect(QRectF(x, groove.top(), stripe, groove.height()), 3, 3);
            painter.restore();
        }
        return;
    }

    const double span = maxValue_ - minValue_;
    double fraction = span > 0.0 ? (value_ - minValue_) / span : 0.0;
    // The finite test comes first because clamp lets NaN through and lround has no defined result
    // for it. A quarter done becomes step 2500.
    fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    option.progress = static_cast<int>(std::lround(fraction * kStyleSteps));
    style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);

    const QString text = percentText();
    if (!text.isEmpty())
        drawPercentText(painter, text);
}

void ActionProgress::drawPercentText(QPainter& painter, const QString& text)
{
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(12);
    const QFontMetricsF metrics(font);
    const qreal textWidth = metrics.horizontalAdvance(text);
    const qreal textHeight = metrics.height();
    const QRectF bounds = rect();

    // Centred, one pixel below the exact centre; the outline is the text
    // shifted right, up and up-right, so it reads on any fill colour.
    const qreal x = (bounds.width() - textWidth) / 2.0 + bounds.x();
    const qreal top = (bounds.height() - textHeight) / 2.0 + bounds.y() + 1.0;
    const qreal baseline = top + metrics.ascent();

    const QColor textColor = bDarkMode ? Qt::white : Qt::black;
    const QColor outlineColor = bDarkMode ? Qt::black : Qt::white;
    // The outline copies go down first so the text proper covers them where they overlap.
    painter.setFont(font);
    painter.setPen(outlineColor);
    painter.drawText(QPointF(x + 1, baseline), text);
    painter.drawText(QPointF(x + 1, baseline - 1), text);
    painter.drawText(QPointF(x, baseline - 1), text);
    painter.setPen(textColor);
    painter.drawText(QPointF(x, baseline), text);
}

void ActionProgress::mousePressEvent(QMouseEvent* event)
{
    bMouseDowned = true;
    // Accepting the press keeps it from the parent and makes Qt deliver the matching release to
    // this widget.
    event->accept();
}

void ActionProgress::mouseReleaseEvent(QMouseEvent* event)
{
    const bool clicked = bMouseDowned;
    bMouseDowned = false;
    event->accept();
    if (clicked)
        Q_EMIT ActionProgress_mouseClicked(event);
}

// --- WaitWheel -----------------------------------------------------------------

WaitWheel::WaitWheel(QWidget* parent)
    : QWidget(parent)
    , timer_(new QTimer(this))
{
    setAccessibleName(tr("Working"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_->setInterval(kWheelIntervalMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kWheelSpokes;
        update();
    });
}

void WaitWheel::startAnimation()
{
    animating_ = true;
    timer_->start();
    update();
}

void WaitWheel::stopAnimation()
{
    // The step is kept, so the wheel resumes at the spoke where it stopped.
    animating_ = false;
    timer_->stop();
    update();
}

QSize WaitWheel::sizeHint() const
{
    return QSize(16, 16);
}

void WaitWheel::paintEvent(QPaintEvent*)
{
    // Like the platform's spinner, it is hidden while it does not turn.
    if (!animating_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor color = palette().color(QPalette::WindowText);
    for (int i = 0; i < kWheelSpokes; ++i) {
        // The spoke at the current step is darkest; the others fade behind it.
        const int age = (step_ - i + kWheelSpokes) % kWheelSpokes;
        // At step 3, spoke 3 has age 0 and is opaque, spoke 2 has 11/12 opacity, and spoke 4, with
        // age 11, has 1/12.
        color.setAlphaF(1.0 - age / static_cast<double>(kWheelSpokes));
        painter.setPen(QPen(color, side / 10.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
        // The origin is the widget's centre, so the same upward line, turned 30 degrees each pass,
        // makes the whole wheel.
        painter.rotate(360.0 / kWheelSpokes);
    }
}
