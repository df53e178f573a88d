/*
 * Launches the default handler of an existing file through GIO, which gets the path as a URI and
 * whose refusal becomes the error text.
 */
#include "platform/OpenUrl.h"

#include "platform/FileUri.h"
#include "platform/NativeName.h"

#include <gio/gio.h>

#include <sys/stat.h>

namespace platform {

bool openWithDefaultApplication(const QString& path, QString* error)
{
    if (error)
        error->clear();
    struct stat status;
    // stat follows links, so a dangling link fails here, with error left empty.
    if (!path.startsWith(QLatin1Char('/')) || ::stat(toNative(path).constData(), &status) != 0)
        return false;
    // The URI carries the name's own bytes, whatever they are.
    const QByteArray uri = fileUriForPath(path);
    GError* failure = nullptr;
    const gboolean launched = g_app_info_launch_default_for_uri(uri.constData(), nullptr, &failure);
    if (failure) {
        if (error && !launched)
            *error = QString::fromUtf8(failure->message);
        g_error_free(failure);
    }
    return launched;
}

} // namespace platform
