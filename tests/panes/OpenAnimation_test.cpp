// The zoom of an opened item: where it ends, and that its picture goes away
// on its own.
#include "panes/OpenAnimation.h"

#include "support/TempTree.h"

#include <QPointer>
#include <gtest/gtest.h>

// Checks the zoom's end frame as plain arithmetic, then plays real zooms over a widget. Each
// zoom's picture is a child of the widget it runs over, so it can go in two ways: on its own when
// the animation is done, or together with its parent. The tests hold it by QPointer, which turns
// null once the picture is destroyed.
TEST(OpenAnimation, TheFrameGrowsAroundItsCentre)
{
    // Three times adds one full width and height on each side: x is 10 - 36 = -26, y is 40 - 20 =
    // 20.
    const QRect row(10, 40, 36, 20);
    const QRect three = zoomEndFrame(row, ZoomGrowth::ThreeTimes);
    EXPECT_EQ(three, QRect(-26, 20, 108, 60));
    EXPECT_EQ(three.center(), row.center());
    const QRect thumb(100, 100, 64, 64);
    EXPECT_EQ(zoomEndFrame(thumb, ZoomGrowth::Double), QRect(68, 68, 128, 128));
}

TEST(OpenAnimation, EachZoomOwnsItsPictureAndRemovesItWhenDone)
{
    QWidget list;
    list.resize(300, 200);
    QImage icon(22, 22, QImage::Format_ARGB32);
    icon.fill(Qt::red);

    QPointer<ZoomImageView> first = playZoomAnimation(&list, icon, QRect(0, 20, 36, 20), ZoomGrowth::ThreeTimes);
    QPointer<ZoomImageView> second = playZoomAnimation(&list, icon, QRect(0, 40, 36, 20), ZoomGrowth::ThreeTimes);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->parentWidget(), &list);
    EXPECT_EQ(first->geometry(), QRect(0, 20, 36, 20));
    EXPECT_NE(first.data(), second.data());
    EXPECT_TRUE(waitFor([&] { return !first && !second; }));

    // With no picture or no widget nothing is played: null comes back and no view is left in the
    // list.
    EXPECT_EQ(playZoomAnimation(&list, QImage(), QRect(0, 0, 36, 20), ZoomGrowth::ThreeTimes), nullptr);
    EXPECT_EQ(playZoomAnimation(nullptr, icon, QRect(0, 0, 36, 20), ZoomGrowth::ThreeTimes), nullptr);
    EXPECT_TRUE(list.findChildren<ZoomImageView*>().isEmpty());
}

TEST(OpenAnimation, AZoomEndsWithTheWidgetItRunsOver)
{
    auto* list = new QWidget;
    QImage icon(22, 22, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    QPointer<ZoomImageView> zoom = playZoomAnimation(list, icon, QRect(0, 0, 36, 20), ZoomGrowth::Double);
    ASSERT_TRUE(zoom);
    delete list;
    EXPECT_FALSE(zoom);
}
