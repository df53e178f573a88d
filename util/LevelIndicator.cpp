#include "util/LevelIndicator.h"

#include "util/SystemHelpers.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kCornerRadius = 4;
constexpr int kAlarmPercent = 90;

void fillRounded(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, kCornerRadius, kCornerRadius);
    painter.fillPath(path, colour);
}

} // namespace

LevelIndicator::LevelIndicator(QWidget* parent) : QProgressBar(parent), dark_(isDarkMode())
{
    setTextVisible(true);
    connect(this, &QProgressBar::valueChanged, this, [this] { updateDescription(); });
    updateDescription();
}

void LevelIndicator::setStrPrefix(const QString& prefix)
{
    strPrefix_ = prefix;
    updateDescription();
    update();
}

int LevelIndicator::percent() const
{
    const qint64 span = qint64(maximum()) - minimum();
    if (span <= 0)
        return 0;
    return int((qint64(value()) - minimum()) * 100 / span);
}

QString LevelIndicator::text() const
{
    return strPrefix_ + QString::number(percent()) + QLatin1Char('%');
}

void LevelIndicator::updateDescription()
{
    setAccessibleDescription(text());
}

void LevelIndicator::changeEvent(QEvent* event)
{
    QProgressBar::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        dark_ = isDarkMode();
}

void LevelIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    fillRounded(painter, bounds, dark_ ? QColor(Qt::gray) : QColor(Qt::white));

    const int p = percent();
    const qint64 span = qint64(maximum()) - minimum();
    const qreal fraction = span > 0 ? qreal(qint64(value()) - minimum()) / qreal(span) : 0.0;
    QColor bar;
    if (p <= kAlarmPercent)
        bar = dark_ ? QColor::fromRgbF(0, 0.49f, 0.98f) : QColor::fromRgbF(0.36f, 0.78f, 0.37f);
    else
        bar = dark_ ? QColor(Qt::red) : QColor(Qt::yellow);
    if (fraction > 0)
        fillRounded(painter, QRectF(bounds.x(), bounds.y(), bounds.width() * fraction, bounds.height()), bar);

    painter.setPen(dark_ ? QColor(Qt::white) : QColor::fromRgbF(0.15f, 0.15f, 0.15f));
    painter.setFont(font());
    painter.drawText(bounds, Qt::AlignCenter, text());
}
