/*
 * Lays out a small XDG data folder below the home folder and fills it with desktop entries and
 * scripts. The constructor creates it and points XDG_DATA_DIRS there; addEntry() and addRecorder()
 * then write below it, and updateDatabase() indexes the entries written so far.
 */
#include "DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Creates missing parent folders and replaces an existing file. Without permissions given, the
// file keeps the default mode.
bool writeFile(const QString& path, const QByteArray& contents, QFile::Permissions permissions = {})
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(contents);
    file.close();
    return !permissions || file.setPermissions(permissions);
}

} // namespace

DesktopEntries::DesktopEntries() : data_(QDir::homePath() + QStringLiteral("/xdg-data"))
{
    QDir().mkpath(applicationsFolder());
    QFile::link(QStringLiteral("/usr/share/mime"), data_ + QStringLiteral("/mime"));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data_));
}

QString DesktopEntries::addEntry(const QString& id, const QString& name, const QString& exec,
                                 const QStringList& mimeTypes, const QString& icon)
{
    // Each type ends in a semicolon: a/b and c/d become "a/b;c/d;".
    QByteArray text = "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec.toUtf8()
                      + "\nMimeType=" + mimeTypes.join(QLatin1Char(';')).toUtf8() + ";\n";
    if (!icon.isEmpty())
        text += "Icon=" + icon.toUtf8() + "\n";
    const QString path = applicationsFolder() + QLatin1Char('/') + id;
    writeFile(path, text);
    return path;
}

QString DesktopEntries::addRecorder(const QString& scriptName, const QString& argumentsFile)
{
    const QByteArray target = QFile::encodeName(argumentsFile);
    const QString script = data_ + QStringLiteral("/bin/") + scriptName;
    // printf repeats its format for each argument, giving one line apiece, and mv makes the
    // finished file appear at once. The target stands in single quotes, so its path must not
    // contain one.
    writeFile(script,
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + target + ".part'\nmv '" + target + ".part' '" + target + "'\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

void DesktopEntries::setMimeApps(const QByteArray& text)
{
    writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"), text);
}

bool DesktopEntries::updateDatabase()
{
    // A tool that cannot be started gives a negative code, so that is false too.
    return QProcess::execute(QStringLiteral("update-desktop-database"), {applicationsFolder()}) == 0;
}
