#pragma once
// Processor figures read from /proc: the per-processor tick counters of the
// load gauge, the processor count and the processor's brand text.
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace platform {

// One "cpuN" line of /proc/stat, in clock ticks since boot.
struct CpuTicks {
    int index = 0;    // N
    quint64 busy = 0; // user + nice + system + irq + softirq + steal
    quint64 idle = 0; // idle + iowait
};

// The "cpuN" lines in the file's order (the summary line "cpu" is left
// out); nothing when the file cannot be read or holds no such line.
std::optional<std::vector<CpuTicks>> readCpuTicks();

// The processors online (sysconf), 1 when the system does not say.
int onlineProcessorCount();

// The first "model name" of /proc/cpuinfo; empty when there is none.
QString processorBrand();

// Test seams: the files read in place of /proc/stat and /proc/cpuinfo, and
// the processor count ("" and 0 restore the system's).
void setProcStatPathForTesting(const QString& path);
void setCpuinfoPathForTesting(const QString& path);
void setProcessorCountForTesting(int count);

} // namespace platform
