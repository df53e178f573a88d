/*
 * Converts lists of file paths to and from the formats a clipboard or a drag carries. Writing puts
 * the same paths into one QMimeData as a binary property list, as URIs, as the desktop's
 * copied-files format and as plain text. Reading prefers the property list, the only format here
 * through which a cut is recognised, and falls back to the URI formats. Drops from other programs
 * take a separate route that parses each URI by hand.
 */
#include "platform/ClipboardFileList.h"

#include "platform/NativeName.h"
#include "platform/PlistBinaryCheck.h"

#include <QList>
#include <QMimeData>
#include <QUrl>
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
    // Two levels are enough for an array of strings, the only shape decodePathArray accepts.
    limits.maxDepth = 2;
    return limits;
}

QStringList localFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    return paths;
}

// The URIs after the first line ("copy" or "cut"); the word itself is not
// honoured, see the header.
QList<QUrl> desktopCopiedFileUrls(const QByteArray& bytes)
{
    QList<QUrl> urls;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (!line.isEmpty())
            urls.append(QUrl::fromEncoded(line));
    }
    return urls;
}

// The path of a local file URI as native bytes, or nothing for any other
// URI: another scheme, a remote host, a relative path or one holding NUL.
std::optional<QString> localPathOfUri(QByteArray uri)
{
    if (uri.size() < 5 || qstrnicmp(uri.constData(), "file:", 5) != 0)
        return std::nullopt;
    QByteArray rest = uri.mid(5);
    if (rest.startsWith("//")) {
        const qsizetype slash = rest.indexOf('/', 2);
        if (slash < 0)
            return std::nullopt;
        const QByteArray host = rest.mid(2, slash - 2);
        if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
            return std::nullopt;
        rest = rest.mid(slash);
    }
    // A query or fragment is no part of a file's path.
    const qsizetype end = rest.indexOf('#');
    if (end >= 0)
        rest.truncate(end);
    // Decoded only after the cut, so a # in a file name, written %23, survives. The checks below
    // need the decoded bytes, since %00 becomes a NUL only here.
    const QByteArray path = QByteArray::fromPercentEncoding(rest);
    if (!path.startsWith('/') || path.contains('\0'))
        return std::nullopt;
    return fromNative(path);
}

} // namespace

std::optional<PastedFileList> fileListFromDrop(const QMimeData* data, bool fromThisProcess)
{
    if (!data)
        return std::nullopt;
    // A drag of this process carries what the clipboard would.
    if (fromThisProcess && data->hasFormat(QString::fromLatin1(fileListMimeType)))
        return fileListFromMimeData(data);
    PastedFileList list;
    // trimmed() also removes the carriage return of the CRLF line ends this format uses, and lines
    // starting with # are its comments. A URI that gives no local path is skipped without losing
    // the others.
    for (QByteArray line : data->data(uriListType).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (std::optional<QString> path = localPathOfUri(line))
            list.paths.append(*path);
    }
    if (list.paths.isEmpty())
        return std::nullopt;
    return list;
}

QByteArray encodePathArray(const QStringList& paths)
{
    PlistPtr array(plist_new_array());
    // The array takes ownership of each string appended, so freeing the array frees them all.
    for (const QString& path : paths)
        plist_array_append_item(array.get(), plist_new_string(path.toUtf8().constData()));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(array.get(), &bytes, &length);
    if (!bytes)
        return QByteArray();
    // QByteArray copies the bytes, so libplist's buffer can be released right after.
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return result;
}

std::optional<QStringList> decodePathArray(const QByteArray& bytes)
{
    // The limits are checked before libplist parses anything; the 16 MiB bound is also far below
    // what the uint32_t length can hold.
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
        // The item still belongs to the array and must not be freed here, unlike the text below,
        // which is a copy for the caller to free.
        plist_t item = plist_array_get_item(root.get(), i);
        // One entry of another type rejects the whole array, so a damaged list is never pasted in
        // part.
        if (!item || plist_get_node_type(item) != PLIST_STRING)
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
    // Only the copy for our own format gets the marker; the loop below runs over the unchanged
    // paths, so other programs don't see it as a file.
    if (cut)
        own.append(QString::fromLatin1(cutMarkerPath));
    data->setData(QString::fromLatin1(fileListMimeType), encodePathArray(own));

    QList<QUrl> urls;
    QByteArray copiedFiles = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    QString text;
    for (const QString& path : paths) {
        const QUrl url = QUrl::fromLocalFile(path);
        urls.append(url);
        copiedFiles += '\n' + url.toEncoded();
        text += path + QLatin1Char('\n');
    }
    data->setUrls(urls);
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
    // An array that fails to decode falls through to the other formats. One that decodes but is
    // empty does not: it ends as nothing to paste.
    if (own) {
        const QString marker = QString::fromLatin1(cutMarkerPath);
        for (const QString& path : *own) {
            if (path == marker)
                list.cut = true;
            else
                list.paths.append(path);
        }
    } else if (data->hasFormat(uriListType)) {
        list.paths = localFiles(data->urls());
    } else if (data->hasFormat(desktopCopiedFilesType)) {
        list.paths = localFiles(desktopCopiedFileUrls(data->data(desktopCopiedFilesType)));
    }
    // A list of the marker alone names nothing to paste.
    if (list.paths.isEmpty())
        return std::nullopt;
    return list;
}

} // namespace platform
