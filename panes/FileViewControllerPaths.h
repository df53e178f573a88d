#pragma once
// Path text operations of the file view. They work on the text only, and a
// path is standardised as it is entered: repeated slashes become one, "."
// components go, and ".." takes the component before it away, so a folder is
// always shown, labelled and left upwards under its plain name ("/a/b/.."
// is "/a"). A link's target is never looked up here.
#include <QString>
#include <QStringList>

namespace fileview {

// "/a//b/./c/../" -> "/a/b", "/.." -> "/", "a/../../b" -> "../b"; "/" stays
// "/", and a relative path that cancels out entirely gives "".
inline QString standardizedPath(const QString& path)
{
    const bool absolute = path.startsWith(QLatin1Char('/'));
    if (!path.contains(QLatin1Char('/')) && path != QLatin1String(".") && path != QLatin1String(".."))
        return path;
    QStringList kept;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty() && kept.constLast() != QLatin1String(".."))
                kept.removeLast();
            else if (!absolute)
                kept.append(part); // above a relative start: kept for the caller's folder
            continue;
        }
        kept.append(part);
    }
    const QString joined = kept.join(QLatin1Char('/'));
    if (absolute)
        return QLatin1Char('/') + joined;
    return joined;
}

// "/a/b" -> "/a", "/a" -> "/", "/" -> "/", "a" -> "", "a/b" -> "a".
inline QString deletingLastPathComponent(const QString& path)
{
    const QString clean = standardizedPath(path);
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
    const QString clean = standardizedPath(path);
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
