#include "platform/ClipboardFileList.h"

#include "platform/FileUri.h"
#include "platform/NativeName.h"
#include "platform/PlistBinaryCheck.h"

#include <QList>
#include <QMimeData>
#include <cstdlib>
#include <memory>
#include <plist/plist.h>

namespace platform {

namespace {

const QString uriListType = QStringLiteral("text/uri-list");
const QString desktopCopiedFilesType = QStringLiteral("x-special/gnome-copied-files");

struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Anything on the clipboard may come from another program; a file list of a
// few thousand paths is far below these bounds.
BinaryPlistLimits clipboardLimits()
{
    BinaryPlistLimits limits;
    limits.maxInputBytes = qint64(16) << 20;
    limits.maxDepth = 2;
    return limits;
}

// The local files of URI lines, in order; comments and other schemes are
// passed over.
QStringList localFiles(const QList<QByteArray>& lines)
{
    QStringList paths;
    for (const QByteArray& line : lines) {
        const QByteArray uri = line.trimmed();
        if (uri.isEmpty() || uri.startsWith('#'))
            continue;
        if (const std::optional<QString> path = pathFromFileUri(uri))
            paths.append(*path);
    }
    return paths;
}

// Our array: the marker, anywhere in it, says cut and names no item.
PastedFileList ownFileList(const QStringList& own)
{
    PastedFileList list;
    const QString marker = QString::fromLatin1(cutMarkerPath);
    for (const QString& path : own) {
        if (path == marker)
            list.cut = true;
        else
            list.paths.append(path);
    }
    return list;
}

} // namespace

QByteArray encodePathArray(const QStringList& paths)
{
    PlistPtr array(plist_new_array());
    for (const QString& path : paths) {
        // A name that is not UTF-8 has no string form: its bytes go as data.
        if (hasEscapedBytes(path)) {
            const QByteArray bytes = toNative(path);
            plist_array_append_item(array.get(), plist_new_data(bytes.constData(), uint64_t(bytes.size())));
        } else {
            plist_array_append_item(array.get(), plist_new_string(path.toUtf8().constData()));
        }
    }
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(array.get(), &bytes, &length);
    if (!bytes)
        return QByteArray();
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return result;
}

std::optional<QStringList> decodePathArray(const QByteArray& bytes)
{
    if (!isSafeBinaryPlist(bytes, clipboardLimits()))
        return std::nullopt;
    plist_t parsed = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &parsed);
    PlistPtr root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_ARRAY)
        return std::nullopt;
    QStringList paths;
    const uint32_t count = plist_array_get_size(root.get());
    for (uint32_t i = 0; i < count; ++i) {
        plist_t item = plist_array_get_item(root.get(), i);
        const plist_type type = item ? plist_get_node_type(item) : PLIST_NONE;
        if (type == PLIST_DATA) {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(item, &bytes, &length);
            paths.append(fromNative(bytes, qsizetype(length)));
            std::free(bytes);
            continue;
        }
        if (type != PLIST_STRING)
            return std::nullopt;
        char* text = nullptr;
        plist_get_string_val(item, &text);
        paths.append(QString::fromUtf8(text ? text : ""));
        std::free(text);
    }
    return paths;
}

QMimeData* fileListMimeData(const QStringList& paths, bool cut)
{
    auto* data = new QMimeData;
    QStringList own = paths;
    if (cut)
        own.append(QString::fromLatin1(cutMarkerPath));
    data->setData(QString::fromLatin1(fileListMimeType), encodePathArray(own));

    QByteArray uriList;
    QByteArray copiedFiles = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    QString text;
    for (const QString& path : paths) {
        const QByteArray uri = fileUriForPath(path);
        uriList += uri + "\r\n";
        copiedFiles += '\n' + uri;
        // Text is for reading: a byte that is not UTF-8 shows as U+FFFD.
        text += displayName(path) + QLatin1Char('\n');
    }
    data->setData(uriListType, uriList);
    data->setData(desktopCopiedFilesType, copiedFiles);
    data->setText(text);
    return data;
}

std::optional<PastedFileList> fileListFromMimeData(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    PastedFileList list;
    const QString ownType = QString::fromLatin1(fileListMimeType);
    std::optional<QStringList> own;
    if (data->hasFormat(ownType))
        own = decodePathArray(data->data(ownType));
    if (own) {
        list = ownFileList(*own);
    } else if (data->hasFormat(uriListType)) {
        list.paths = localFiles(data->data(uriListType).split('\n'));
    } else if (data->hasFormat(desktopCopiedFilesType)) {
        // The first line is "copy" or "cut"; the word is not honoured.
        QList<QByteArray> lines = data->data(desktopCopiedFilesType).split('\n');
        if (!lines.isEmpty())
            lines.removeFirst();
        list.paths = localFiles(lines);
    }
    // A list of the marker alone names nothing to paste.
    if (list.paths.isEmpty())
        return std::nullopt;
    return list;
}

std::optional<PastedFileList> fileListFromDrop(const QMimeData* data, bool fromThisProcess)
{
    if (!data)
        return std::nullopt;
    if (fromThisProcess) {
        const QString ownType = QString::fromLatin1(fileListMimeType);
        if (data->hasFormat(ownType))
            if (std::optional<QStringList> own = decodePathArray(data->data(ownType))) {
                PastedFileList list = ownFileList(*own);
                if (list.paths.isEmpty())
                    return std::nullopt;
                return list;
            }
    }
    PastedFileList list;
    list.paths = localFiles(data->data(uriListType).split('\n'));
    if (list.paths.isEmpty())
        return std::nullopt;
    return list;
}

} // namespace platform
