/*
 * Turns the kernel's memory text into byte counts: the whole text is read at once, walked line by
 * line, and each line is tried against the three wanted keys. What was found is then folded into
 * one result.
 */
#include "platform/SystemInfo.h"

#include "platform/ProcFile.h"

#include <cstring>
#include <string>

#include <unistd.h>

namespace platform {
namespace {

QString g_meminfoPath;

// The value of "Key:       16314428 kB" in bytes, when the line at p is
// that key's.
std::optional<quint64> fieldBytes(const char* line, const char* key)
{
    const size_t length = std::strlen(key);
    if (std::strncmp(line, key, length) != 0)
        return std::nullopt;
    unsigned long long value = 0;
    const char* p = parseUnsigned(line + length, value);
    // Without digits after the key the pointer has not moved, and the line yields nothing rather
    // than zero.
    if (p == line + length)
        return std::nullopt;
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool kilobytes = (p[0] == 'k' || p[0] == 'K') && (p[1] == 'b' || p[1] == 'B');
    // 16314428 kB becomes 16705974272 bytes; a number without the unit is taken as bytes already.
    return kilobytes ? quint64(value) * 1024 : quint64(value);
}

} // namespace

quint64 memoryPageSize()
{
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<quint64>(size) : 0;
}

std::optional<MemoryInfo> readMemoryInfo()
{
    // Read at every tick of the memory gauge.
    static thread_local ProcFileReader file;
    if (!file.read(g_meminfoPath.isEmpty() ? QStringLiteral("/proc/meminfo") : g_meminfoPath))
        return std::nullopt;
    const std::string& text = file.text();
    std::optional<quint64> total, available, memFree;
    for (const char* line = text.c_str(); *line;) {
        if (auto v = fieldBytes(line, "MemTotal:"))
            total = v;
        else if (auto v = fieldBytes(line, "MemAvailable:"))
            available = v;
        else if (auto v = fieldBytes(line, "MemFree:"))
            memFree = v;
        const char* eol = std::strchr(line, '\n');
        if (!eol)
            break;
        line = eol + 1;
    }
    if (!total)
        return std::nullopt;
    MemoryInfo info;
    info.totalBytes = *total;
    // MemFree stands in for a missing MemAvailable, and 0 for both. The cap keeps available from
    // exceeding total.
    info.availableBytes = qMin(*total, available.value_or(memFree.value_or(0)));
    return info;
}

void setMeminfoPathForTesting(const QString& path)
{
    g_meminfoPath = path;
}

} // namespace platform
