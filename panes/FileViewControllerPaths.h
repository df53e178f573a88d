#pragma once
// Path text operations of the file view. They work on the text only: no
// component is resolved, because ".." after a symbolic link means the link
// target's parent to the kernel, and cleaning it away textually would name
// another folder.
#include <QString>

namespace fileview {

// Repeated slashes become one and a trailing slash goes ("/" stays "/").
inline QString normalizedPath(const QString& path)
{
    if (!path.contains(QLatin1Char('/')))
        return path;
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        if (c == QLatin1Char('/') && out.endsWith(QLatin1Char('/')))
            continue;
        out.append(c);
    }
    if (out.size() > 1 && out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

// "/a/b" -> "/a", "/a" -> "/", "/" -> "/", "a" -> "", "a/b" -> "a".
inline QString deletingLastPathComponent(const QString& path)
{
    const QString clean = normalizedPath(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString(QLatin1String(""));
    if (slash == 0)
        return QStringLiteral("/");
    return clean.left(slash);
}

// "/a/b" -> "b", "/" -> "/", "a" -> "a".
inline QString lastPathComponent(const QString& path)
{
    const QString clean = normalizedPath(path);
    if (clean == QLatin1String("/"))
        return clean;
    return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

// The folder and a name joined with exactly one "/" between them, also at "/".
inline QString joinedPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace fileview
