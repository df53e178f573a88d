/*
 * Checks aspectFitRect against a table of source and frame rectangles, comparing position as well
 * as size, so a result that is scaled correctly but not centred also fails.
 */
#include "util/Geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(Geometry, AspectFitRect)
{
    // The 300 x 200 row scales by 1/3 to 100 x 66.67. The spare 33.33 is halved to 16.67, and 5 +
    // 16.67 gives 21.67.
    const struct { QRectF source, frame, expected; } cases[] = {
        {{0, 0, 200, 100}, {0, 0, 100, 100}, {0, 25, 100, 50}},   // wide into square
        {{0, 0, 100, 200}, {0, 0, 100, 100}, {25, 0, 50, 100}},   // tall into square
        {{0, 0, 100, 100}, {10, 20, 100, 100}, {10, 20, 100, 100}},
        {{0, 0, 300, 200}, {5, 5, 100, 100}, {5, 21, 100, 67}},   // 21.67 floored, 66.67 ceiled
        {{0, 0, 0, 100}, {0, 0, 100, 100}, {}},
        {{0, 0, 100, 0}, {0, 0, 100, 100}, {}},
        {{0, 0, 100, 100}, {0, 0, 100, 0}, {}},
        {{0, 0, 100, 100}, {0, 0, 100, -5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height() << " in "
                                        << c.frame.width() << "x" << c.frame.height());
        EXPECT_EQ(aspectFitRect(c.source, c.frame), c.expected);
    }
}

} // namespace
