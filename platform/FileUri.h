#pragma once
// Local file URIs of native paths, both ways, byte-exact: the bytes of the
// path (platform::toNative) are percent-encoded, so a name that is not UTF-8
// still travels through a URI list or a D-Bus call and comes back the same.
#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// "file://" and the path's native bytes, every byte but the unreserved ones,
// "/" and the sub-delimiters percent-encoded, as QUrl writes a path. The path
// should be absolute.
QByteArray fileUriForPath(const QString& path);

// The path of a local file URI: scheme "file", no host or "localhost", an
// absolute path without NUL after percent-decoding. Nothing for anything
// else (another scheme, a remote host, a relative or broken URI).
std::optional<QString> pathFromFileUri(const QByteArray& uri);

} // namespace platform
