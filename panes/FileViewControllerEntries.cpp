// The rules that turn folder entries into rows.
#include "panes/FileViewControllerEntries.h"

#include "model/FileData.h"
#include "platform/NativeName.h"
#include "util/FileIcons.h"
#include "util/ImageTools.h"

#include <QStringList>
#include <QStringView>

#include <unistd.h>

namespace fileview {

namespace {
constexpr int kIconSize = 22;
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
            return platform::fromNative(buffer);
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
