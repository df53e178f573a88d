/*
 * Paints a progress bar by hand as a background, a filled part and a label, using the range and
 * value that QProgressBar keeps. A new value passes through setValue, whose valueChanged signal
 * refreshes the accessible description, while the painting waits for a scheduled update. The label
 * and the description both come from text(), so they agree. bDarkMode selects the colours of all
 * three layers.
 */
#include "util/LevelIndicator.h"

#include "util/SystemHelpers.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 4.0;

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

void fillRounded(QPainter& painter, const QRectF& rect, const QColor& color)
{
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.fillPath(path, color);
}

} // namespace

LevelIndicator::LevelIndicator(QWidget* parent) : QProgressBar(parent), bDarkMode(isDarkMode())
{
    setRange(0, 100);
    // A new progress bar holds -1, one below its minimum, which the label would show as "-1%".
    setValue(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QProgressBar::valueChanged, this, &LevelIndicator::updateDescription);
    // The value was set before the connection existed, so the first description is made here.
    updateDescription();
}

// Hides the base method, which is not virtual: a call through a QProgressBar pointer skips this
// one. The base ignores values outside the range.
void LevelIndicator::setValue(int value)
{
    if (value == this->value())
        return;
    // The progress bar would repaint on the spot, and the toolbar's two
    // gauges would reach the display one after the other at every tick.
    const bool enabled = updatesEnabled();
    setUpdatesEnabled(false);
    QProgressBar::setValue(value);
    // Puts back the state found, so updates that were off before the call stay off.
    setUpdatesEnabled(enabled);
    if (enabled)
        update();
}

void LevelIndicator::setStrPrefix(const QString& prefix)
{
    if (prefix == strPrefix_)
        return;
    strPrefix_ = prefix;
    updateDescription();
    update();
}

int LevelIndicator::percent() const
{
    if (maximum() == 0)
        return 0;
    // Widened before multiplying so that large values cannot overflow. 2 of 3 gives 66, and 909 of
    // 1000 gives 90, which is not yet an alarm.
    return int(qint64(value()) * 100 / maximum());
}

QString LevelIndicator::text() const
{
    return strPrefix_ + QString::number(percent()) + QLatin1Char('%');
}

QSize LevelIndicator::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Measured with the widest percentage, not the current one, so the size does not change as the
    // value moves.
    return QSize(qMax(80, metrics.horizontalAdvance(strPrefix_ + QStringLiteral("100%")) + 12),
                 qMax(16, metrics.height() + 2));
}

QSize LevelIndicator::minimumSizeHint() const { return sizeHint(); }

void LevelIndicator::updateDescription()
{
    // Each change is an event for screen readers; most ticks change nothing.
    const QString description = text();
    if (description != accessibleDescription())
        setAccessibleDescription(description);
}

void LevelIndicator::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        bDarkMode = isDarkMode();
    QProgressBar::changeEvent(event);
}

void LevelIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawRectCustom(painter, QRectF(rect()));
}

void LevelIndicator::drawRectCustom(QPainter& painter, const QRectF& bounds)
{
    fillRounded(painter, bounds, bDarkMode ? QColor(Qt::gray) : QColor(Qt::white));

    const double range = maximum() == 0 ? 0.0 : double(value()) / double(maximum());
    // The fraction is not truncated as the label is: 455 of 1000 fills 45.5 % of the width under
    // "45%". The bound keeps a value below zero from giving a negative width.
    const double width = bounds.width() * qBound(0.0, range, 1.0);
    if (width > 0) {
        QColor bar;
        if (isAlarm())
            bar = bDarkMode ? QColor(Qt::red) : QColor(Qt::yellow);
        else
            bar = bDarkMode ? rgb(0, 0.49, 0.98) : rgb(0.36, 0.78, 0.37);
        fillRounded(painter, QRectF(bounds.x(), bounds.y(), width, bounds.height()), bar);
    }

    const QString label = text();
    const QFontMetricsF metrics(font());
    const QSizeF size(metrics.horizontalAdvance(label), metrics.height());
    // Half of the spare space goes before the text: a label 50 wide in bounds of 80 starts 15 from
    // the left.
    const QPointF origin(bounds.x() + (bounds.width() - size.width()) / 2,
                         bounds.y() + (bounds.height() - size.height()) / 2);
    painter.setPen(bDarkMode ? QColor(Qt::white) : rgb(0.15, 0.15, 0.15));
    painter.setFont(font());
    painter.drawText(QRectF(origin, size), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label);
}
