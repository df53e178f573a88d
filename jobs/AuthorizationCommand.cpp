#include "jobs/AuthorizationCommand.h"

#include "platform/NativeName.h"
#include "platform/PrivilegedRunner.h"
#include "util/PathComponents.h"
#include "util/SystemHelpers.h"

#include <cstdlib>

namespace {

// The path as the helper takes it: absolute, with the folder that holds the
// item resolved as the user sees it now. The helper refuses any link it
// meets after that, so a folder swapped meanwhile cannot redirect it; the
// item's own name stays as it is (a link is acted on as a link).
QByteArray helperPath(const QString& path)
{
    const QByteArray native = platform::toNative(path);
    const QByteArray folder = pathtext::parentFolder(native);
    const QByteArray name = pathtext::lastComponent(native);
    char* real = ::realpath(folder.constData(), nullptr);
    if (!real)
        return native;
    const QByteArray resolved(real);
    std::free(real);
    return pathtext::joinPath(resolved, name);
}

} // namespace

AuthorizationCommand::AuthorizationCommand() = default;
AuthorizationCommand::~AuthorizationCommand() = default;

bool AuthorizationCommand::run(const QList<QByteArray>& fields)
{
    lastStatus_ = -1;
    if (isSandboxed())
        return false;
    // One start per object: a refused password is not asked again.
    if (!started_) {
        started_ = true;
        session_ = platform::startPrivilegedSession();
    }
    if (session_)
        lastStatus_ = session_->request(fields);
    return lastStatus_ == 0;
}

bool AuthorizationCommand::copyFile(const QString& source, const QString& target)
{
    return run({"copy", helperPath(source), helperPath(target)});
}

bool AuthorizationCommand::moveFile(const QString& source, const QString& target)
{
    return run({"move", helperPath(source), helperPath(target)});
}

bool AuthorizationCommand::moveFileNoReplace(const QString& source, const QString& target)
{
    return run({"move-new", helperPath(source), helperPath(target)});
}

bool AuthorizationCommand::deleteFile(const QString& path)
{
    return run({"delete", helperPath(path)});
}

bool AuthorizationCommand::changeMode(const QString& path, quint32 mode)
{
    return run({"mode", helperPath(path), modeArgument(mode).toLatin1()});
}

bool AuthorizationCommand::makeDir(const QString& path)
{
    return run({"mkdir", helperPath(path)});
}

bool AuthorizationCommand::changeDate(const QString& path, const QDateTime& date)
{
    return run({"date", helperPath(path), dateArgument(date).toLatin1()});
}

bool AuthorizationCommand::changeOwnership(const QString& path, const QString& user, const QString& group)
{
    return run({"owner", helperPath(path), platform::toNative(user), platform::toNative(group)});
}

QString AuthorizationCommand::modeArgument(quint32 mode)
{
    return QString::number(mode, 8);
}

QString AuthorizationCommand::dateArgument(const QDateTime& date)
{
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd,HH:mm:ss"));
}
