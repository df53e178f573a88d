/*
 * Fills the exposed part of the widget with one fixed opaque colour, whatever the palette.
 */
#include "dialogs/MyView.h"

#include <QPaintEvent>
#include <QPainter>

MyView::MyView(QWidget* parent) : QWidget(parent) {}

QColor MyView::fillColor() { return QColor::fromRgbF(0.18f, 0.21f, 0.24f, 1.0f); }

void MyView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), fillColor());
}
