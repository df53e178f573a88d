// The processor figures from fixture /proc files.
#include "platform/CpuInfo.h"
#include "platform/ProcFile.h"

#include "support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Points the /proc readers at small files in a temporary tree and checks the tick sums, the brand
// and the processor count they report. The path and count overrides are set through free functions
// and outlive a test, so TearDown resets them even after a failed assertion. The ProcFileReader
// test needs no override, as it passes its paths directly and reads the real /proc/meminfo too.
class CpuInfoTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        platform::setProcStatPathForTesting(QString());
        platform::setCpuinfoPathForTesting(QString());
        platform::setProcessorCountForTesting(0);
    }
    TempTree tree;
};

TEST_F(CpuInfoTest, ProcessorLinesInFileOrderWithBusyAndIdleSums)
{
    // user nice system idle iowait irq softirq steal guest guest_nice
    platform::setProcStatPathForTesting(tree.file("stat", "cpu  9 9 9 9 9 9 9 9 0 0\n"
                                                          "cpu1 10 1 5 100 7 2 3 4 50 60\n"
                                                          "cpu0 1 2 3 4\n"
                                                          "intr 1 2 3\n"
                                                          "cpufreq x\n"));
    const auto ticks = platform::readCpuTicks();
    ASSERT_TRUE(ticks);
    // Exactly two: the total line "cpu", the intr line and "cpufreq", which has no number after
    // the prefix, are all left out.
    ASSERT_EQ(ticks->size(), 2u);
    EXPECT_EQ(ticks->at(0).index, 1);
    // Guest time is inside user and nice already: not added twice.
    EXPECT_EQ(ticks->at(0).busy, 10u + 1 + 5 + 2 + 3 + 4);
    // Waiting for I/O counts as idle, so cpu1 has 107 idle against 25 busy ticks.
    EXPECT_EQ(ticks->at(0).idle, 100u + 7);
    // Short lines (older kernels) count the fields they have.
    EXPECT_EQ(ticks->at(1).index, 0);
    // The absent fields add nothing: 6 busy ticks here.
    EXPECT_EQ(ticks->at(1).busy, 1u + 2 + 3);
    EXPECT_EQ(ticks->at(1).idle, 4u);
}

TEST_F(CpuInfoTest, NothingWithoutFileOrProcessorLines)
{
    platform::setProcStatPathForTesting(tree.path("missing"));
    EXPECT_FALSE(platform::readCpuTicks());
    // A readable file with only the total line also gives no value, not an empty list.
    platform::setProcStatPathForTesting(tree.file("stat", "cpu 1 2 3 4\nintr 5\n"));
    EXPECT_FALSE(platform::readCpuTicks());
}

TEST_F(CpuInfoTest, BrandIsTheFirstModelName)
{
    // The value starts after the tab, colon and space and keeps its inner spaces. The second
    // processor's "Other" must not replace it.
    platform::setCpuinfoPathForTesting(tree.file("cpuinfo", "processor\t: 0\nvendor_id\t: Acme\n"
                                                            "model name\t: Acme Cortex 9000 @ 3.1GHz\n\n"
                                                            "processor\t: 1\nmodel name\t: Other\n"));
    EXPECT_EQ(platform::processorBrand(), QStringLiteral("Acme Cortex 9000 @ 3.1GHz"));
    platform::setCpuinfoPathForTesting(tree.file("arm", "processor\t: 0\nBogoMIPS\t: 50.00\n"));
    EXPECT_EQ(platform::processorBrand(), QString());
    platform::setCpuinfoPathForTesting(tree.path("missing"));
    EXPECT_EQ(platform::processorBrand(), QString());
}

TEST_F(CpuInfoTest, AKeptDescriptorReadsTheFileAfreshEachTime)
{
    platform::ProcFileReader reader;
    // Repeated reads must each start at the beginning; a read going on from the last offset would
    // find no MemTotal at position 0.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader.read(QStringLiteral("/proc/meminfo")));
        EXPECT_EQ(reader.text().rfind("MemTotal:", 0), 0u) << i;
    }
    // A file elsewhere is opened each time: once gone, it fails.
    ASSERT_TRUE(reader.read(tree.file("fixture", "cpu0 1 2 3 4\n")));
    EXPECT_EQ(reader.text(), "cpu0 1 2 3 4\n");
    // A descriptor still open on the removed file could go on reading it, so the failure shows
    // that the path is opened again.
    QFile::remove(tree.path("fixture"));
    EXPECT_FALSE(reader.read(tree.path("fixture")));
}

TEST_F(CpuInfoTest, ProcessorCountFromTheSystem)
{
    // The real count differs between machines, so only its lower bound can be checked.
    EXPECT_GE(platform::onlineProcessorCount(), 1);
    platform::setProcessorCountForTesting(3);
    EXPECT_EQ(platform::onlineProcessorCount(), 3);
}

} // namespace
