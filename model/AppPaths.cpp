#include "model/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// An XDG base folder: the variable when it holds an absolute path (the
// XDG rules ignore relative ones), else the fallback under the home folder.
QString xdgBase(const char* variable, const QString& fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + fallbackUnderHome);
}

// Makes the folder private when we are the ones creating it; an existing
// folder keeps the mode its owner gave it.
QString ensureFolder(const QString& path)
{
    if (!QFileInfo(path).isDir()) {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return path;
}

QString inPreferences(const QString& name)
{
    return preferencesFolder() + QLatin1Char('/') + name;
}

} // namespace

QString preferencesFolder()
{
    return ensureFolder(xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Fernhollow"));
}

QString preferencePanesFolder()
{
    return ensureFolder(xdgBase("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("/Fernhollow"));
}

QString settingsFilePath()
{
    return inPreferences(QStringLiteral("Fernhollow.settings"));
}

QString userDefaultsFilePath()
{
    return inPreferences(QStringLiteral("com.pelmarsh.Fernhollow.plist"));
}

QString colorFontFilePath()
{
    return inPreferences(QStringLiteral("Fernhollow.colorFont"));
}

QString defaultHotkeysFilePath()
{
    return inPreferences(QStringLiteral("Fernhollow.defaulthotkeys"));
}
