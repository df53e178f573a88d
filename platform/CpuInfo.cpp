/*
 * Reads processor figures by scanning the text of /proc files line by line, and asks sysconf for
 * the processor count. The two paths and the count can be overridden through file-wide variables,
 * which are read at each call without a lock. The tick reader keeps one file reader between calls,
 * while the brand lookup makes its own each time.
 */
#include "platform/CpuInfo.h"

#include "platform/ProcFile.h"

#include <QByteArray>
#include <QList>
#include <cctype>
#include <cstring>
#include <string>

#include <unistd.h>

namespace platform {
namespace {

// Empty paths and a count of 0 mean that the system's own are used.
QString g_statPath;
QString g_cpuinfoPath;
int g_processorCount = 0;

} // namespace

std::optional<std::vector<CpuTicks>> readCpuTicks()
{
    // Main thread only (the gauge's tick).
    static ProcFileReader file;
    if (!file.read(g_statPath.isEmpty() ? QStringLiteral("/proc/stat") : g_statPath))
        return std::nullopt;
    const std::string& text = file.text();
    std::vector<CpuTicks> ticks;
    const char* p = text.c_str();
    const char* const end = p + text.size();
    while (p < end) {
        const char* line = p;
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!eol)
            eol = end;
        // When the last line has no newline this is end + 1, which ends the loop.
        p = eol + 1;
        // "cpuN" lines only; the summary line "cpu" has no number.
        if (eol - line < 4 || std::strncmp(line, "cpu", 3) != 0 || !std::isdigit(static_cast<unsigned char>(line[3])))
            continue;
        unsigned long long index = 0;
        const char* q = parseUnsigned(line + 3, index);
        // user nice system idle iowait irq softirq steal (guest time is
        // already inside user and nice); a short line has zeros for the rest.
        unsigned long long field[8] = {};
        for (unsigned long long& value : field) {
            const char* next = parseUnsigned(q, value);
            // An unmoved pointer means no number was read, so this field and those after it stay
            // 0.
            if (next == q)
                break;
            q = next;
        }
        CpuTicks cpu;
        cpu.index = int(index);
        // "cpu0 100 5 20 900 10 1 2 0" gives busy 100 + 5 + 20 + 1 + 2 + 0 = 128 and idle 900 + 10
        // = 910.
        cpu.busy = field[0] + field[1] + field[2] + field[5] + field[6] + field[7];
        cpu.idle = field[3] + field[4];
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
    ProcFileReader file;
    if (!file.read(g_cpuinfoPath.isEmpty() ? QStringLiteral("/proc/cpuinfo") : g_cpuinfoPath))
        return QString();
    const QByteArray text = QByteArray::fromStdString(file.text());
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Trimmed because blanks or tabs pad the key before the colon.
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
