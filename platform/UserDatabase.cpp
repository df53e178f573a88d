/*
 * Translates between names and numeric ids through the C library's user and group calls. The four
 * single look-ups share lookUp(), each passing a lambda around its reentrant call and a buffer of
 * its own, while the two lists walk the whole database with calls that keep their position in
 * process-wide state. An absent entry and a failed look-up both come back as nothing.
 */
#include "platform/UserDatabase.h"

#include "platform/NativeName.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The buffer for one reentrant look-up, grown while the entry does not fit.
template <typename Entry, typename Lookup>
std::optional<Entry> lookUp(Lookup lookup, std::vector<char>& buffer)
{
    // The strings of the entry point into buffer, so the caller owns the buffer and must keep it
    // until the name is copied.
    Entry entry;
    Entry* found = nullptr;
    for (;;) {
        const int rc = lookup(&entry, buffer.data(), buffer.size(), &found);
        // From 1024 bytes the buffer doubles up to 1 MiB, ten times at most; an entry that does
        // not fit even then ends as nothing.
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // An rc of 0 with found still null means that the search worked but there is no such
        // entry.
        if (rc != 0 || !found)
            return std::nullopt;
        return entry;
    }
}

} // namespace

QStringList userNames()
{
    QStringList names;
    ::setpwent();
    // getpwent may reuse its storage on the next call, so the name is copied at once.
    while (const struct passwd* entry = ::getpwent())
        names.append(fromNative(QByteArray(entry->pw_name)));
    ::endpwent();
    return names;
}

QStringList groupNames()
{
    QStringList names;
    ::setgrent();
    while (const struct group* entry = ::getgrent())
        names.append(fromNative(QByteArray(entry->gr_name)));
    ::endgrent();
    return names;
}

std::optional<QString> userNameOfId(quint32 uid)
{
    std::vector<char> buffer(1024);
    const auto entry = lookUp<struct passwd>(
        [uid](struct passwd* e, char* b, size_t n, struct passwd** r) { return ::getpwuid_r(uid, e, b, n, r); },
        buffer);
    if (!entry)
        return std::nullopt;
    return fromNative(QByteArray(entry->pw_name));
}

std::optional<QString> groupNameOfId(quint32 gid)
{
    std::vector<char> buffer(1024);
    const auto entry = lookUp<struct group>(
        [gid](struct group* e, char* b, size_t n, struct group** r) { return ::getgrgid_r(gid, e, b, n, r); },
        buffer);
    if (!entry)
        return std::nullopt;
    return fromNative(QByteArray(entry->gr_name));
}

std::optional<quint32> userIdOfName(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QByteArray native = toNative(name);
    std::vector<char> buffer(1024);
    const auto entry = lookUp<struct passwd>(
        [&native](struct passwd* e, char* b, size_t n, struct passwd** r) {
            return ::getpwnam_r(native.constData(), e, b, n, r);
        },
        buffer);
    if (!entry)
        return std::nullopt;
    return entry->pw_uid;
}

std::optional<quint32> groupIdOfName(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QByteArray native = toNative(name);
    std::vector<char> buffer(1024);
    const auto entry = lookUp<struct group>(
        [&native](struct group* e, char* b, size_t n, struct group** r) {
            return ::getgrnam_r(native.constData(), e, b, n, r);
        },
        buffer);
    if (!entry)
        return std::nullopt;
    return entry->gr_gid;
}

std::optional<ItemOwner> itemOwner(const QString& path)
{
    struct stat st;
    // lstat looks at the link itself, so a dangling link has an owner too.
    if (path.isEmpty() || ::lstat(toNative(path).constData(), &st) != 0)
        return std::nullopt;
    return ItemOwner{st.st_uid, st.st_gid};
}

} // namespace platform
