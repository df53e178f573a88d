// The information window's stacked preview: up to five pictures of the
// items, each over the one before, rising from the lower-left corner.
#include "dialogs/GetInfoPanel.h"

#include "panes/FileCaches.h"
#include "platform/FileStatus.h"
#include "util/FileIcons.h"
#include "util/ImageTools.h"
#include "util/PathComponents.h"
#include "util/PathHelpers.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double kPictureSide = 512;
constexpr int kMostPictures = 5;
// A fifth of kPictureSide, the same step that the division for fewer paths would give for five.
constexpr double kStepFromFive = 102.4;

} // namespace

// Three paths give a step of about 170.7 and a side of about 853.3. Seven paths give five
// pictures, a step of 102.4 and a side of 921.6, so a canvas of 922 pixels. No paths give no
// pictures.
GetInfoPanel::StackGeometry GetInfoPanel::stackGeometry(qsizetype pathCount)
{
    StackGeometry geometry;
    if (pathCount < 1)
        return geometry;
    geometry.pictures = int(std::min<qsizetype>(pathCount, kMostPictures));
    geometry.step = pathCount <= 4 ? kPictureSide / double(pathCount) : kStepFromFive;
    geometry.side = kPictureSide + (geometry.pictures - 1) * geometry.step;
    return geometry;
}

QRectF GetInfoPanel::StackGeometry::square(int index) const
{
    // Measured from the bottom of the canvas: the picture that is lowest
    // on the screen comes first.
    const double offset = index * step;
    // Qt counts y downwards: two paths have step 256 and side 768, so picture 0 sits at (0, 256)
    // and picture 1 at (256, 0).
    return QRectF(offset, side - kPictureSide - offset, kPictureSide, kPictureSide);
}

QImage GetInfoPanel::pictureOfPath(const QString& path) const
{
    const QSize size = QSize(int(kPictureSide), int(kPictureSide));
    const std::optional<platform::FileStatus> status = platform::fileStatus(path, platform::LinkMode::DoNotFollow);
    if (!status)
        return imageWithPath(path, size);
    // The modification time is part of the key, so a folder changed since then misses its old
    // picture.
    const QString key = filecaches::previewKey(path, status->mtimeSeconds);
    if (const std::optional<QImage> cached = filecaches::folderPreviewCache().find(key))
        return *cached;
    const bool volume = host_.isVolumeMountPath && host_.isVolumeMountPath(path);
    // Packages and mounted volumes are folders too, but take the thumbnail below.
    if (isDirectoryPath(path) && !fileicons::isPackageName(pathtext::lastComponent(path)) && !volume) {
        const QImage preview = host_.folderPreviewImageForPath ? host_.folderPreviewImageForPath(path) : QImage();
        if (!preview.isNull()) {
            // Only a real picture is stored; a folder without one is asked about again next time.
            filecaches::folderPreviewCache().store(key, preview);
            return preview;
        }
    }
    return imageWithPath(path, size);
}

QImage GetInfoPanel::makeStackedPreview(const QStringList& paths) const
{
    const StackGeometry geometry = stackGeometry(paths.size());
    if (geometry.pictures == 0)
        return QImage();
    const int side = int(std::lround(geometry.side));
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the stack leaves two corners uncovered.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < geometry.pictures; ++i) {
        const QString& path = paths.at(i);
        QImage picture = pictureOfPath(path);
        // The place stays empty; later pictures do not move up.
        if (picture.isNull())
            continue;
        if (isFilePath(path))
            picture = roundedConersImage(picture, picture.width() / 16, picture.height() / 16);
        drawInRectCenter(painter, picture, geometry.square(i));
    }
    return canvas;
}
