#pragma once
// A percentage gauge drawn flat: a rounded track, a rounded bar as wide as
// the value, and the text prefix followed by the percentage in its middle
// ("HDD 42%"). Above 90 % the bar takes its alarm colour.
//
// It is a progress bar underneath, so screen readers read its value; the
// drawn text is also its accessible description.
#include <QProgressBar>
#include <QString>

class LevelIndicator : public QProgressBar {
    Q_OBJECT
public:
    explicit LevelIndicator(QWidget* parent = nullptr);

    // The text before the percentage; none by default.
    QString strPrefix() const { return strPrefix_; }
    void setStrPrefix(const QString& prefix);

    // The value in whole percent of the range, truncated.
    int percent() const;
    // strPrefix, the percentage and "%": "HDD 42%", or "42%" without a prefix.
    QString text() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateDescription();

    QString strPrefix_;
    bool dark_ = false;
};
