#pragma once
// The progress bar of the file jobs: a determinate bar that writes its
// percentage over itself, or an indeterminate one that runs while a job
// counts, and that reports a click. The shell's toolbar job indicator is one
// of these too, listening to its click.
//
// The range is kept in doubles: a job's bytes overflow the int range of
// QProgressBar as soon as it copies more than 2 GiB.
#include <QWidget>

class QMouseEvent;
class QPainter;
class QTimer;

class ActionProgress : public QWidget {
    Q_OBJECT
public:
    explicit ActionProgress(QWidget* parent = nullptr);

    double minValue() const { return minValue_; }
    double maxValue() const { return maxValue_; }
    double doubleValue() const { return value_; }
    void setMinValue(double value);
    void setMaxValue(double value);
    void setDoubleValue(double value);

    // Indeterminate: no value, only a running stripe while animated.
    bool isIndeterminate() const { return indeterminate_; }
    void setIndeterminate(bool indeterminate);
    // Runs or stops the indeterminate stripe (a determinate bar ignores it).
    bool isAnimating() const { return animating_; }
    void startAnimation();
    void stopAnimation();

    // The text drawn over a determinate bar: "50%", "12.3%"; empty for an
    // indeterminate bar, a value of 0, or an empty range.
    QString percentText() const;
    // The number part alone: "%d" of a whole percentage, else "%.1f".
    static QString percentNumber(double percent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Taken from the desktop's appearance when the bar is made.
    bool bDarkMode = false;
    // A press inside the bar waits for its release to count as a click.
    bool bMouseDowned = false;

Q_SIGNALS:
    // A press and release on the bar. Connect directly: the event lives only
    // during the emission.
    void ActionProgress_mouseClicked(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawPercentText(QPainter& painter, const QString& text);

    double minValue_ = 0.0;
    double maxValue_ = 100.0;
    double value_ = 0.0;
    bool indeterminate_ = false;
    bool animating_ = false;
    int stripePhase_ = 0;
    QTimer* stripeTimer_ = nullptr;
};

// The small spinning indicator that turns while a job runs.
class WaitWheel : public QWidget {
    Q_OBJECT
public:
    explicit WaitWheel(QWidget* parent = nullptr);

    bool isAnimating() const { return animating_; }
    void startAnimation();
    void stopAnimation();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool animating_ = false;
    int step_ = 0;
    QTimer* timer_ = nullptr;
};
