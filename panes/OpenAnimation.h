#pragma once
// The zoom that marks an opened item: its picture, laid over the item's
// frame, grows around the frame's centre and fades out within a third of a
// second, then goes away. Several may run at once; each owns its picture.
#include <QImage>
#include <QRect>
#include <QWidget>

enum class ZoomGrowth {
    // List rows: the frame grows by its own width and height on every side.
    ThreeTimes,
    // Thumbnails: by half of them on every side.
    Double,
};

inline constexpr int kZoomDurationMs = 330;

// The frame the zoom ends on: the same centre, three times or twice the size.
QRect zoomEndFrame(const QRect& frame, ZoomGrowth growth);

// The picture drawn scaled proportionally into its frame, centred.
class ZoomImageView : public QWidget {
    Q_OBJECT
public:
    ZoomImageView(const QImage& picture, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// Starts a zoom of the picture from frame (in over's coordinates) over the
// widget that shows the rows. The image view is a child of over, removed when
// the zoom ends or over goes. Null, and nothing shown, without a picture or
// a widget.
ZoomImageView* playZoomAnimation(QWidget* over, const QImage& picture, const QRect& frame, ZoomGrowth growth);
