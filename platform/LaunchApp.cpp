#include "platform/LaunchApp.h"

#include "platform/FileUri.h"
#include "platform/NativeName.h"
#include "platform/GioPointers.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace platform {

namespace {

QString desktopFileOf(GAppInfo* info)
{
    if (!info || !G_IS_DESKTOP_APP_INFO(info))
        return QString();
    const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
    return file ? fromNative(QByteArray(file)) : QString();
}

// The folder the file lies in with every link resolved, then the file's own
// name: "a/../b" and links cannot lead a path out of a folder unnoticed,
// while a link placed inside an applications folder (by whoever may write
// there) still counts as an entry of that folder.
QString resolvedEntryPath(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + info.fileName();
}

} // namespace

QStringList applicationFolders()
{
    // GLib's own view of the XDG folders, so this agrees with the launcher.
    QStringList folders;
    folders << fromNative(QByteArray(g_get_user_data_dir())) + QStringLiteral("/applications");
    for (const gchar* const* dir = g_get_system_data_dirs(); dir && *dir; ++dir)
        folders << fromNative(QByteArray(*dir)) + QStringLiteral("/applications");
    return folders;
}

std::optional<QString> applicationIdForPath(const QString& path)
{
    if (path.isEmpty() || !path.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    const QString entry = resolvedEntryPath(path);
    if (entry.isEmpty())
        return std::nullopt;
    for (const QString& folder : applicationFolders()) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (root.isEmpty() || !entry.startsWith(root + QLatin1Char('/')))
            continue;
        QString id = entry.mid(root.size() + 1);
        id.replace(QLatin1Char('/'), QLatin1Char('-'));
        return id;
    }
    return std::nullopt;
}

std::optional<QString> applicationPathForName(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    if (name.startsWith(QLatin1Char('/'))) {
        if (!QFileInfo(name).isFile() || !applicationIdForPath(name))
            return std::nullopt;
        return name;
    }
    if (name.endsWith(QLatin1String(".desktop"))) {
        // Looked up by id, GIO searches the applications folders only.
        GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new(name.toUtf8().constData()));
        const QString file = desktopFileOf(G_APP_INFO(info.get()));
        if (file.isEmpty() || !applicationIdForPath(file))
            return std::nullopt;
        return file;
    }
    const QString id = name + QStringLiteral(".desktop");
    const GObjectList all(g_app_info_get_all());
    for (GList* item = all.get(); item; item = item->next) {
        auto* info = static_cast<GAppInfo*>(item->data);
        const char* shownName = g_app_info_get_name(info);
        const char* infoId = g_app_info_get_id(info);
        if ((shownName && QString::fromUtf8(shownName) == name) || (infoId && QString::fromUtf8(infoId) == id)) {
            // GIO also walks linked folders; they may lie anywhere.
            const QString file = desktopFileOf(info);
            if (!file.isEmpty() && applicationIdForPath(file))
                return file;
        }
    }
    return std::nullopt;
}

bool openFilesWithApplication(const QStringList& paths, const QString& applicationId)
{
    if (applicationId.isEmpty())
        return false;
    GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new(applicationId.toUtf8().constData()));
    if (!info)
        return false;
    std::vector<QByteArray> uris;
    uris.reserve(size_t(paths.size()));
    // The URIs carry the names' own bytes, whatever they are.
    for (const QString& path : paths)
        uris.emplace_back(fileUriForPath(path));
    GList* list = nullptr;
    for (auto it = uris.rbegin(); it != uris.rend(); ++it)
        list = g_list_prepend(list, it->data());
    // The task keeps its own reference to the application info and copies
    // the URIs, so nothing here needs to outlive the call.
    g_app_info_launch_uris_async(G_APP_INFO(info.get()), list, nullptr, nullptr, nullptr, nullptr);
    g_list_free(list);
    return true;
}

} // namespace platform
