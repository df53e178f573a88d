#pragma once
// What the kernel counts for this process, read by the benchmarks: bytes
// read, and the wake-ups of one of its threads.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstring>
#include <dirent.h>

namespace benchcounters {

// rchar of /proc/self/io: bytes this process read through read() and the like.
inline long long bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// The voluntary context switches of the thread of that name (its comm); -1
// when there is no such thread.
inline long wakeupsOfThread(const char* name)
{
    DIR* tasks = opendir("/proc/self/task");
    long found = -1;
    while (const dirent* entry = tasks ? readdir(tasks) : nullptr) {
        if (entry->d_name[0] == '.')
            continue;
        const QString base = QStringLiteral("/proc/self/task/%1/").arg(QLatin1String(entry->d_name));
        QFile comm(base + QStringLiteral("comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile status(base + QStringLiteral("status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                found = line.mid(int(std::strlen("voluntary_ctxt_switches:"))).trimmed().toLong();
    }
    if (tasks)
        closedir(tasks);
    return found;
}

// Widgets without a display unless the caller chose a platform.
inline void offscreenUnlessChosen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace benchcounters
