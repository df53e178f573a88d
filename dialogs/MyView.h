#pragma once
// The recommendation panel's dark footer.
#include <QWidget>

class MyView : public QWidget {
    Q_OBJECT
public:
    explicit MyView(QWidget* parent = nullptr);
    static QColor fillColor();

protected:
    void paintEvent(QPaintEvent* event) override;
};
