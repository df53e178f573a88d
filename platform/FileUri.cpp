#include "platform/FileUri.h"

#include "platform/NativeName.h"

namespace platform {

QByteArray fileUriForPath(const QString& path)
{
    // As URLs write paths: the separators and sub-delimiters stay, every
    // other byte but the unreserved ones is percent-encoded.
    return QByteArrayLiteral("file://") + toNative(path).toPercentEncoding("/!$&'()*+,;=:@");
}

std::optional<QString> pathFromFileUri(const QByteArray& uri)
{
    const QByteArray text = uri.trimmed();
    if (!text.left(5).toLower().startsWith("file:"))
        return std::nullopt;
    QByteArray rest = text.mid(5);
    if (rest.startsWith("//")) {
        // An authority: only this machine.
        const qsizetype slash = rest.indexOf('/', 2);
        if (slash < 0)
            return std::nullopt;
        const QByteArray host = rest.mid(2, slash - 2).toLower();
        if (!host.isEmpty() && host != "localhost")
            return std::nullopt;
        rest = rest.mid(slash);
    }
    // A query or a fragment is no part of a file's path.
    if (rest.contains('?') || rest.contains('#'))
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromPercentEncoding(rest);
    if (!bytes.startsWith('/') || bytes.contains('\0'))
        return std::nullopt;
    return fromNative(bytes);
}

} // namespace platform
