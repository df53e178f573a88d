// The list theme: defaults, the archive round trip, the colour map rules, the
// row height rule, the built-in themes and theme files from outside.
#include "model/ColorFont.h"

#include "platform/KeyedArchive.h"
#include "util/SystemHelpers.h"

#include "support/TempTree.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using platform::ArchiveValue;

namespace {

// Covers the list theme from its default values through encoding and decoding to the themes built
// into the program. The helpers build archive objects by hand, so a test can leave out a key or
// give it a wrong type and see whether decoding still accepts it. Themes travel either in memory,
// with encodeWithCoder and initWithCoder, or through a file, with writeToFile and readFromFile.
// The table of extension rules is the stored form, and the map from extension to colour is derived
// from it. The final test replaces the contents of the global theme.
QColor rgbF(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// A font counts as the default one while no family was set on it explicitly. Its family() would
// still return a name, so the resolve mask is what tells the two apart.
bool hasDefaultFamily(const QFont& font)
{
    return !(font.resolveMask() & (QFont::FamilyResolved | QFont::FamiliesResolved));
}

// Compares both the rule table and the map built from it, so a theme whose table was read but
// whose map was not rebuilt fails too. A difference in one property does not hide the others,
// because each check goes on after a failure.
void expectSameTheme(const ColorFont& a, const ColorFont& b)
{
    EXPECT_EQ(a.fontDefault().family(), b.fontDefault().family());
    EXPECT_EQ(a.fontDefault().pixelSize(), b.fontDefault().pixelSize());
    EXPECT_EQ(hasDefaultFamily(a.fontDefault()), hasDefaultFamily(b.fontDefault()));
    EXPECT_EQ(a.fontSelected().family(), b.fontSelected().family());
    EXPECT_EQ(a.fontSelected().pixelSize(), b.fontSelected().pixelSize());
    EXPECT_EQ(a.backgroundColor(), b.backgroundColor());
    EXPECT_EQ(a.backgroundColorAlternated(), b.backgroundColorAlternated());
    EXPECT_EQ(a.cursorColor(), b.cursorColor());
    EXPECT_EQ(a.textColor(), b.textColor());
    EXPECT_EQ(a.textColorMarked(), b.textColorMarked());
    EXPECT_EQ(a.directoryColor(), b.directoryColor());
    EXPECT_EQ(a.cellHeight(), b.cellHeight());
    EXPECT_EQ(a.bExtColor(), b.bExtColor());
    EXPECT_EQ(a.colorMapTable(), b.colorMapTable());
    EXPECT_EQ(a.colorMap(), b.colorMap());
    EXPECT_EQ(a.bFillCursor(), b.bFillCursor());
    EXPECT_EQ(a.bCursorInactive(), b.bCursorInactive());
    EXPECT_EQ(a.bEmbraceDir(), b.bEmbraceDir());
}

// Gives the archive object in memory, ready for single fields to be changed before decoding.
ArchiveValue encoded(const ColorFont& theme)
{
    ArchiveValue coder;
    theme.encodeWithCoder(coder);
    return coder;
}

// A copy of an archived object without one of its keys.
ArchiveValue without(const ArchiveValue& object, const QString& key)
{
    // The class list is copied along, so that decoding sees the same kind of object and only the
    // missing key can make a difference.
    ArchiveValue copy = ArchiveValue::object(object.classes());
    for (const auto& [name, value] : object.fields())
        if (name != key)
            copy.set(name, value);
    return copy;
}

// Name and size are archive values and not a string and a number, so a test can pass the wrong
// type for either.
ArchiveValue fontValue(const ArchiveValue& name, const ArchiveValue& size)
{
    ArchiveValue font = ArchiveValue::object({"NSFont", "NSObject"});
    font.set("NSName", name);
    font.set("NSSize", size);
    return font;
}

// Takes raw archive values for the same purpose as fontValue. The components are expected as data,
// and a string in their place must be refused.
ArchiveValue colorValue(const ArchiveValue& space, const ArchiveValue& rgb)
{
    ArchiveValue color = ArchiveValue::object({"NSColor", "NSObject"});
    color.set("NSColorSpace", space);
    color.set("NSRGB", rgb);
    return color;
}

// Turns a false from initWithCoder into an empty result, so no test can look at a theme that was
// only partly read.
std::optional<ColorFont> decoded(const ArchiveValue& coder)
{
    ColorFont theme(ThemeAppearance::Light);
    if (!theme.initWithCoder(coder))
        return std::nullopt;
    return theme;
}

// WCAG relative luminance and contrast ratio.
double luminance(const QColor& color)
{
    // Undoes the sRGB curve: values up to 0.04045 are divided by 12.92 and larger ones follow the
    // power curve, so 0 stays 0 and 1 stays 1.
    auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
           + 0.0722 * channel(color.blueF());
}

// The order of the colours does not matter. Black and white give (1 + 0.05) / (0 + 0.05) = 21, the
// highest ratio possible, and two equal colours give 1.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST(ColorFontDefaults, FollowTheAppearanceTable)
{
    struct Row {
        ThemeAppearance appearance;
        QColor background, alternated, text, marked, directory;
    };
    // Each row lists only what differs between the appearances. The cursor colour, fonts, switches
    // and rule table are the same for both and are checked as constants in the loop.
    const Row rows[] = {
        {ThemeAppearance::Dark, rgbF(0.11, 0.12, 0.13), rgbF(0.15, 0.16, 0.16),
         rgbF(192 / 255.0, 192 / 255.0, 192 / 255.0), rgbF(1, 1, 0),
         rgbF(192 / 255.0, 192 / 255.0, 192 / 255.0)},
        {ThemeAppearance::Light, rgbF(0.96, 0.96, 0.96), rgbF(1, 1, 1), rgbF(0, 0, 0), rgbF(1, 0, 0),
         rgbF(0, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.appearance == ThemeAppearance::Dark ? "dark" : "light");
        const ColorFont theme(row.appearance);
        EXPECT_EQ(theme.backgroundColor(), row.background);
        EXPECT_EQ(theme.backgroundColorAlternated(), row.alternated);
        EXPECT_EQ(theme.cursorColor(), rgbF(0, 0.4, 0.86));
        EXPECT_EQ(theme.textColor(), row.text);
        EXPECT_EQ(theme.textColorMarked(), row.marked);
        EXPECT_EQ(theme.directoryColor(), row.directory);
        EXPECT_TRUE(hasDefaultFamily(theme.fontDefault()));
        EXPECT_EQ(theme.fontDefault().pixelSize(), 12);
        EXPECT_EQ(theme.fontSelected().pixelSize(), 12);
        // The default font size of 12 plus 7 gives the row height of 19.
        EXPECT_EQ(theme.cellHeight(), 19);
        EXPECT_FALSE(theme.bExtColor());
        EXPECT_TRUE(theme.bFillCursor());
        EXPECT_FALSE(theme.bCursorInactive());
        EXPECT_FALSE(theme.bEmbraceDir());
        ASSERT_EQ(theme.colorMapTable().size(), 1);
        EXPECT_EQ(theme.colorMapTable().at(0), ExtColor("zip;rar;tar;gz;arj", rgbF(1, 0, 1)));
        // The single default rule names five extensions, and each becomes its own entry in the
        // map.
        EXPECT_EQ(theme.colorMap().size(), 5);
        EXPECT_EQ(theme.colorMap().value("gz"), rgbF(1, 0, 1));
    }
    // A theme made without naming the appearance takes the desktop's.
    const ColorFont now;
    const ColorFont expected(isDarkMode() ? ThemeAppearance::Dark : ThemeAppearance::Light);
    EXPECT_EQ(now.backgroundColor(), expected.backgroundColor());
}

TEST(ColorFontArchive, RoundTripsThroughAFileWithTheSwitchesKept)
{
    ColorFont theme(ThemeAppearance::Dark);
    QFont font("DejaVu Sans");
    font.setPixelSize(15);
    theme.setFontDefault(font);
    theme.setFontSelected(defaultThemeFont(30)); // not read back: the rows use one font
    theme.setBackgroundColor(rgbF(0.11, 0.12, 0.13));
    theme.setBackgroundColorAlternated(rgbF(0.2, 0.3, 0.4, 0.5));
    // The colours must come back equal as QColor values, which keep 16 bits per component, so
    // writing too few digits would show here.
    theme.setCursorColor(rgbF(0.123456, 0.654321, 0.999));
    theme.setTextColor(rgbF(0, 0, 0));
    // A fully transparent colour has to keep its alpha of 0 and not come back opaque.
    theme.setTextColorMarked(rgbF(1, 1, 1, 0));
    theme.setDirectoryColor(rgbF(0.5, 0.25, 0.75));
    // All four switches are set against their defaults, so one lost on the way would show as
    // changed.
    theme.setBExtColor(true);
    theme.setBFillCursor(false);
    theme.setBCursorInactive(true);
    theme.setBEmbraceDir(true);
    theme.setColorMapTable({ExtColor("jpg;png", rgbF(1, 0, 0)), ExtColor("", rgbF(0, 1, 0))});
    // Folds the new table into the colour map, which the comparison below also checks.
    theme.reloadColorMapTable();

    TempTree tree;
    const QString path = tree.path("Fernhollow.colorFont");
    ASSERT_TRUE(theme.writeToFile(path));
    const std::optional<ColorFont> read = ColorFont::readFromFile(path);
    ASSERT_TRUE(read);

    ColorFont expected = theme;
    expected.setFontSelected(font);
    // The height is worked out again from the stored size, 15 + 7 = 22. The selected font takes
    // over the default font, so the 30 set above has no effect on it.
    expected.setCellHeight(22);
    expectSameTheme(*read, expected);
    // A family chosen by name has to stay an explicit choice after reading.
    EXPECT_FALSE(hasDefaultFamily(read->fontDefault()));

    // The desktop's default font stays the default font, not the family it
    // resolved to when it was written.
    const ColorFont plain(ThemeAppearance::Light);
    ASSERT_TRUE(plain.writeToFile(path));
    const std::optional<ColorFont> plainRead = ColorFont::readFromFile(path);
    ASSERT_TRUE(plainRead);
    expectSameTheme(*plainRead, plain);
}

TEST(ColorFontArchive, MissingSwitchesTakeTheirDefaults)
{
    ColorFont theme(ThemeAppearance::Light);
    // Each switch gets the opposite of its default, so the values seen after decoding can only
    // come from the missing keys.
    theme.setBExtColor(true);
    theme.setBFillCursor(false);
    theme.setBCursorInactive(true);
    theme.setBEmbraceDir(true);
    ArchiveValue coder = encoded(theme);
    // The rule table is taken out as well. Its absence gives an empty table and not the rule for
    // archives that a new theme starts with.
    for (const char* key : {"bExtColor", "bFillCursor", "bCursorInactive", "bEmbraceDir", "colorMapTable"})
        coder = without(coder, key);
    const std::optional<ColorFont> read = decoded(coder);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->bExtColor());
    EXPECT_TRUE(read->bFillCursor());
    EXPECT_FALSE(read->bCursorInactive());
    EXPECT_FALSE(read->bEmbraceDir());
    EXPECT_TRUE(read->colorMapTable().isEmpty());
    EXPECT_TRUE(read->colorMap().isEmpty());
}

TEST(ColorFontArchive, RowHeightIsTheStoredSizePlusSevenTruncated)
{
    // The height drops the fraction after adding 7, while the pixel size is rounded. So 13.5 gives
    // 20.5, cut to 20, with 14 pixels, and 12.99 gives 19.99, cut to 19, with 13 pixels. 4 and 200
    // are the smallest and largest sizes accepted.
    const struct {
        double size;
        qint64 cellHeight;
        int pixels;
    } rows[] = {{13, 20, 13}, {13.5, 20, 14}, {12.99, 19, 13}, {4, 11, 4}, {200, 207, 200}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        ArchiveValue coder = encoded(ColorFont(ThemeAppearance::Light));
        coder.set("fontDefault", fontValue(ArchiveValue::fromString(""), ArchiveValue::fromReal(row.size)));
        // "fontSelected" is not read, so a larger one does not count.
        coder.set("fontSelected", fontValue(ArchiveValue::fromString(""), ArchiveValue::fromReal(40)));
        const std::optional<ColorFont> read = decoded(coder);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->cellHeight(), row.cellHeight);
        EXPECT_EQ(read->fontDefault().pixelSize(), row.pixels);
        // Both fonts get the size of the default one, so the 40 set above must not appear.
        EXPECT_EQ(read->fontSelected().pixelSize(), row.pixels);
    }
}

TEST(ColorFontMap, RulesFoldIntoTheMapInOrder)
{
    const QColor red = rgbF(1, 0, 0), blue = rgbF(0, 0, 1), green = rgbF(0, 1, 0);
    ColorFont theme(ThemeAppearance::Light);
    // The table is replaced as a whole. png appears in two rules on purpose, the capitals test the
    // folding of case, and the semicolon after zip leaves an empty piece at the end.
    theme.setColorMapTable({ExtColor("jpg;png", red), ExtColor("png", blue),
                            ExtColor("JPEG;Tiff", green), ExtColor("zip;", blue),
                            ExtColor(" txt", red)});
    theme.reloadColorMapTable();
    const QHash<QString, QColor>& map = theme.colorMap();
    const struct {
        const char* ext;
        std::optional<QColor> color;
    } rows[] = {
        {"png", blue},       // a later rule wins
        {"jpg", red},        {"jpeg", green}, // stored lower-cased
        {"JPEG", std::nullopt}, {"tiff", green},
        {"", blue},          // a list ending in ";" maps the empty extension
        {" txt", red},       // pieces are not trimmed
        {"txt", std::nullopt}, {"gz", std::nullopt}, // the default rule was replaced
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ext);
        // Whether the key exists is checked apart from its colour, since value() on a missing key
        // returns an invalid colour without complaint.
        EXPECT_EQ(map.contains(row.ext), row.color.has_value());
        if (row.color) {
            EXPECT_EQ(map.value(row.ext), *row.color);
        }
    }
    // The seven keys are jpg, png, jpeg, tiff, zip, the empty one and " txt". png counts once,
    // although two rules name it.
    EXPECT_EQ(map.size(), 7);
}

TEST(ColorFontCodec, ColourTextIsCheckedAndClamped)
{
    // The text holds three or four numbers separated by blanks. Numbers out of range are clamped,
    // so "1.7 -2 0.5 3" becomes 1, 0, 0.5 with alpha 1, but NaN and infinity are refused. The
    // overlong case ends in a valid colour after 200 blanks, so it is its length that rules it
    // out. The colour space must be the integer 1 or 2.
    const struct {
        const char* name;
        ArchiveValue space;
        QByteArray text;
        std::optional<QColor> color;
    } rows[] = {
        {"three components", ArchiveValue::fromInt(1), "0.11 0.12 0.13", rgbF(0.11, 0.12, 0.13)},
        {"with alpha", ArchiveValue::fromInt(2), "0.1 0.2 0.3 0.5", rgbF(0.1, 0.2, 0.3, 0.5)},
        {"trailing NUL", ArchiveValue::fromInt(2), QByteArray("1 0 0", 5) + '\0', rgbF(1, 0, 0)},
        {"clamped", ArchiveValue::fromInt(1), "1.7 -2 0.5 3", rgbF(1, 0, 0.5, 1)},
        {"two components", ArchiveValue::fromInt(1), "0.1 0.2", std::nullopt},
        {"five components", ArchiveValue::fromInt(1), "0.1 0.2 0.3 0.4 0.5", std::nullopt},
        {"not a number", ArchiveValue::fromInt(1), "a b c", std::nullopt},
        {"NaN", ArchiveValue::fromInt(1), "nan 0 0", std::nullopt},
        {"infinity", ArchiveValue::fromInt(1), "0 inf 0", std::nullopt},
        {"empty", ArchiveValue::fromInt(1), "", std::nullopt},
        {"overlong", ArchiveValue::fromInt(1), QByteArray(200, ' ') + "0 0 0", std::nullopt},
        {"grey colour space", ArchiveValue::fromInt(3), "0.5 0.5 0.5", std::nullopt},
        {"space as text", ArchiveValue::fromString("1"), "0.5 0.5 0.5", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Comparing the optionals covers both outcomes at once: a refused colour equals nullopt
        // and an accepted one must match its value.
        EXPECT_EQ(unarchiveColor(colorValue(row.space, ArchiveValue::fromData(row.text))), row.color);
    }
    // The text itself is valid here, but it is stored as a string and not as data, and that alone
    // is enough to refuse it.
    EXPECT_FALSE(unarchiveColor(colorValue(ArchiveValue::fromInt(1), ArchiveValue::fromString("0 0 0"))));

    // Written colours round-trip exactly and read as the platform writes them.
    const ArchiveValue written = archiveColor(rgbF(0.11, 0.12, 0.13), ArchivedColorSpace::DeviceRGB);
    // An opaque colour is written with three components and in short decimals, without the digits
    // a float carries when it is widened to a double.
    EXPECT_EQ(written.field("NSRGB").toData(), QByteArray("0.11 0.12 0.13"));
    EXPECT_EQ(written.field("NSColorSpace").toInt(), 2);
    // An alpha below 1 has to be written as a fourth component, or the colour would come back
    // opaque.
    EXPECT_EQ(unarchiveColor(archiveColor(rgbF(0.3, 0.2, 0.1, 0.25), ArchivedColorSpace::CalibratedRGB)),
              rgbF(0.3, 0.2, 0.1, 0.25));
}

// Theme files come from outside: every one of these must read as nothing,
// through the same path a file the user opens takes.
TEST(ColorFontFile, HostileFilesAreRefused)
{
    // Nearly every row is this archive with one value changed or taken out, so a refusal can be
    // traced to that one value.
    const ArchiveValue good = encoded(ColorFont(ThemeAppearance::Light));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Works on a copy, so the good archive stays unchanged for the other rows and for the check at
    // the end.
    auto withField = [&](const char* key, const ArchiveValue& value) {
        ArchiveValue copy = good;
        copy.set(key, value);
        return copy;
    };
    auto withSize = [&](const ArchiveValue& size) {
        return withField("fontDefault", fontValue(ArchiveValue::fromString(""), size));
    };
    ArchiveValue foreignObject = ArchiveValue::object({"NSURL", "NSObject"});
    foreignObject.set("NS.relative", ArchiveValue::fromString("file:///etc/passwd"));
    // The class is right and the colour is borrowed from the good theme, which leaves the number
    // in listExts as the only reason to refuse it.
    ArchiveValue badRule = ArchiveValue::object({"ExtColor", "NSObject"});
    badRule.set("listExts", ArchiveValue::fromInt(3));
    badRule.set("color", good.field("textColor"));
    // A well-formed object of another class, stored under the key where a theme is expected.
    ArchiveValue settingsRoot = ArchiveValue::object({"Settings", "NSObject"});
    settingsRoot.set("filters", ArchiveValue::array());

    // The sizes 3.9 and 200.5 lie just outside the accepted range of 4 to 200. The huge, infinite
    // and NaN sizes must be refused before they are turned into an integer, as such a conversion
    // is undefined in C++. The two fonts and the text and folder colours differ from the switches:
    // a missing switch has a default, but a theme without its default font or one of these colours
    // is refused.
    const struct {
        const char* name;
        ArchiveValue root;
    } rows[] = {
        {"foreign root class", settingsRoot},
        {"rule of a foreign class", withField("colorMapTable", ArchiveValue::array({foreignObject}))},
        {"dictionary among the rules",
         withField("colorMapTable", ArchiveValue::array({ArchiveValue::dictionary()}))},
        {"foreign object as a colour", withField("cursorColor", foreignObject)},
        {"an ExtColor as the root", good.field("colorMapTable").items().value(0)},
        {"colour as text", withField("backgroundColor", ArchiveValue::fromString("red"))},
        {"switch as text", withField("bFillCursor", ArchiveValue::fromString("YES"))},
        {"rules as text", withField("colorMapTable", ArchiveValue::fromString("zip"))},
        {"rule extensions as a number", withField("colorMapTable", ArchiveValue::array({badRule}))},
        {"font name as a number", withField("fontDefault", fontValue(ArchiveValue::fromInt(1),
                                                                      ArchiveValue::fromReal(12)))},
        {"font size as text", withSize(ArchiveValue::fromString("12"))},
        {"font size as a boolean", withSize(ArchiveValue::fromBool(true))},
        {"font size 0", withSize(ArchiveValue::fromReal(0))},
        {"font size below 4", withSize(ArchiveValue::fromReal(3.9))},
        {"font size above 200", withSize(ArchiveValue::fromReal(200.5))},
        {"huge font size", withSize(ArchiveValue::fromReal(1e300))},
        {"huge integer font size", withSize(ArchiveValue::fromInt(std::numeric_limits<qint64>::max()))},
        {"negative font size", withSize(ArchiveValue::fromReal(-12))},
        {"NaN font size", withSize(ArchiveValue::fromReal(nan))},
        {"infinite font size", withSize(ArchiveValue::fromReal(inf))},
        {"no default font", without(good, "fontDefault")},
        {"no text colour", without(good, "textColor")},
        {"no folder colour", without(good, "directoryColor")},
    };
    TempTree tree;
    const QString path = tree.path("hostile.colorFont");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QFile file(path);
        // Truncating matters because all rows share one path, and a shorter archive would
        // otherwise keep the tail of the one before.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(platform::encodeKeyedArchive(colorFontRootKey, row.root));
        // Closing writes out the buffered bytes, which must be on disk before readFromFile opens
        // the same path.
        file.close();
        EXPECT_FALSE(ColorFont::readFromFile(path));
    }

    // The good archive itself is read, so the refusals above are the
    // changed values' doing.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(platform::encodeKeyedArchive(colorFontRootKey, good));
    file.close();
    EXPECT_TRUE(ColorFont::readFromFile(path));

    // Not an archive, another root key, no file.
    EXPECT_FALSE(ColorFont::readFromFile(tree.file("text.colorFont", "not a theme")));
    // The object is the good theme and only the name of the root key differs, so the key itself
    // must be checked.
    const QString settingsPath = tree.file("settings.colorFont",
                                           platform::encodeKeyedArchive("_Settings", good));
    EXPECT_FALSE(ColorFont::readFromFile(settingsPath));
    EXPECT_FALSE(ColorFont::readFromFile(tree.path("missing.colorFont")));
}

TEST(BuiltinThemes, ShipInOrderAndReadBack)
{
    // The order counts as well as the names, since the whole list is compared at once.
    const QStringList expected{"Default", "Default (Dark)", "Midnight", "Deep Blue Sea",
                               "Forest", "Desert", "Cement"};
    ASSERT_EQ(builtinThemeNames(), expected);
    for (const QString& name : expected) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<ColorFont> theme = builtinTheme(name);
        ASSERT_TRUE(theme);
        // The themes that ship leave the family to the desktop, so they do not depend on a font
        // that may not be installed.
        EXPECT_TRUE(hasDefaultFamily(theme->fontDefault()));
        // The stored fonts and the row height must agree, or rows would be cut off or spaced
        // wrongly as soon as the theme is chosen.
        EXPECT_EQ(theme->cellHeight(), ColorFont::cellHeightForFonts(theme->fontDefault(),
                                                                     theme->fontSelected()));
    }
    SCOPED_TRACE("defaults");
    // The two default themes exist twice, as a file and as the values a new ColorFont starts with.
    // A change to one has to be made in the other as well.
    expectSameTheme(*builtinTheme("Default"), ColorFont(ThemeAppearance::Light));
    expectSameTheme(*builtinTheme("Default (Dark)"), ColorFont(ThemeAppearance::Dark));
    EXPECT_FALSE(builtinTheme("Nonexistent"));
}

TEST(BuiltinThemes, NamedPalettesAreReadable)
{
    for (const char* name : {"Midnight", "Deep Blue Sea", "Forest", "Desert", "Cement"}) {
        SCOPED_TRACE(name);
        const std::optional<ColorFont> theme = builtinTheme(name);
        ASSERT_TRUE(theme);
        // Rows alternate between two backgrounds, so each colour has to stand out on both.
        for (const QColor& background : {theme->backgroundColor(), theme->backgroundColorAlternated()}) {
            // 4.5 is the usual minimum contrast for text. The cursor is a shape and not text, so 3
            // is enough for it.
            EXPECT_GE(contrast(theme->textColor(), background), 4.5);
            EXPECT_GE(contrast(theme->directoryColor(), background), 4.5);
            EXPECT_GE(contrast(theme->textColorMarked(), background), 4.5);
            EXPECT_GE(contrast(theme->cursorColor(), background), 3.0);
        }
        // The text on a focused, filled cursor takes the contrast colour.
        EXPECT_GE(contrast(contrastTextColor(theme->cursorColor()), theme->cursorColor()), 4.5);
        // Marked names differ in hue from plain ones, not only in lightness.
        const QColor text = theme->textColor(), marked = theme->textColorMarked();
        // The largest gap over the three channels. White against yellow gives 1 from blue alone,
        // though red and green are equal.
        const double distance = std::max({std::abs(text.redF() - marked.redF()),
                                          std::abs(text.greenF() - marked.greenF()),
                                          std::abs(text.blueF() - marked.blueF())});
        EXPECT_GE(distance, 0.3);
        EXPECT_NE(theme->backgroundColor(), theme->backgroundColorAlternated());
    }
}

// What ships must be a keyed archive any property-list reader takes, not only
// our own.
TEST(BuiltinThemes, ShippedFilesReadWithPythonPlistlib)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    TempTree tree;
    QStringList paths;
    for (const QString& name : builtinThemeNames()) {
        // The path starting with ":/" exists only inside the program, so each theme is copied to a
        // real file that Python can open.
        QFile resource(":/themes/" + name + ".colorFont");
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly)) << name.toStdString();
        paths << tree.file(name + ".colorFont", resource.readAll());
    }
    // A keyed archive is a flat list of objects that refer to each other by index, so the script
    // looks up each step in $objects, starting from the _colorFont entry. A colour has three
    // components, or four with alpha. With -c the first argument is the option itself, so one is
    // subtracted from the count.
    const char* script = R"(
import plistlib, sys
for path in sys.argv[1:]:
    with open(path, 'rb') as f:
        archive = plistlib.load(f)
    assert archive['$archiver'] == 'NSKeyedArchiver', path
    objects = archive['$objects']
    root = objects[archive['$top']['_colorFont']]
    assert objects[root['$class']]['$classname'] == 'ColorFont', path
    font = objects[root['fontDefault']]
    assert objects[font['$class']]['$classname'] == 'NSFont', path
    color = objects[root['textColor']]
    assert len(objects[color['NSRGB']].split()) in (3, 4), path
print('ok', len(sys.argv) - 1)
)";
    QProcess process;
    process.start(python, QStringList{"-c", script} + paths);
    // This is also false when Python cannot be started, so the checks below do not run on a
    // process that never ran.
    ASSERT_TRUE(process.waitForFinished(60000));
    // A failed assert ends the script with a nonzero code, and its error text names the path of
    // the theme.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The count equals the seven built-in names, so no file was left out of the check.
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), QByteArray("ok 7"));
}

TEST(AppColorFont, IsNeverNullAndIsReplacedWhole)
{
    ASSERT_NE(appColorFont.get(), nullptr);
    // 19 is the height of an untouched default theme, so this relies on the global theme not
    // having been changed earlier in the same process.
    EXPECT_EQ(appColorFont->cellHeight(), 19);
    // Keeps the address, to show that assigning a theme copies into the existing object. Code that
    // holds this pointer then sees the new theme and is not left with a dangling one.
    ColorFont* before = appColorFont.get();
    *appColorFont = *builtinTheme("Midnight");
    EXPECT_EQ(appColorFont.get(), before);
    expectSameTheme(*appColorFont, *builtinTheme("Midnight"));
}
