/*
 * Asks GIO for the default application of a content type and returns the path of its desktop entry
 * file.
 */
#include "platform/DefaultApps.h"

#include "platform/NativeName.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace platform {

QString defaultApplicationFileForType(const QString& contentType)
{
    const QByteArray type = contentType.toUtf8();
    GAppInfo* info = g_app_info_get_default_for_type(type.constData(), FALSE);
    if (!info)
        return QString();
    QString path;
    if (G_IS_DESKTOP_APP_INFO(info)) {
        // Owned by the app info.
        if (const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)))
            path = fromNative(QByteArray(file));
    }
    // Released only now, because the file name read above belongs to info.
    g_object_unref(info);
    return path;
}

} // namespace platform
