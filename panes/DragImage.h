#pragma once
// The picture dragged with a selection: a rounded plate in the cursor colour
// listing the first five items, each with its picture and file name, and a
// last line "More Items... (Total %d items)" when there are more.
//
// Any thread (QImage only).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace dragimage {

// Items listed by name before the "More Items..." line.
constexpr int kListedItems = 5;

struct Entry {
    QString name;
    QImage picture;
};

// The text of the line after the listed items, for a total count.
QString moreItemsLine(qsizetype total);
// The lines the picture shows for these names, in order.
QStringList lineTexts(const QStringList& names);

// The picture of the listed entries (at most five), with moreLine under them
// when it is not empty; text in the contrast colour of the background.
QImage render(const QList<Entry>& listed, const QString& moreLine, const QFont& font, const QColor& background);

} // namespace dragimage
