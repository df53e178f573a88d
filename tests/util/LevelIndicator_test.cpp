// The percentage gauge: its text, and its drawing on both sides of the alarm
// level in both appearances.
#include "util/LevelIndicator.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* name;
    const char* prefix;
    int maximum;
    int value;
    const char* text;
};

class LevelIndicatorText : public ::testing::TestWithParam<TextCase> {};

// The percentage is cut, not rounded: 181 of 200 is 90.5 and shows as 90%. An empty range, with a
// maximum of 0, must give 0% rather than divide by zero.
TEST_P(LevelIndicatorText, PrefixAndTruncatedPercent)
{
    const TextCase& c = GetParam();
    LevelIndicator gauge;
    gauge.setStrPrefix(QString::fromLatin1(c.prefix));
    gauge.setRange(0, c.maximum);
    gauge.setValue(c.value);
    EXPECT_EQ(gauge.text().toStdString(), c.text);
    // Screen readers read what is drawn.
    EXPECT_EQ(gauge.accessibleDescription().toStdString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelIndicatorText,
                         ::testing::Values(TextCase{"none", "", 100, 0, "0%"},
                                           TextCase{"cpu", "CPU ", 100, 42, "CPU 42%"},
                                           TextCase{"truncates", "RAM ", 200, 181, "RAM 90%"},
                                           TextCase{"full", "HDD ", 100, 100, "HDD 100%"},
                                           TextCase{"empty range", "HDD ", 0, 0, "HDD 0%"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "empty
                             // range" becomes "empty_range".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Gives the gauge a fixed size of 120 x 18 before drawing it, which puts row 9 at mid-height. The
// mask drops alpha, so results compare directly with plain 0xRRGGBB values.
QRgb barPixel(LevelIndicator& gauge)
{
    gauge.resize(120, 18);
    const QImage image = gauge.grab().toImage();
    // Left of the centred text, inside the bar.
    return image.pixel(8, 9) & 0xFFFFFF;
}

// Relies on the size set by barPixel, so that must run first. At width 120 it reads column 114, 95
// per cent of the way across and so beyond a bar that ends at 90 or 91.
QRgb backgroundPixel(LevelIndicator& gauge)
{
    const QImage image = gauge.grab().toImage();
    return image.pixel(gauge.width() - 6, 9) & 0xFFFFFF;
}

// Turns colour fractions into 8-bit values through QColor, so that Qt's own rounding applies to
// the expected colours.
QRgb rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)).rgb() & 0xFFFFFF; }

TEST(LevelIndicatorDrawing, NormalUpTo90AlarmFrom91)
{
    // The values 90 and 91 lie on either side of the limit: 90 itself is still normal. Both the
    // bar and the background depend on the appearance, so each is listed per case.
    const struct {
        const char* name;
        bool dark;
        int value;
        QRgb bar;
        QRgb background;
    } cases[] = {
        {"light 90", false, 90, rgb(0.36, 0.78, 0.37), 0xFFFFFF},
        {"light 91", false, 91, 0xFFFF00, 0xFFFFFF},
        {"dark 90", true, 90, rgb(0, 0.49, 0.98), QColor(Qt::gray).rgb() & 0xFFFFFF},
        {"dark 91", true, 91, 0xFF0000, QColor(Qt::gray).rgb() & 0xFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelIndicator gauge;
        gauge.bDarkMode = c.dark;
        gauge.setStrPrefix(QStringLiteral("CPU "));
        gauge.setValue(c.value);
        EXPECT_EQ(gauge.isAlarm(), c.value > 90);
        EXPECT_EQ(barPixel(gauge), c.bar);
        // The bar ends at the value: the last few per cent show the background.
        EXPECT_EQ(backgroundPixel(gauge), c.background);
    }
}

} // namespace
