#pragma once
// The desktop's default application for a content type.
#include <QString>

namespace platform {

// The desktop entry file of the default application for a content type
// ("text/plain"), or "" when the desktop names none or the entry has no file.
QString defaultApplicationFileForType(const QString& contentType);

} // namespace platform
