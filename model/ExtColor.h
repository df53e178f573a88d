#pragma once
// One extension colour rule of the list theme: names of items with one of
// the ";"-separated extensions are drawn in the rule's colour.
//
// This file also holds the theme's codec for colours and fonts, which both
// theme records use. In a theme archive a colour is an "NSColor" whose
// "NSColorSpace" is 1 (calibrated RGB) or 2 (device RGB) and whose "NSRGB" is
// the ASCII text "r g b" or "r g b a"; a font is an "NSFont" with its family
// in "NSName" and its pixel size in "NSSize". Theme files come from outside,
// so reading checks every value before it can reach a painter: components
// are clamped to 0..1, non-finite numbers and font sizes outside
// themeFontSizeMin..themeFontSizeMax refuse the value.
#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

namespace platform {
class ArchiveValue;
}

// Both colour spaces are sRGB here; the number is kept so the files name
// the space the theme's colours were defined in.
enum class ArchivedColorSpace { CalibratedRGB = 1, DeviceRGB = 2 };

inline constexpr double themeFontSizeMin = 4;
inline constexpr double themeFontSizeMax = 200;

platform::ArchiveValue archiveColor(const QColor& color, ArchivedColorSpace space);
std::optional<QColor> unarchiveColor(const platform::ArchiveValue& value);

// A font whose family was never set (QFont() with only a size) is the
// application's default font; it is stored with an empty "NSName" and reads
// back as the default font of the desktop it is read on.
platform::ArchiveValue archiveFont(const QFont& font);
// The font, and the size exactly as stored (a font holds whole pixels only).
struct UnarchivedFont {
    QFont font;
    double size = 0;
};
std::optional<UnarchivedFont> unarchiveFont(const platform::ArchiveValue& value);

// A font of the given pixel size in the application's default family.
QFont defaultThemeFont(int pixelSize);
// A font's size in pixels; a font set by points (a font dialog's answer) is
// measured on the screen.
int themeFontPixels(const QFont& font);

class ExtColor {
public:
    ExtColor() = default;
    ExtColor(const QString& listExts, const QColor& color) : listExts_(listExts), color_(color) {}

    QString listExts() const { return listExts_; }
    void setListExts(const QString& value) { listExts_ = value; }
    QColor color() const { return color_; }
    void setColor(const QColor& value) { color_ = value; }

    // Archive form: an object of class "ExtColor" with "listExts" (string)
    // and "color" (colour). initWithCoder returns false, leaving the rule as
    // it was, when the object is of another class or a key is missing or
    // holds the wrong type.
    void encodeWithCoder(platform::ArchiveValue& coder) const;
    bool initWithCoder(const platform::ArchiveValue& coder);

    bool operator==(const ExtColor& other) const = default;

private:
    QString listExts_;
    QColor color_;
};
