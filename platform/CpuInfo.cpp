#include "platform/CpuInfo.h"

#include <QByteArray>
#include <QList>

#include <cctype>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

QString g_statPath;
QString g_cpuinfoPath;
int g_processorCount = 0;

// /proc files report a size of 0, so they are read to their end. A plain
// read keeps the gauge's tick cheap: it runs every 1.5 seconds for the life
// of the program.
std::optional<QByteArray> readWholeFile(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        text.append(buffer, n);
    }
    ::close(fd);
    return text;
}

quint64 field(const QList<QByteArray>& fields, int i)
{
    return i < fields.size() ? fields.at(i).toULongLong() : 0;
}

} // namespace

std::optional<std::vector<CpuTicks>> readCpuTicks()
{
    const std::optional<QByteArray> text =
        readWholeFile(g_statPath.isEmpty() ? QStringLiteral("/proc/stat") : g_statPath);
    if (!text)
        return std::nullopt;
    std::vector<CpuTicks> ticks;
    for (const QByteArray& line : text->split('\n')) {
        if (!line.startsWith("cpu") || line.size() < 4 || !std::isdigit(static_cast<unsigned char>(line.at(3))))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        CpuTicks cpu;
        cpu.index = fields.at(0).mid(3).toInt(&ok);
        if (!ok)
            continue;
        // user nice system idle iowait irq softirq steal (guest time is
        // already inside user and nice).
        cpu.busy = field(fields, 1) + field(fields, 2) + field(fields, 3) + field(fields, 6) + field(fields, 7)
                   + field(fields, 8);
        cpu.idle = field(fields, 4) + field(fields, 5);
        ticks.push_back(cpu);
    }
    if (ticks.empty())
        return std::nullopt;
    return ticks;
}

int onlineProcessorCount()
{
    if (g_processorCount > 0)
        return g_processorCount;
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(count) : 1;
}

QString processorBrand()
{
    const std::optional<QByteArray> text =
        readWholeFile(g_cpuinfoPath.isEmpty() ? QStringLiteral("/proc/cpuinfo") : g_cpuinfoPath);
    if (!text)
        return QString();
    for (const QByteArray& line : text->split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "model name")
            continue;
        return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return QString();
}

void setProcStatPathForTesting(const QString& path) { g_statPath = path; }

void setCpuinfoPathForTesting(const QString& path) { g_cpuinfoPath = path; }

void setProcessorCountForTesting(int count) { g_processorCount = count; }

} // namespace platform
