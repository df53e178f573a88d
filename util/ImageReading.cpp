#include "util/ImageReading.h"

#include "platform/NativeName.h"
#include "platform/WholeFile.h"

#include <mutex>
#include <unistd.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kFullSizeLimit = 512 * kMiB;
constexpr qint64 kScaledLimit = 128 * kMiB;

void raiseDecoderLimit()
{
    // Qt's own check applies to every decode of the process; it is the last
    // line behind the header checks below, which tell full-size and scaled
    // reads apart.
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(int(kFullSizeLimit / kMiB)); });
}

qint64 bytesOf(const QSize& size)
{
    return qint64(size.width()) * qint64(size.height()) * 4;
}

} // namespace

QImage smoothlyScaled(const QImage& picture, const QSize& size, Qt::AspectRatioMode mode)
{
    if (picture.depth() != 1)
        return picture.scaled(size, mode, Qt::SmoothTransformation);
    const QImage colours =
        picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return colours.scaled(size, mode, Qt::SmoothTransformation);
}

ImageFileReader::ImageFileReader(const QString& path)
    : nativePath_(platform::toNative(path))
{
    raiseDecoderLimit();
    const std::optional<platform::OpenedFile> opened = platform::openRegularFile(nativePath_);
    if (!opened)
        return;
    if (!file_.open(opened->fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened->fd);
        return;
    }
    mtimeSeconds_ = opened->mtimeSeconds;
    reader_.setDevice(&file_);
    reader_.setAutoTransform(true);
    open_ = true;
}

QSize ImageFileReader::storedSize()
{
    if (!sizeRead_ && open_) {
        sizeRead_ = true;
        storedSize_ = reader_.size();
    }
    return storedSize_;
}

QSize ImageFileReader::shownSize()
{
    const QSize size = storedSize();
    if (!size.isValid())
        return size;
    const QImageIOHandler::Transformations turn = reader_.transformation();
    if (turn & QImageIOHandler::TransformationRotate90)
        return size.transposed();
    return size;
}

QImage ImageFileReader::readFullSize()
{
    const QSize size = storedSize();
    if (!size.isValid() || size.isEmpty() || bytesOf(size) > kFullSizeLimit)
        return QImage();
    return reader_.read();
}

QImage ImageFileReader::readFitting(const QSize& box)
{
    const QSize stored = storedSize();
    if (!stored.isValid() || stored.isEmpty() || box.isEmpty())
        return QImage();
    // JPEG decodes straight at an eighth of its size or more; every other
    // format decodes whole before it is scaled.
    const bool decodesScaled = reader_.format() == "jpeg";
    const qint64 decoded = decodesScaled ? bytesOf(stored) / 64 : bytesOf(stored);
    if (decoded > kScaledLimit)
        return QImage();
    const QSize shown = shownSize();
    if (shown.width() <= box.width() && shown.height() <= box.height())
        return reader_.read();
    // The scaled size is that of the stored picture, before it is turned.
    QSize target = shown.scaled(box, Qt::KeepAspectRatio);
    target = target.expandedTo(QSize(1, 1));
    // A two-colour picture decodes whole anyway; scaled by the reader it
    // would lose its colours.
    if (reader_.imageFormat() == QImage::Format_Mono || reader_.imageFormat() == QImage::Format_MonoLSB) {
        const QImage whole = reader_.read();
        return whole.isNull() ? whole : smoothlyScaled(whole, target, Qt::IgnoreAspectRatio);
    }
    reader_.setScaledSize(shown == stored ? target : target.transposed());
    return reader_.read();
}
