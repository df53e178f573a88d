#pragma once
// The painting of one cell of the file list, for every column: the icon
// with its hidden and marked badges, or the column's text in the theme's
// font and colour (ColorFont).
//
// The row behind the cell (background, mark, cursor) is painted by
// FileListView first; a cell never fills its own background, so a long name
// that runs into the next column stays visible there. The option's
// State_Selected says the cell is on the cursor row, State_HasFocus that the
// list is its window's focused widget.
#include <QRect>
#include <QStyledItemDelegate>

class FileData;

class CustomCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CustomCell(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Tool tips are plain text: a file name must never be read as markup.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Geometry of the icon column: the icon square centred in the cell, and
    // the badge square over its lower left.
    static QRectF iconRect(const QRectF& frame);
    static QRectF badgeRect(const QRectF& icon);
    // The rectangle the text is drawn in: the frame less the text margins,
    // moved so that a line of the font sits centred, one pixel high.
    static QRectF titleRect(const QRectF& bounds, qreal textHeight);

private:
    void paintIcon(QPainter* painter, const QRectF& frame, const FileData& row) const;
};
