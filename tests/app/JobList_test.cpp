// The toolbar's job indicator over the open panels, and the click counter of
// the bring-to-front command.
#include "app/JobList.h"

#include <gtest/gtest.h>

TEST(JobList, IndicatorFollowsTheOpenPanels)
{
    const struct {
        const char* name;
        QList<JobPanelFacts> panels;
        bool shown;
        double value;
        const char* label;
    } cases[] = {
        {"no job", {}, false, 0.0, ""},
        {"attached jobs stay off the toolbar", {{20.0, true}, {60.0, true}}, false, 40.0, "2 File Job Running..."},
        {"a minimised job shows it", {{20.0, true}, {60.0, false}}, true, 40.0, "2 File Job Running..."},
        {"paused or idle jobs count at their value", {{0.0, false}}, true, 0.0, "1 File Job Running..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileJobIndicatorState state = fileJobIndicatorState(c.panels);
        EXPECT_EQ(state.shown, c.shown);
        EXPECT_EQ(needToShowFileJobTools(c.panels), c.shown);
        EXPECT_DOUBLE_EQ(state.value, c.value);
        EXPECT_EQ(state.label.toStdString(), c.label);
    }
}

TEST(JobList, FiveQuickClicksSwitchTheAnimation)
{
    const struct {
        const char* name;
        std::vector<double> clicks;
        // Which click (1-based) switches; 0 for none.
        int switchesAt;
    } cases[] = {
        {"five within a second", {100.0, 100.1, 100.2, 100.3, 100.9}, 5},
        {"four are not enough", {100.0, 100.1, 100.2, 100.3}, 0},
        {"a second after the first starts over", {100.0, 100.1, 100.2, 100.3, 101.0}, 0},
        // The late click only clears; counting starts again at the next one.
        {"counting again after a pause", {100.0, 101.5, 102.0, 102.1, 102.2, 102.3, 102.4}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BringAllClickCounter counter;
        int switchedAt = 0;
        for (size_t i = 0; i < c.clicks.size(); ++i)
            if (counter.countClick(c.clicks[i]) && switchedAt == 0)
                switchedAt = int(i) + 1;
        EXPECT_EQ(switchedAt, c.switchesAt);
    }

    // After a switch the next five clicks are needed again.
    BringAllClickCounter counter;
    for (double t : {10.0, 10.1, 10.2, 10.3})
        EXPECT_FALSE(counter.countClick(t));
    EXPECT_TRUE(counter.countClick(10.4));
    EXPECT_FALSE(counter.countClick(10.5));
}
