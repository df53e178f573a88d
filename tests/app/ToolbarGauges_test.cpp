// The figures of the processor and memory gauges over sample pairs.
#include "app/ToolbarGauges.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using Sample = std::vector<platform::CpuTicks>;

// Each load is the sum of the processors' busy shares in percent, divided by the given count. A
// tick is {number, busy, idle}, so {0, 25, 75} and {1, 50, 50} give (25 + 50) / 2 = 37.5.
TEST(ToolbarGauges, CpuLoadOverSamplePairs)
{
    const struct {
        const char* name;
        int count;
        std::optional<Sample> first; // none: the first tick of the program
        Sample second;
        float load;
    } cases[] = {
        {"first sample counts from boot", 2, std::nullopt, {{0, 25, 75}, {1, 50, 50}}, 37.5f},
        {"differences since the previous tick", 2, Sample{{0, 100, 100}, {1, 100, 100}},
         {{0, 150, 150}, {1, 190, 110}}, 70.0f},
        {"a still processor adds 0, never NaN", 2, Sample{{0, 100, 100}, {1, 40, 60}}, {{0, 100, 100}, {1, 60, 60}},
         50.0f},
        {"processors are matched by number", 2, Sample{{1, 0, 0}, {0, 100, 100}}, {{0, 110, 190}, {1, 50, 50}},
         30.0f},
        {"only the first n processors", 1, std::nullopt, {{0, 10, 30}, {1, 100, 0}}, 25.0f},
        {"a processor missing from the file adds 0", 4, std::nullopt, {{0, 10, 10}, {1, 10, 10}}, 25.0f},
        {"a processor new since the last tick counts from boot", 2, Sample{{0, 0, 10}}, {{0, 10, 20}, {1, 30, 10}},
         62.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CpuLoadMeter meter(c.count);
        // The return value of this first update is dropped. It matters because the meter keeps
        // these ticks as the base of the next difference.
        if (c.first)
            meter.update(*c.first);
        const float load = meter.update(c.second);
        // Counters that stand still would make a share 0 / 0, hence a check of its own.
        EXPECT_FALSE(std::isnan(load));
        EXPECT_FLOAT_EQ(load, c.load);
    }
}

TEST(ToolbarGauges, NoProcessorCountMeansOne)
{
    // A count of 0 is raised to 1, so the division by it stays defined: 1 / (1 + 3) is 25 percent.
    CpuLoadMeter meter(0);
    EXPECT_EQ(meter.processorCount(), 1);
    EXPECT_FLOAT_EQ(meter.update({{0, 1, 3}}), 25.0f);
}

TEST(ToolbarGauges, MemoryLevelInWholePercent)
{
    // With 91 of 1000 free the exact figure is 90.9, which reads 90. With the largest 64-bit
    // total, the used amount times 100 would wrap, yet the level must still be 99.
    const struct {
        quint64 total;
        quint64 free;
        int level;
    } cases[] = {
        {0, 0, 0},          // failed query
        {1000, 1000, 0},    //
        {1000, 91, 90},     // truncated, not rounded
        {1000, 0, 100},     //
        {~0ULL, 1, 99},     // no overflow in (total - free) * 100
        {100, 200, 0},      // more free than total reads as none used
    };
    for (const auto& c : cases)
        EXPECT_EQ(memoryLevel(c.total, c.free), c.level) << c.total << " " << c.free;
}

} // namespace
