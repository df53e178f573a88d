#include "util/ImageSize.h"

#include "platform/NativeName.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QSizeF imageSize(const QString& path)
{
    if (path.isEmpty())
        return QSizeF(0, 0);
    const QByteArray native = platform::toNative(path);
    // Open without blocking and check the opened item itself, so a FIFO or
    // device named like a picture can neither hang the caller nor be swapped
    // in between the check and the read.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return QSizeF(0, 0);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QSizeF(0, 0);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QSizeF(0, 0);
    }
    QImageReader reader(&file);
    const QSize size = reader.size();
    if (!size.isValid())
        return QSizeF(0, 0);
    // EXIF orientations 6 and 8 are the quarter turns.
    const QImageIOHandler::Transformations turn = reader.transformation();
    if (turn == QImageIOHandler::TransformationRotate90
        || turn == QImageIOHandler::TransformationRotate270)
        return QSizeF(size.height(), size.width());
    return QSizeF(size.width(), size.height());
}
