#include "panes/CustomCell.h"

#include "model/ColorFont.h"
#include "model/FileData.h"
#include "panes/FileListModel.h"
#include "panes/FileListView.h"
#include "util/SystemHelpers.h"
#include "util/TextHelpers.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

namespace {

// The text cell's own margin on either side of its text.
constexpr qreal kTextMargin = 2;

const QImage& markedBadge()
{
    static const QImage image(QStringLiteral(":/images/check2.png"));
    return image;
}

const QImage& hiddenBadge()
{
    static const QImage image(QStringLiteral(":/images/hidden2.png"));
    return image;
}

} // namespace

CustomCell::CustomCell(QObject* parent)
    : QStyledItemDelegate(parent)
{
    // Loaded once, before the first row is drawn.
    markedBadge();
    hiddenBadge();
}

QRectF CustomCell::iconRect(const QRectF& frame)
{
    QRectF icon(frame.x(), frame.y() + 1, frame.width(), frame.height() - 2);
    icon.setWidth(icon.height());
    icon.moveLeft(frame.x() + (frame.width() - icon.width()) / 2);
    return icon;
}

QRectF CustomCell::badgeRect(const QRectF& icon)
{
    return QRectF(icon.x(), icon.y() + icon.height() / 3, icon.width() * 3 / 4, icon.height() * 3 / 4);
}

QRectF CustomCell::titleRect(const QRectF& bounds, qreal textHeight)
{
    QRectF title = bounds.adjusted(kTextMargin, 0, -kTextMargin, 0);
    const qreal y = bounds.y() + (bounds.height() - textHeight) / 2 - 1;
    title.setHeight(title.height() - (y - bounds.y()));
    title.moveTop(y);
    return title;
}

void CustomCell::paintIcon(QPainter* painter, const QRectF& frame, const FileData& row) const
{
    const QImage icon = row.Icon();
    if (icon.isNull())
        return;
    const QRectF iconArea = iconRect(frame);
    painter->drawImage(iconArea, icon);
    const QRectF badge = badgeRect(iconArea);
    if (row.Hidden())
        painter->drawImage(badge, hiddenBadge());
    if (row.Marked())
        painter->drawImage(badge, markedBadge());
}

void CustomCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const FileListModel*>(index.model());
    FileData* row = model ? model->objectValue(index.row(), index.column()) : nullptr;
    if (!row) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const ColorFont& theme = *appColorFont;
    const int column = int(row->column());
    QRectF frame = option.rect;

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (column == filelist::IconColumn) {
        paintIcon(painter, frame, *row);
        painter->restore();
        return;
    }

    const QFont font = theme.fontDefault();
    // A long name may run on into the free part of the column beside it.
    if (column == filelist::NameColumn) {
        if (const auto* list = qobject_cast<const FileListView*>(option.widget)) {
            const QHeaderView* header = list->horizontalHeader();
            const qreal third = header->count() > 2 ? header->sectionSize(header->logicalIndex(2)) : 0;
            const qreal ext = row->Ext().isEmpty() ? 0 : sizeOfString(row->Ext(), font).width();
            frame.setWidth(frame.width() + third - ext);
        }
    }

    const QString text = FileListModel::cellText(*row, column, theme);
    if (text.isEmpty()) {
        painter->restore();
        return;
    }
    QColor color = FileListModel::textColor(*row, theme);
    if ((option.state & QStyle::State_Selected) && (option.state & QStyle::State_HasFocus) && theme.bFillCursor())
        color = contrastTextColor(theme.cursorColor());

    const QFontMetricsF metrics(font);
    const QRectF title = titleRect(frame, metrics.height());
    painter->setClipRect(frame.intersected(title), Qt::IntersectClip);
    painter->setFont(font);
    painter->setPen(color);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, title.width());
    painter->drawText(title, int(FileListModel::alignment(column) | Qt::AlignTop | Qt::TextSingleLine), shown);
    painter->restore();
}

bool CustomCell::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                           const QModelIndex& index)
{
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::ToolTipRole).toString();
    if (text.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpacePre), view);
    return true;
}
