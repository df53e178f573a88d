#pragma once
// A colour well: a button that shows a colour and, when pressed, becomes
// the target of the one colour chooser of the program. The chooser is a
// non-modal QColorDialog; while the user drags in it every change reaches
// the well at once (colorChanged), and the well's owner decides how often
// the rest of the program hears of it.
#include <QColor>
#include <QPushButton>

class QColorDialog;

class ColorWell : public QPushButton {
    Q_OBJECT
public:
    explicit ColorWell(const QString& title, QWidget* parent = nullptr);
    ~ColorWell() override;

    QColor color() const { return color_; }
    // Shows the colour; nothing is announced, and an open chooser aimed at
    // this well shows it too.
    void setColor(const QColor& color);

    // Makes this well the chooser's target, showing its colour there when
    // the chooser is open.
    void activate();
    bool isActive() const;
    // Opens the chooser (made on first use) aimed at this well.
    void openChooser();

    // The chooser shared by every well; null before the first one opens.
    static QColorDialog* chooser();

Q_SIGNALS:
    // The user changed the colour in the chooser while this well was its
    // target.
    void colorChanged(ColorWell* well);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void takeChoice(const QColor& color);

    QColor color_;
};
