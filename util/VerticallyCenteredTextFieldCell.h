#pragma once
// A one-line text label whose text sits centred vertically, one point above
// the exact centre, as the table cells and info fields draw it.
#include <QLabel>

class VerticallyCenteredTextFieldCell : public QLabel {
    Q_OBJECT
public:
    explicit VerticallyCenteredTextFieldCell(QWidget* parent = nullptr);

    // The rectangle the text is drawn in: bounds moved down so that a text of
    // textHeight is centred 1 point above the middle, y = bounds y +
    // (bounds height - textHeight) / 2 - 1, and shortened by as much as y moved.
    static QRectF titleRectForBounds(const QRectF& bounds, qreal textHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
};
