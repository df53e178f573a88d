/*
 * Paints a tile in layers: a highlight tint, the cell's picture and texts, then the focus frame.
 * setTile copies the texts into the button's own and accessible texts and asks for a repaint; a
 * change made through cell() does neither.
 */
#include "dialogs/MyButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

MyButton::MyButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint when the pointer enters or leaves, which the underMouse() test in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
}

void MyButton::setTile(const QString& title, const QString& subtitle, const QImage& picture)
{
    cell_.title = title;
    cell_.alternateTitle = subtitle;
    cell_.image = picture;
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    update();
}

QSize MyButton::sizeHint() const { return QSize(280, 64); }

void MyButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF frame(rect());
    // The tile itself is flat; hovering or pressing it only lightens it.
    if (isDown() || underMouse()) {
        QColor hover = palette().color(QPalette::Highlight);
        // A pressed tile is usually hovered too, so isDown() is asked first and gives the stronger
        // tint.
        hover.setAlphaF(isDown() ? 0.25f : 0.12f);
        painter.fillRect(frame, hover);
    }
    cell_.drawInteriorWithFrame(painter, frame, palette());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void MyButton::keyPressEvent(QKeyEvent* event)
{
    // Return opens the tile as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
