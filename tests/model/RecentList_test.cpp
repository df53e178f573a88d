// The history lists: at most 10, newest last, repeats moved to the end.
#include "model/RecentList.h"

#include <gtest/gtest.h>

TEST(RecentList, AddsMovesAndTrims)
{
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QString("m%1").arg(i);
    QStringList tenThenNew = ten.mid(1);
    tenThenNew << "new";
    QStringList tenThenM3 = ten;
    tenThenM3.removeAt(3);
    tenThenM3 << "M3";
    QStringList fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen << QString("x%1").arg(i);
    QStringList fifteenTrimmed = fifteen.mid(6);
    fifteenTrimmed << "y";

    const struct {
        const char* name;
        QStringList list;
        QString string;
        QStringList expected;
    } rows[] = {
        {"into an empty list", {}, "*.txt", {"*.txt"}},
        {"another case moves to the end in the new case", {"a", "b", "c"}, "B", {"a", "c", "B"}},
        {"only the first repeat is removed", {"a", "A", "b"}, "a", {"A", "b", "a"}},
        {"a repeat of the newest stays", {"a", "b"}, "b", {"a", "b"}},
        {"a new string drops the oldest of ten", ten, "new", tenThenNew},
        {"a repeat in a full list drops nothing", ten, "M3", tenThenM3},
        {"an overlong list is cut to ten", fifteen, "y", fifteenTrimmed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList list = row.list;
        addToRecentList(list, row.string);
        EXPECT_EQ(list, row.expected);
    }
}
