#pragma once
// A tile of the recommendation panel: a button drawn by its MyButtonCell,
// with the pointing-hand cursor over its whole bounds.
#include "dialogs/MyButtonCell.h"

#include <QAbstractButton>

class MyButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MyButton(QWidget* parent = nullptr);

    MyButtonCell& cell() { return cell_; }
    const MyButtonCell& cell() const { return cell_; }
    // Sets the cell's texts and picture and the accessible texts with them.
    void setTile(const QString& title, const QString& subtitle, const QImage& picture);
    qint64 tag() const { return cell_.tag; }
    void setTag(qint64 tag) { cell_.tag = tag; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MyButtonCell cell_;
};
