// The job progress bar: its percentage text and its click.
#include "jobs/ActionProgress.h"

#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks a progress bar widget from three sides: the text it forms from a value, a maximum and an
// indeterminate flag, the pixels it paints in light and dark mode, and the signal it sends for a
// mouse click. The text test gives each table row a fresh bar, so no state carries over between
// rows. The painting test compares whole images of two bars, and the click test sends events
// straight to the widget and reads bMouseDowned between them.
struct PercentCase {
    const char* name;
    double value;
    double maximum;
    bool indeterminate;
    const char* text;
};

TEST(ActionProgress, PercentText)
{
    // 12.34 of 100 is cut to one decimal, while whole results carry none. 5e9 and 1e10 do not fit
    // a 32-bit integer, so that row fails if the sizes are narrowed on the way.
    const PercentCase cases[] = {
        {"zero value draws nothing", 0, 100, false, ""},
        {"indeterminate draws nothing", 50, 100, true, ""},
        {"exactly half", 50, 100, false, "50%"},
        {"fraction keeps one decimal", 12.34, 100, false, "12.3%"},
        {"whole percentage of a large job", 5e9, 1e10, false, "50%"},
        {"full", 500, 500, false, "100%"},
        {"empty range has no percentage", 3, 0, false, ""},
    };
    for (const PercentCase& c : cases) {
        SCOPED_TRACE(c.name);
        ActionProgress bar;
        bar.setMaxValue(c.maximum);
        bar.setDoubleValue(c.value);
        bar.setIndeterminate(c.indeterminate);
        EXPECT_EQ(bar.percentText().toStdString(), c.text);
    }
}

QImage render(ActionProgress& bar)
{
    bar.resize(200, 22);
    QImage image(bar.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialized pixels. Without the fill, two equal bars could give unequal
    // images.
    image.fill(Qt::transparent);
    bar.render(&image);
    return image;
}

TEST(ActionProgress, TextColoursFollowTheAppearance)
{
    // Only the drawn percentage depends on dark mode: without it (value 0)
    // both modes draw the same bar; with it, light and dark differ.
    for (const double value : {0.0, 50.0}) {
        SCOPED_TRACE(value);
        ActionProgress light;
        ActionProgress dark;
        light.bDarkMode = false;
        dark.bDarkMode = true;
        light.setDoubleValue(value);
        dark.setDoubleValue(value);
        EXPECT_EQ(render(light) == render(dark), value == 0.0);
    }
}

TEST(ActionProgress, ReportsAClickOnlyAfterAPressInside)
{
    ActionProgress bar;
    bar.resize(200, 20);
    int clicks = 0;
    QObject::connect(&bar, &ActionProgress::ActionProgress_mouseClicked, &bar, [&](QMouseEvent* event) {
        EXPECT_NE(event, nullptr);
        ++clicks;
    });

    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(bar.bMouseDowned);

    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(bar.bMouseDowned);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(bar.bMouseDowned);

    // A release clears the press: a second release is no click.
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
}

} // namespace
