#pragma once
// The figures of the toolbar's two gauges, kept apart from the widgets so
// they run headless over fixture samples: the mean processor load since the
// previous tick, and the share of memory in use.
#include "platform/CpuInfo.h"

#include <QtGlobal>
#include <optional>
#include <vector>

// The processor gauge's state between ticks: the processor count, set once,
// and the previous sample. Main thread only.
class CpuLoadMeter {
public:
    explicit CpuLoadMeter(int processorCount);

    int processorCount() const { return count_; }

    // The mean load in percent of the first n processors of the sample (n
    // the processor count), each measured against the previous sample's
    // processor of the same number, or from boot when there is none. A
    // processor whose counters did not move adds 0, as does a missing one.
    // The sample then becomes the previous one.
    float update(const std::vector<platform::CpuTicks>& sample);

private:
    int count_;
    std::optional<std::vector<platform::CpuTicks>> previous_;
};

// (total - free) x 100 / total in whole numbers; 0 when total is 0.
int memoryLevel(quint64 total, quint64 free);
