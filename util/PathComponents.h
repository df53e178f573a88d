#pragma once
// Splitting and joining slash-separated paths as plain text, for QString paths
// and for the raw byte paths the file jobs use (names need not be UTF-8).
// No look-up on disk, no clean-up of "." or "..": callers that need the real
// folder resolve it themselves.
#include <QByteArray>
#include <QString>

namespace pathtext {

inline QString joinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

inline QByteArray joinPath(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The text after the last "/" (the whole path when there is none); trailing
// slashes do not count, so "/a/b/" names "b".
inline QString lastComponent(const QString& path)
{
    QString clean = path;
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

inline QByteArray lastComponent(const QByteArray& path)
{
    QByteArray clean = path;
    while (clean.size() > 1 && clean.endsWith('/'))
        clean.chop(1);
    return clean.mid(clean.lastIndexOf('/') + 1);
}

// The text before the last "/": "/" for an item of the root, "." for a bare name.
inline QByteArray parentFolder(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArray(".");
    if (slash == 0)
        return QByteArray("/");
    return path.left(slash);
}

inline QString parentFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

} // namespace pathtext
