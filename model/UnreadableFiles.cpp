#include "model/UnreadableFiles.h"

#include "platform/FileOps.h"
#include "platform/FileStatus.h"
#include "platform/NativeName.h"

#include <QDateTime>

#include <cerrno>

namespace {

QList<SetAsideFile>& setAsideList()
{
    static QList<SetAsideFile> files;
    return files;
}

} // namespace

bool fileIsPresent(const QString& path)
{
    return platform::fileStatus(path, platform::LinkMode::DoNotFollow).has_value();
}

std::optional<QString> setAsideUnreadableFile(const QString& path)
{
    if (path.isEmpty() || !fileIsPresent(path))
        return std::nullopt;
    const QString base =
        path + QStringLiteral(".unreadable-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray from = platform::toNative(path);
    QString target = base;
    // Never over anything: a name taken meanwhile takes the next number.
    for (int n = 2;; ++n) {
        const int error = platform::fileOps().renameNoReplace(from, platform::toNative(target));
        if (error == 0)
            break;
        if (error != EEXIST || n > 1000)
            return std::nullopt;
        target = base + QLatin1Char('-') + QString::number(n);
    }
    setAsideList().append({path, target});
    return target;
}

QList<SetAsideFile> takeSetAsideFiles()
{
    QList<SetAsideFile> files;
    files.swap(setAsideList());
    return files;
}
