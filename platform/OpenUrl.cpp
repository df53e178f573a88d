#include "platform/OpenUrl.h"

#include <gio/gio.h>

#include <QFile>
#include <QFileInfo>

namespace platform {

bool openWithDefaultApplication(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    GFile* file = g_file_new_for_path(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData());
    char* uri = g_file_get_uri(file);
    g_object_unref(file);
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_default_for_uri(uri, nullptr, &error);
    g_free(uri);
    if (error)
        g_error_free(error);
    return launched;
}

} // namespace platform
