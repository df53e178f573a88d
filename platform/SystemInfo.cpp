#include "platform/SystemInfo.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <unistd.h>

namespace platform {
namespace {

QString g_meminfoPath;

// "MemTotal:       16314428 kB" -> bytes.
std::optional<quint64> fieldBytes(const QByteArray& line, const QByteArray& key)
{
    if (!line.startsWith(key))
        return std::nullopt;
    QList<QByteArray> parts = line.mid(key.size()).simplified().split(' ');
    if (parts.isEmpty())
        return std::nullopt;
    bool ok = false;
    const quint64 value = parts.constFirst().toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    const bool kilobytes = parts.size() > 1 && parts.at(1).toLower() == "kb";
    return kilobytes ? value * 1024 : value;
}

} // namespace

quint64 memoryPageSize()
{
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<quint64>(size) : 0;
}

std::optional<MemoryInfo> readMemoryInfo()
{
    QFile file(g_meminfoPath.isEmpty() ? QStringLiteral("/proc/meminfo") : g_meminfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<quint64> total, available, memFree;
    // /proc files report a size of 0: read until the end of file, not by size.
    const QByteArray text = file.readAll();
    for (const QByteArray& line : text.split('\n')) {
        if (auto v = fieldBytes(line, "MemTotal:"))
            total = v;
        else if (auto v = fieldBytes(line, "MemAvailable:"))
            available = v;
        else if (auto v = fieldBytes(line, "MemFree:"))
            memFree = v;
    }
    if (!total)
        return std::nullopt;
    MemoryInfo info;
    info.totalBytes = *total;
    info.availableBytes = qMin(*total, available.value_or(memFree.value_or(0)));
    return info;
}

void setMeminfoPathForTesting(const QString& path)
{
    g_meminfoPath = path;
}

} // namespace platform
