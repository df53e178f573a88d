// The rules that turn folder entries into rows.
#include "panes/FileViewControllerEntries.h"

#include "model/FileData.h"
#include "util/FileIcons.h"
#include "util/ImageTools.h"

#include <QFile>

#include <unistd.h>

namespace fileview {

namespace {
constexpr int kIconSize = 22;
}

// A name the kernel gave us is shown only when it is valid UTF-8: anything
// else cannot be turned back into the same bytes, so every later operation
// on the row would name another file.
bool isValidUtf8(const unsigned char* s, size_t length)
{
    size_t i = 0;
    while (i < length) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        quint32 code;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= length)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        static constexpr quint32 kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<QString> readLinkText(const QByteArray& native, quint64 lstatSize)
{
    size_t capacity = lstatSize > 0 ? size_t(lstatSize) + 1 : 256;
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray buffer(qsizetype(capacity), Qt::Uninitialized);
        const ssize_t length = ::readlink(native.constData(), buffer.data(), capacity);
        if (length < 0)
            return std::nullopt;
        if (size_t(length) < capacity) {
            buffer.truncate(length);
            return QFile::decodeName(buffer);
        }
        capacity *= 4;
    }
    return std::nullopt;
}

bool isSkippedName(const QString& name, bool showingHidden)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return true;
    if (showingHidden)
        return false;
    if (name.startsWith(QLatin1Char('.')))
        return true;
    if (name.startsWith(QLatin1Char('~'))) {
        if (name.size() > 1 && name.at(1) == QLatin1Char('$'))
            return true;
        if (name.contains(QLatin1String(".tmp")) || name.contains(QLatin1String(".TMP")))
            return true;
    }
    return false;
}

void splitExtension(const QString& name, QString& base, QString& ext)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot < name.size() - 1) {
        base = name.left(dot);
        ext = name.mid(dot + 1);
    } else {
        base = name;
        ext = QString();
    }
}

bool isPackageName(const QString& name)
{
    return fileicons::isPackageName(name);
}

bool isMediaExtension(const QString& ext)
{
    if (ext.isEmpty())
        return false;
    return isImageExtension(ext) || isMovieExtension(ext) || ext.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

QImage fittedIcon(const QImage& picture)
{
    return resizeImageWithRatio(picture, QSize(kIconSize, kIconSize));
}

} // namespace fileview
