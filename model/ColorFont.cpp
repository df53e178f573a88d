/*
 * Builds the light and dark default themes, turns a theme into an archive object and back, and
 * loads themes from files, raw bytes or built-in resources. Each load ends in initWithCoder, which
 * fills a separate theme and copies it over the object only after all fields have passed, so a
 * refused archive never leaves a half-read theme behind. The rules in colorMapTable_ are what is
 * stored; colorMap_ is derived from them and has to be rebuilt with reloadColorMapTable() whenever
 * they change.
 */
#include "model/ColorFont.h"

#include "model/ArchiveFiles.h"
#include "platform/KeyedArchive.h"
#include "util/SystemHelpers.h"

#include <QCoreApplication>
#include <QFile>

using platform::ArchiveValue;

namespace {

// Written by encodeWithCoder, demanded by initWithCoder and listed in archiveClasses. Changing the
// text would make themes that are already saved unreadable.
const QString colorFontClass = QStringLiteral("ColorFont");

// A new theme's font: the desktop's default family at 12 (theme sizes are
// pixel sizes).
constexpr int defaultFontPixels = 12;
// Added to the font's pixel size to get the row height, for default themes and loaded ones alike.
constexpr qint64 cellPadding = 7;

// Built-in themes are our own files, but a resource is read whole: keep the
// same bound a theme file has.
constexpr qint64 maxThemeBytes = 1 << 20;

// Components run from 0 to 1, which is why the constructor writes the 8-bit value 192 as 192 /
// 255.0.
QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

// Both spaces are sRGB on this desktop; the name keeps the defaults' table
// readable next to the archive's colour-space numbers.
QColor deviceRgb(double red, double green, double blue) { return rgb(red, green, blue); }

// A key that is absent or holds the archive's null.
bool isMissing(const ArchiveValue& coder, const QString& key)
{
    return !coder.has(key) || coder.field(key).isNull();
}

// A boolean number: missing gives the fallback, any other kind refuses.
std::optional<bool> readFlag(const ArchiveValue& coder, const QString& key, bool fallback)
{
    if (isMissing(coder, key))
        return fallback;
    const ArchiveValue value = coder.field(key);
    // An empty optional means refusal here, not absence: a missing key has already returned the
    // fallback. Callers have to test the result before they use its value.
    if (!value.isNumber())
        return std::nullopt;
    return value.toBool();
}

} // namespace

// The desktop's mode is asked once, while the object is built; a later switch between light and
// dark does not reach a theme through this constructor.
ColorFont::ColorFont() : ColorFont(isDarkMode() ? ThemeAppearance::Dark : ThemeAppearance::Light) {}

ColorFont::ColorFont(ThemeAppearance appearance)
{
    if (appearance == ThemeAppearance::Dark) {
        backgroundColor_ = rgb(0.11, 0.12, 0.13);
        backgroundColorAlternated_ = rgb(0.15, 0.16, 0.16);
        textColor_ = deviceRgb(192 / 255.0, 192 / 255.0, 192 / 255.0);
        textColorMarked_ = deviceRgb(1, 1, 0);
        directoryColor_ = deviceRgb(192 / 255.0, 192 / 255.0, 192 / 255.0);
    } else {
        backgroundColor_ = rgb(0.96, 0.96, 0.96);
        backgroundColorAlternated_ = rgb(1, 1, 1);
        textColor_ = deviceRgb(0, 0, 0);
        textColorMarked_ = deviceRgb(1, 0, 0);
        directoryColor_ = deviceRgb(0, 0, 0);
    }
    cursorColor_ = rgb(0, 0.4, 0.86);
    fontDefault_ = defaultThemeFont(defaultFontPixels);
    fontSelected_ = fontDefault_;
    // Has to follow both font assignments, since the height is worked out from them.
    cellHeight_ = cellHeightForFonts(fontDefault_, fontSelected_);
    colorMapTable_.append(ExtColor(QStringLiteral("zip;rar;tar;gz;arj"), rgb(1, 0, 1)));
    // Without this call the rule appended above would be in the table but not in the lookup map.
    reloadColorMapTable();
}

qint64 ColorFont::cellHeightForFonts(const QFont& first, const QFont& second)
{
    // The larger font decides, so that a row has room for either: 12 and 14 pixels give 14 + 7 =
    // 21.
    return qMax(themeFontPixels(first), themeFontPixels(second)) + cellPadding;
}

void ColorFont::reloadColorMapTable()
{
    // Starts from an empty map, so that extensions of removed rules disappear as well.
    QHash<QString, QColor> map;
    for (const ExtColor& rule : colorMapTable_) {
        const QStringList pieces = rule.listExts().split(QLatin1Char(';'));
        // Keys are stored in lower case, so a lookup must use lower case too: "ZIP;rar" gives
        // "zip" and "rar". When two rules name the same extension the later one wins, because
        // insert replaces the earlier colour.
        for (const QString& piece : pieces)
            map.insert(piece.toLower(), rule.color());
    }
    colorMap_ = map;
}

void ColorFont::encodeWithCoder(ArchiveValue& coder) const
{
    // Replaces whatever value the caller passed in, which is why writeToFile can hand over an
    // empty one.
    coder = ArchiveValue::object({colorFontClass, QStringLiteral("NSObject")});
    coder.set(QStringLiteral("fontDefault"), archiveFont(fontDefault_));
    coder.set(QStringLiteral("fontSelected"), archiveFont(fontSelected_));
    // The split follows the constructor: backgrounds and cursor, made with rgb(), are marked
    // calibrated, and the text colours, made with deviceRgb(), are marked device.
    const auto calibrated = ArchivedColorSpace::CalibratedRGB;
    const auto device = ArchivedColorSpace::DeviceRGB;
    coder.set(QStringLiteral("backgroundColor"), archiveColor(backgroundColor_, calibrated));
    coder.set(QStringLiteral("backgroundColorAlternated"),
              archiveColor(backgroundColorAlternated_, calibrated));
    coder.set(QStringLiteral("cursorColor"), archiveColor(cursorColor_, calibrated));
    coder.set(QStringLiteral("textColor"), archiveColor(textColor_, device));
    coder.set(QStringLiteral("textColorMarked"), archiveColor(textColorMarked_, device));
    coder.set(QStringLiteral("directoryColor"), archiveColor(directoryColor_, device));
    coder.set(QStringLiteral("bExtColor"), ArchiveValue::fromBool(bExtColor_));
    QList<ArchiveValue> rules;
    for (const ExtColor& rule : colorMapTable_) {
        ArchiveValue encoded;
        rule.encodeWithCoder(encoded);
        rules.append(encoded);
    }
    coder.set(QStringLiteral("colorMapTable"), ArchiveValue::array(rules));
    coder.set(QStringLiteral("bFillCursor"), ArchiveValue::fromBool(bFillCursor_));
    coder.set(QStringLiteral("bCursorInactive"), ArchiveValue::fromBool(bCursorInactive_));
    coder.set(QStringLiteral("bEmbraceDir"), ArchiveValue::fromBool(bEmbraceDir_));
}

bool ColorFont::initWithCoder(const ArchiveValue& coder)
{
    if (coder.kind() != ArchiveValue::Kind::Object || coder.className() != colorFontClass)
        return false;
    // The appearance is named so that the starting values do not depend on the desktop's mode. An
    // early return below drops this local and leaves the object as it was.
    ColorFont theme(ThemeAppearance::Light);

    // "fontSelected" is written for the preferences' sake but the rows use
    // one font: both take the default font.
    const std::optional<UnarchivedFont> font = unarchiveFont(coder.field(QStringLiteral("fontDefault")));
    if (!font)
        return false;
    theme.fontDefault_ = font->font;
    theme.fontSelected_ = font->font;

    const std::pair<const char*, QColor*> colors[] = {
        {"backgroundColor", &theme.backgroundColor_},
        {"backgroundColorAlternated", &theme.backgroundColorAlternated_},
        {"cursorColor", &theme.cursorColor_},
        {"textColor", &theme.textColor_},
        {"textColorMarked", &theme.textColorMarked_},
        {"directoryColor", &theme.directoryColor_},
    };
    // The pointers lead into the local theme, so each colour lands there first. Unlike the flags
    // below, a colour has no fallback: one that cannot be decoded refuses the whole theme.
    for (const auto& [key, field] : colors) {
        const std::optional<QColor> color = unarchiveColor(coder.field(QLatin1String(key)));
        if (!color)
            return false;
        *field = *color;
    }

    // The row height follows the size as stored, which may be fractional
    // (13.5 gives 20), though the font itself holds whole pixels.
    theme.cellHeight_ = qint64(font->size + cellPadding);

    // Missing flags read as off, except bFillCursor, which reads as on. A flag stored as something
    // other than a number refuses the theme.
    const std::optional<bool> extColor = readFlag(coder, QStringLiteral("bExtColor"), false);
    const std::optional<bool> fillCursor = readFlag(coder, QStringLiteral("bFillCursor"), true);
    const std::optional<bool> cursorInactive = readFlag(coder, QStringLiteral("bCursorInactive"), false);
    const std::optional<bool> embraceDir = readFlag(coder, QStringLiteral("bEmbraceDir"), false);
    if (!extColor || !fillCursor || !cursorInactive || !embraceDir)
        return false;
    theme.bExtColor_ = *extColor;
    theme.bFillCursor_ = *fillCursor;
    theme.bCursorInactive_ = *cursorInactive;
    theme.bEmbraceDir_ = *embraceDir;

    // The constructor has already put its "zip;rar;tar;gz;arj" rule in the table, and the stored
    // rules would otherwise be appended to it. An archive without the key thus ends with no rules
    // at all.
    theme.colorMapTable_.clear();
    if (!isMissing(coder, QStringLiteral("colorMapTable"))) {
        const ArchiveValue rules = coder.field(QStringLiteral("colorMapTable"));
        if (rules.kind() != ArchiveValue::Kind::Array)
            return false;
        for (const ArchiveValue& item : rules.items()) {
            ExtColor rule;
            if (!rule.initWithCoder(item))
                return false;
            theme.colorMapTable_.append(rule);
        }
    }
    // Rebuilds the map from the rules just read, before the copy below; otherwise the object would
    // take over the map of the constructor's default rule.
    theme.reloadColorMapTable();
    *this = theme;
    return true;
}

// Both readers below pass this list to the decoder. When encodeWithCoder starts to store a value
// of a new class, the name must be added here as well, or the saved theme will be refused on
// reading.
QSet<QString> ColorFont::archiveClasses()
{
    QSet<QString> classes{colorFontClass, QStringLiteral("ExtColor"), QStringLiteral("NSFont"),
                          QStringLiteral("NSColor")};
    for (const QStringList* list : {&platform::archive_classes::arrays, &platform::archive_classes::strings})
        for (const QString& name : *list)
            classes.insert(name);
    return classes;
}

std::optional<ColorFont> ColorFont::readFromFile(const QString& path)
{
    const std::optional<ArchiveValue> root =
        unarchiveObjectFromFile(colorFontRootKey, path, archiveClasses());
    if (!root)
        return std::nullopt;
    ColorFont theme(ThemeAppearance::Light);
    if (!theme.initWithCoder(*root))
        return std::nullopt;
    return theme;
}

// Does not check the size of its input; builtinTheme tests that before it reads the resource.
std::optional<ColorFont> ColorFont::readFromData(const QByteArray& bytes)
{
    const std::optional<ArchiveValue> root =
        platform::decodeKeyedArchive(bytes, colorFontRootKey, archiveClasses());
    if (!root)
        return std::nullopt;
    ColorFont theme(ThemeAppearance::Light);
    if (!theme.initWithCoder(*root))
        return std::nullopt;
    return theme;
}

bool ColorFont::writeToFile(const QString& path) const
{
    ArchiveValue root;
    encodeWithCoder(root);
    return archiveObjectToFile(root, colorFontRootKey, path);
}

// The theme is made on the first call, and later calls return the same object. The pointer is not
// const, so a change made through it is seen by everyone who uses the shared theme.
ColorFont* AppColorFont::get() const
{
    // Never destroyed: its fonts must not outlive the application object in
    // the exit-time destructors.
    static ColorFont* const theme = new ColorFont();
    return theme;
}

const AppColorFont appColorFont;

QStringList builtinThemeNames()
{
    return {QStringLiteral("Default"),       QStringLiteral("Default (Dark)"),
            QStringLiteral("Midnight"),      QStringLiteral("Deep Blue Sea"),
            QStringLiteral("Forest"),        QStringLiteral("Desert"),
            QStringLiteral("Cement")};
}

std::optional<ColorFont> builtinTheme(const QString& name)
{
    const QString translated = QCoreApplication::translate("Themes", name.toUtf8().constData());
    QFile file(QStringLiteral(":/themes/%1.colorFont").arg(translated));
    // The size is tested before anything is read, so an oversized resource is never loaded. A name
    // without a resource has size 0, passes that test and then fails to open.
    if (file.size() > maxThemeBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ColorFont::readFromData(file.readAll());
}
