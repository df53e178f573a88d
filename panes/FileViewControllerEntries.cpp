// The rules that turn folder entries into rows.
#include "panes/FileViewControllerEntries.h"

#include "model/FileData.h"
#include "platform/NativeName.h"
#include "util/FileIcons.h"
#include "util/ImageTools.h"

#include <QStringList>
#include <QStringView>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fileview {

namespace {
// FileViewControllerIcons.cpp defines its own constant with this value, so a new icon size has to
// be set in both places.
constexpr int kIconSize = 22;
}

std::optional<QString> readLinkText(const QByteArray& native, quint64 lstatSize)
{
    // AT_FDCWD resolves a relative path against the process's working directory; an absolute path
    // ignores it.
    const std::optional<QByteArray> bytes = readLinkBytesAt(AT_FDCWD, native.constData(), lstatSize);
    if (!bytes)
        return std::nullopt;
    return platform::fromNative(*bytes);
}

std::optional<QByteArray> readLinkBytesAt(int folderFd, const char* name, quint64 lstatSize)
{
    // The extra byte lets a complete read be told from a cut one: a 10-byte target gets 11 bytes
    // of room, and a result of 10 proves nothing is missing.
    size_t capacity = lstatSize > 0 ? size_t(lstatSize) + 1 : 256;
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray buffer(qsizetype(capacity), Qt::Uninitialized);
        const ssize_t length = ::readlinkat(folderFd, name, buffer.data(), capacity);
        if (length < 0)
            return std::nullopt;
        // readlinkat cuts a long target without an error and adds no terminator, so a completely
        // filled buffer counts as possibly cut and is read again.
        if (size_t(length) < capacity) {
            buffer.truncate(length);
            return buffer;
        }
        // Starting at 256, the eighth and last attempt has 4 MiB of room.
        capacity *= 4;
    }
    return std::nullopt;
}

bool isSkippedName(const QString& name, bool showingHidden)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return true;
    // Tested after the dot entries, so those stay out even when hidden items are shown.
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
    // The lower bound rejects both -1 (no dot) and 0 (a leading dot); the upper one rejects a
    // trailing dot.
    if (dot > 0 && dot < name.size() - 1) {
        // base is written while name is still needed, so the two must not be the same string.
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
    // The image and movie lists and "pdf", compared ignoring ASCII case in
    // a buffer on the stack; no entry is longer than four letters. Outside
    // ASCII the lists' own test decides (a few letters lower to ASCII).
    static const char* const kMedia[] = {
        "jpg", "jpeg", "png", "gif", "tif", "tiff", "bmp", "ico", "icns", "cur", "xbm", "psd",  "ai",
        "eps", "heic", "svg", "mov", "avi", "mp4",  "mkv", "wmv", "mpg", "m4v", "pdf",
    };
    // Has to grow with the longest entry of kMedia, since it also sizes the buffer.
    constexpr qsizetype kLongest = 4;
    const qsizetype n = ext.size();
    if (n == 0)
        return false;
    for (const QChar c : ext)
        if (c.unicode() >= 0x80)
            return isImageExtension(ext) || isMovieExtension(ext)
                || ext.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    // Keeps the copy below within the buffer.
    if (n > kLongest)
        return false;
    // Zero filling supplies the terminator strcmp needs: "JPG" becomes "jpg" followed by two
    // zeros.
    char lower[kLongest + 1] = {};
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = ext.at(i).unicode();
        lower[i] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    for (const char* entry : kMedia)
        if (std::strcmp(lower, entry) == 0)
            return true;
    return false;
}

QImage fittedIcon(const QImage& picture)
{
    return resizeImageWithRatio(picture, QSize(kIconSize, kIconSize));
}

} // namespace fileview
