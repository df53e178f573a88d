#pragma once
// Machine figures read from /proc: the memory gauge's total and available
// memory.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

struct MemoryInfo {
    quint64 totalBytes = 0;     // MemTotal
    quint64 availableBytes = 0; // MemAvailable (MemFree on kernels without it)
};

// The memory page size in bytes, or 0 when the system does not say.
quint64 memoryPageSize();

// The figures of /proc/meminfo; nothing when it cannot be read or lacks
// MemTotal.
std::optional<MemoryInfo> readMemoryInfo();

// Test seam: the file read in place of /proc/meminfo ("" restores it).
void setMeminfoPathForTesting(const QString& path);

} // namespace platform
