/*
 * Turns raw processor and memory counts into percentages. The processor figure depends on the
 * sample kept from the previous call, so calls must come in time order; the memory figure keeps no
 * state.
 */
#include "app/ToolbarGauges.h"

#include <algorithm>

CpuLoadMeter::CpuLoadMeter(int processorCount) : count_(std::max(processorCount, 1)) {}

float CpuLoadMeter::update(const std::vector<platform::CpuTicks>& sample)
{
    float sum = 0.0f;
    const size_t n = std::min(sample.size(), size_t(count_));
    for (size_t i = 0; i < n; ++i) {
        const platform::CpuTicks& now = sample[i];
        quint64 busy = now.busy;
        quint64 idle = now.idle;
        if (previous_) {
            const auto before = std::find_if(previous_->begin(), previous_->end(),
                                              [&](const platform::CpuTicks& t) { return t.index == now.index; });
            if (before != previous_->end()) {
                // Counters only grow; a processor that went offline and came
                // back may start lower, and then counts from there.
                busy = now.busy >= before->busy ? now.busy - before->busy : now.busy;
                idle = now.idle >= before->idle ? now.idle - before->idle : now.idle;
            }
        }
        const quint64 total = busy + idle;
        // A still processor would divide 0 by 0.
        if (total > 0)
            sum += float(busy) / float(total);
    }
    previous_ = sample;
    // Dividing by the fixed count, not by n, makes missing processors weigh as idle: two half-busy
    // samples with a count of 4 give 1.0 * 100 / 4 = 25.
    return sum * 100.0f / float(count_);
}

int memoryLevel(quint64 total, quint64 free)
{
    if (total == 0)
        return 0;
    const quint64 used = free > total ? 0 : total - free;
    // The 128-bit product cannot overflow before the division, which rounds down: total 16 and
    // free 6 give 1000 / 16 = 62.
    return int((unsigned __int128)used * 100 / total);
}
