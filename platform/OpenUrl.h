#pragma once
// Opening a document with the desktop's default application for its type.
#include <QString>

namespace platform {

// Hands the file to the default application for its content type (GIO's
// launch-default-for-URI). The item itself is never executed, so a log file
// with the execute bit set still opens in an editor. YES once the launch was
// made; NO for an empty or relative path, a missing file or no application.
// When GIO refuses, error (may be null) receives its message as plain text.
bool openWithDefaultApplication(const QString& path, QString* error = nullptr);

} // namespace platform
