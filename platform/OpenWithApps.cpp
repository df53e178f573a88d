/*
 * Builds the list of applications for a file from GIO's answers. The path is first resolved to a
 * content type, and without one the list stays empty. Three queries for that type then feed one
 * filter, which drops incomplete entries and ids already taken. The order of the queries is
 * therefore the order of the result.
 */
#include "platform/OpenWithApps.h"

#include "platform/GioPointers.h"
#include "platform/NativeName.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <QSet>

namespace platform {

namespace {

// A theme icon's first name, or a file icon's path.
QString iconNameOf(GAppInfo* info)
{
    GIcon* icon = g_app_info_get_icon(info); // owned by the app info
    if (!icon)
        return QString();
    // A themed icon can carry several names as fallbacks; only the first is kept.
    if (G_IS_THEMED_ICON(icon)) {
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        return names && names[0] ? QString::fromUtf8(names[0]) : QString();
    }
    if (G_IS_FILE_ICON(icon)) {
        GFile* file = g_file_icon_get_file(G_FILE_ICON(icon)); // owned by the icon
        if (char* path = g_file_get_path(file)) {
            // A path may hold bytes that are not UTF-8, so it is decoded with fromNative, unlike
            // the theme name above.
            const QString text = fromNative(path, qsizetype(qstrlen(path)));
            g_free(path);
            return text;
        }
    }
    return QString();
}

// Appends the application unless its id is taken or it lacks what the menu
// shows.
void addCandidate(GAppInfo* info, QSet<QString>& seen, QList<AppCandidate>& out)
{
    if (!info || !G_IS_DESKTOP_APP_INFO(info))
        return;
    const char* id = g_app_info_get_id(info);
    const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
    const char* name = g_app_info_get_display_name(info);
    if (!id || !*id || !file || !name || !*name)
        return;
    const QString identifier = QString::fromUtf8(id);
    // The first occurrence wins, so an application keeps its earliest place in the list.
    if (seen.contains(identifier))
        return;
    seen.insert(identifier);
    out.append({fromNative(file, qsizetype(qstrlen(file))), QString::fromUtf8(name), identifier, iconNameOf(info)});
}

} // namespace

QString systemApplicationsFolder()
{
    return QStringLiteral("/usr/share/applications");
}

QString contentTypeOfPath(const QString& path)
{
    const QByteArray native = toNative(path);
    GObjectPtr<GFile> file(g_file_new_for_path(native.constData()));
    // Without the no-follow flag the query describes a link's target. A failure gives a null info,
    // and its reason is not asked for.
    GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!info)
        return QString();
    const char* type = g_file_info_get_content_type(info.get());
    return type ? QString::fromUtf8(type) : QString();
}

QList<AppCandidate> applicationsForPath(const QString& path)
{
    QList<AppCandidate> candidates;
    const QByteArray type = contentTypeOfPath(path).toUtf8();
    if (type.isEmpty())
        return candidates;
    QSet<QString> seen;
    // Null when the type has no default application; addCandidate skips that.
    GObjectPtr<GAppInfo> preferred(g_app_info_get_default_for_type(type.constData(), FALSE));
    addCandidate(preferred.get(), seen, candidates);
    const GObjectList recommended(g_app_info_get_recommended_for_type(type.constData()));
    for (GList* item = recommended.get(); item; item = item->next)
        addCandidate(static_cast<GAppInfo*>(item->data), seen, candidates);
    // This list can repeat the earlier ones. With default A, recommended A and B, and all of A, B
    // and C, the result is A, B, C.
    const GObjectList all(g_app_info_get_all_for_type(type.constData()));
    for (GList* item = all.get(); item; item = item->next)
        addCandidate(static_cast<GAppInfo*>(item->data), seen, candidates);
    return candidates;
}

} // namespace platform
