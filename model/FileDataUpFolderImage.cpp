// The thumbnail view's picture of the ".." row.
#include "model/FileData.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

namespace {

constexpr int kFolderSide = 360;
constexpr int kArrowSide = 180;

// A plain folder for desktops whose icon theme has none.
QImage drawnFolder()
{
    QImage image(kFolderSide, kFolderSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x3b, 0x6e, 0xa8), 6));
    QPainterPath tab;
    tab.addRoundedRect(QRectF(30, 60, 130, 60), 14, 14);
    painter.setBrush(QColor(0x5e, 0x93, 0xcf));
    painter.drawPath(tab);
    QLinearGradient body(0, 90, 0, 310);
    body.setColorAt(0, QColor(0x8c, 0xb8, 0xe8));
    body.setColorAt(1, QColor(0x62, 0x98, 0xd6));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(30, 95, 300, 215), 18, 18);
    return image;
}

QImage themeFolder()
{
    const QIcon icon = QIcon::fromTheme(QStringLiteral("folder"));
    if (icon.isNull())
        return QImage();
    const QImage image = icon.pixmap(QSize(kFolderSide, kFolderSide)).toImage();
    if (image.isNull())
        return QImage();
    // Themes without a scalable folder give their largest bitmap; scale it
    // like an image whose size is set to 360 by 360.
    if (image.size() != QSize(kFolderSide, kFolderSide))
        return image.scaled(kFolderSide, kFolderSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage buildUpFolderImage()
{
    QImage folder = themeFolder();
    if (folder.isNull())
        folder = drawnFolder();
    const QImage arrow(QStringLiteral(":/images/up_arrow.png"));
    if (!arrow.isNull()) {
        QPainter painter(&folder);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1.0);
        // Lower-left corner at ((W - w) * 0.5, (H - h) * 0.43) measured from
        // the bottom; Qt's y runs downwards from the top.
        const qreal x = (kFolderSide - kArrowSide) * 0.5;
        const qreal yUp = (kFolderSide - kArrowSide) * 0.43;
        const qreal top = kFolderSide - yUp - kArrowSide;
        painter.drawImage(QRectF(x, top, kArrowSide, kArrowSide), arrow);
    }
    return folder;
}

QMutex g_mutex;
QImage g_image;
std::atomic<bool> g_built{false};

bool onGuiThread()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

QImage FileData::upFolderImage()
{
    if (g_built.load(std::memory_order_acquire)) {
        QMutexLocker lock(&g_mutex);
        return g_image;
    }
    if (onGuiThread()) {
        QMutexLocker lock(&g_mutex);
        if (!g_built.load(std::memory_order_relaxed)) {
            g_image = buildUpFolderImage();
            g_built.store(true, std::memory_order_release);
        }
        return g_image;
    }
    // Icon themes may only be used on the GUI thread: have it build the
    // picture. The worker holds no lock while it waits.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QImage image;
        QMetaObject::invokeMethod(QCoreApplication::instance(),
                                  [&image] { image = FileData::upFolderImage(); },
                                  Qt::BlockingQueuedConnection);
        return image;
    }
    return QImage();
}
