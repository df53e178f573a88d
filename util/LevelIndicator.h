#pragma once
// The percentage gauge of the toolbar (processor and memory load) and of each
// file view's status line (its volume): a flat rounded bar under a centred
// text such as "CPU 42%", drawn in an alarm colour above 90 %.
//
// The range and value are the progress bar's (the owners use 0 to 100); the
// accessible description is the drawn text, so screen readers and tests read
// what a person sees. Main thread only.
#include <QProgressBar>

class LevelIndicator : public QProgressBar {
    Q_OBJECT
public:
    explicit LevelIndicator(QWidget* parent = nullptr);

    // The text drawn before the percentage ("CPU ", "RAM ", "HDD "); none
    // at first.
    QString strPrefix() const { return strPrefix_; }
    void setStrPrefix(const QString& prefix);

    // Takes the value; a change is drawn with the next update of the window,
    // together with the other gauges that changed, never at once.
    void setValue(int value);

    // value x 100 / maximum, truncated; 0 for an empty range.
    int percent() const;
    // From 91 % on the bar takes the alarm colour.
    bool isAlarm() const { return percent() > 90; }
    // "<prefix><p>%", or "<p>%" without a prefix.
    QString text() const override;

    // The appearance the gauge is drawn for: taken from the desktop when the
    // gauge is made and again when the palette changes.
    bool bDarkMode = false;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The flat form: background, bar and text in the bounds.
    void drawRectCustom(QPainter& painter, const QRectF& bounds);

private:
    void updateDescription();

    QString strPrefix_;
};
