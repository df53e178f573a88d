#pragma once
// The drawing of one tile of the recommendation panel: a picture at the
// left, then the application's title and a one-line subtitle.
#include <QImage>
#include <QRectF>
#include <QString>
#include <QtGlobal>

class QPainter;
class QPalette;

class MyButtonCell {
public:
    QString title;
    // The subtitle under the title.
    QString alternateTitle;
    // None when the picture is missing; the text then starts at the left.
    QImage image;
    qint64 tag = 0;

    // Where the picture is drawn in the frame: fitted to it, then moved to
    // x 14, 10 lower and 20 smaller each way; null without a picture.
    QRectF pictureRect(const QRectF& frame) const;
    // Where the title and the subtitle start: 12 right of the picture, or
    // 12 from the frame's left edge.
    qreal textColumnX(const QRectF& frame) const;

    // Top-down: the title's top at 12, the subtitle's at 36.
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, const QPalette& palette) const;
};
