#pragma once
// The folder tree's cell: the row's icon, then its name. The icon takes the
// left part of the cell, its width plus 3 pixels, drawn 3 pixels from the
// left edge and centred vertically (half the difference of the heights,
// rounded up); the text takes the rest. Text in the theme's textColor, black
// on a highlighted row, in the theme's default font (ColorFont).
#include <QImage>
#include <QStyledItemDelegate>

class ImageAndTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ImageAndTextCell(QObject* parent = nullptr);

    // The icon's rectangle and the text's rectangle within a cell.
    static QRect imageFrame(const QRect& cell, const QSize& image);
    static QRect textFrame(const QRect& cell, const QSize& image);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static QImage imageOf(const QModelIndex& index);
};
