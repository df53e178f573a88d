#pragma once
// The system's user and group databases (NSS: /etc/passwd and /etc/group,
// and whatever else the system names), for the owner and group dialog and
// the owner command. Main thread only: the walks are not reentrant.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace platform {

// Every user name and every group name, in database order.
QStringList userNames();
QStringList groupNames();

// The name of the id; nothing when the database has no entry for it.
std::optional<QString> userNameOfId(quint32 uid);
std::optional<QString> groupNameOfId(quint32 gid);

// The id of the name; nothing when the name does not resolve.
std::optional<quint32> userIdOfName(const QString& name);
std::optional<quint32> groupIdOfName(const QString& name);

// The ids of the item itself (a link is not followed); nothing when it
// cannot be reached.
struct ItemOwner {
    quint32 uid = 0;
    quint32 gid = 0;
};
std::optional<ItemOwner> itemOwner(const QString& path);

} // namespace platform
