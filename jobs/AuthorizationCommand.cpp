#include "jobs/AuthorizationCommand.h"

#include "platform/FileOps.h"
#include "platform/PrivilegedRunner.h"
#include "util/SystemHelpers.h"

#include <QFile>

// Every path is a full path and follows "--", so no name can be read as an
// option of the tool.

AuthorizationCommand::AuthorizationCommand() = default;

bool AuthorizationCommand::run(const QString& program, const QStringList& arguments)
{
    if (isSandboxed() || program.isEmpty())
        return false;
    return platform::runPrivileged(program, arguments) == 0;
}

bool AuthorizationCommand::copyFile(const QString& source, const QString& target)
{
    return run(QStringLiteral("/bin/cp"), {QStringLiteral("-af"), QStringLiteral("--"), source, target});
}

bool AuthorizationCommand::moveFile(const QString& source, const QString& target)
{
    return run(QStringLiteral("/bin/mv"), {QStringLiteral("-f"), QStringLiteral("--"), source, target});
}

bool AuthorizationCommand::moveFileNoReplace(const QString& source, const QString& target)
{
    return run(QStringLiteral("/bin/mv"), {QStringLiteral("-n"), QStringLiteral("--"), source, target});
}

bool AuthorizationCommand::deleteFile(const QString& path)
{
    return run(QStringLiteral("/bin/rm"), {QStringLiteral("-rf"), QStringLiteral("--"), path});
}

bool AuthorizationCommand::changeMode(const QString& path, quint32 mode)
{
    if (isSandboxed())
        return false;
    platform::FileInfo info;
    if (platform::fileOps().status(QFile::encodeName(path), info, platform::FollowLinks::No) != 0
        || info.isSymLink())
        return false;
    return run(QStringLiteral("/bin/chmod"), {modeArgument(mode), QStringLiteral("--"), path});
}

bool AuthorizationCommand::makeDir(const QString& path)
{
    return run(QStringLiteral("/bin/mkdir"), {QStringLiteral("--"), path});
}

bool AuthorizationCommand::changeDate(const QString& path, const QDateTime& date)
{
    if (isSandboxed())
        return false;
    return run(platform::privilegedHelperPath(QStringLiteral("fh_chtime")), {path, dateArgument(date)});
}

bool AuthorizationCommand::changeOwnership(const QString& path, const QString& user, const QString& group)
{
    if (isSandboxed())
        return false;
    return run(platform::privilegedHelperPath(QStringLiteral("fh_chown")), {path, user, group});
}

QString AuthorizationCommand::modeArgument(quint32 mode)
{
    return QString::number(mode, 8);
}

QString AuthorizationCommand::dateArgument(const QDateTime& date)
{
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd,HH:mm:ss"));
}
