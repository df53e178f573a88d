#pragma once
// A label of the recommendation panel: its text in its own font, colour and
// alignment with a soft shadow, centred vertically in its bounds.
#include <QLabel>

class MyTextCell : public QLabel {
    Q_OBJECT
public:
    explicit MyTextCell(QWidget* parent = nullptr);

    // The text's colour (the palette's window text until set).
    void setTextColor(const QColor& color);
    // The rectangle the text is drawn in: its top is the bounds' top plus
    // half of what the text leaves free, less 1, and it is that much lower.
    QRectF titleRectForBounds(const QRectF& bounds) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textFlags() const;
};
