/*
 * Converts colours, fonts and extension rules to ArchiveValue objects and back. Each writer heads
 * its object with a class name; each reader tests that class, then the kind of each field, then
 * its value, and gives up at the first mismatch. A rule nests a colour, so a colour that is
 * refused refuses the whole rule. No state is shared between calls, and a reader hands out or
 * stores a result only after its last check has passed.
 */
#include "model/ExtColor.h"

#include "platform/KeyedArchive.h"

#include <QByteArray>
#include <QFontInfo>
#include <QList>
#include <algorithm>
#include <cmath>

using platform::ArchiveValue;

namespace {

const QString colorClass = QStringLiteral("NSColor");
const QString fontClass = QStringLiteral("NSFont");
const QString extColorClass = QStringLiteral("ExtColor");

// A colour's text is a handful of numbers; anything longer is not one.
constexpr qsizetype maxColorTextLength = 128;

// QColor keeps 16 bits per component. The shortest decimal that maps back to
// the same 16-bit value keeps the files readable ("0.11", not "0.110002")
// and still round-trips exactly.
QByteArray componentText(float component)
{
    // The target is the 16-bit value, and precision grows until the text maps back to it. For a
    // stored 7209 the component is about 0.110002: one digit gives 0.1, which maps to 6554, and
    // two give 0.11, which maps to 7209 and is returned.
    const int stored = qRound(component * 65535.0);
    for (int precision = 1; precision < 9; ++precision) {
        const QByteArray text = QByteArray::number(double(component), 'g', precision);
        if (qRound(text.toDouble() * 65535.0) == stored)
            return text;
    }
    return QByteArray::number(double(component), 'g', 9);
}

bool isObjectOfClass(const ArchiveValue& value, const QString& className)
{
    return value.kind() == ArchiveValue::Kind::Object && value.className() == className;
}

// Numbers of a theme may be stored as integers or reals; booleans are not
// sizes.
std::optional<double> finiteNumber(const ArchiveValue& value)
{
    // The kind is tested before toReal, so a string or boolean is refused rather than converted.
    if (value.kind() != ArchiveValue::Kind::Integer && value.kind() != ArchiveValue::Kind::Real)
        return std::nullopt;
    const double number = value.toReal();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

ArchiveValue archiveColor(const QColor& color, ArchivedColorSpace space)
{
    // The colour may have been set as HSV or another model, so it is brought to RGB before its
    // components are read.
    const QColor rgb = color.toRgb();
    QByteArray text = componentText(rgb.redF()) + ' ' + componentText(rgb.greenF()) + ' '
                      + componentText(rgb.blueF());
    // Opacity is compared in 16 bits, the precision componentText keeps. An opaque colour is
    // written with three numbers, and unarchiveColor supplies the fourth as 1.
    if (rgb.rgba64().alpha() != 65535)
        text += ' ' + componentText(rgb.alphaF());
    ArchiveValue value = ArchiveValue::object({colorClass, QStringLiteral("NSObject")});
    value.set(QStringLiteral("NSColorSpace"), ArchiveValue::fromInt(int(space)));
    value.set(QStringLiteral("NSRGB"), ArchiveValue::fromData(text));
    return value;
}

std::optional<QColor> unarchiveColor(const ArchiveValue& value)
{
    if (!isObjectOfClass(value, colorClass))
        return std::nullopt;
    const ArchiveValue space = value.field(QStringLiteral("NSColorSpace"));
    if (space.kind() != ArchiveValue::Kind::Integer)
        return std::nullopt;
    if (space.toInt() != int(ArchivedColorSpace::CalibratedRGB)
        && space.toInt() != int(ArchivedColorSpace::DeviceRGB))
        return std::nullopt;
    const ArchiveValue rgbValue = value.field(QStringLiteral("NSRGB"));
    if (rgbValue.kind() != ArchiveValue::Kind::Data)
        return std::nullopt;
    QByteArray text = rgbValue.toData();
    // Length is tested before any splitting or parsing, so an oversized field costs no work.
    if (text.size() > maxColorTextLength)
        return std::nullopt;
    // The platform's archiver ends the text with a NUL byte.
    while (text.endsWith('\0'))
        text.chop(1);
    // simplified() folds runs of white space into one space, so extra spaces make no empty parts.
    // Empty text still splits into one empty part, and the count test refuses it.
    const QList<QByteArray> parts = text.simplified().split(' ');
    if (parts.size() != 3 && parts.size() != 4)
        return std::nullopt;
    float components[4] = {0, 0, 0, 1};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const double component = parts.at(i).toDouble(&ok);
        // This must come before the clamp: NaN compares false with both bounds, so std::clamp
        // would hand it through unchanged.
        if (!ok || !std::isfinite(component))
            return std::nullopt;
        components[i] = float(std::clamp(component, 0.0, 1.0));
    }
    return QColor::fromRgbF(components[0], components[1], components[2], components[3]);
}

QFont defaultThemeFont(int pixelSize)
{
    // Only the size is set, so the family stays unresolved in the font's mask; archiveFont relies
    // on that to recognise the default family.
    QFont font;
    font.setPixelSize(pixelSize);
    return font;
}

int themeFontPixels(const QFont& font)
{
    // QFont::pixelSize() is -1 for a font set by points, and then QFontInfo supplies the size of
    // the font as matched.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

ArchiveValue archiveFont(const QFont& font)
{
    // The mask tells whether a family was set explicitly. font.family() could not, as it also
    // names a family for a default font, and storing that would tie the file to this desktop.
    const bool defaultFamily =
        !(font.resolveMask() & (QFont::FamilyResolved | QFont::FamiliesResolved));
    const int pixels = themeFontPixels(font);
    ArchiveValue value = ArchiveValue::object({fontClass, QStringLiteral("NSObject")});
    value.set(QStringLiteral("NSName"),
              ArchiveValue::fromString(defaultFamily ? QString() : font.family()));
    value.set(QStringLiteral("NSSize"), ArchiveValue::fromReal(pixels));
    return value;
}

std::optional<UnarchivedFont> unarchiveFont(const ArchiveValue& value)
{
    if (!isObjectOfClass(value, fontClass))
        return std::nullopt;
    const ArchiveValue name = value.field(QStringLiteral("NSName"));
    if (name.kind() != ArchiveValue::Kind::String)
        return std::nullopt;
    const std::optional<double> size = finiteNumber(value.field(QStringLiteral("NSSize")));
    // The range is tested on the stored real number, before rounding, so qRound never sees a value
    // too large for an int.
    if (!size || *size < themeFontSizeMin || *size > themeFontSizeMax)
        return std::nullopt;
    UnarchivedFont result;
    // Both sizes are kept: a stored 12.5 gives a 13 pixel font while size stays 12.5.
    result.size = *size;
    result.font = defaultThemeFont(qRound(*size));
    if (!name.toString().isEmpty())
        result.font.setFamily(name.toString());
    return result;
}

void ExtColor::encodeWithCoder(ArchiveValue& coder) const
{
    // The value passed in is replaced whole, so nothing it held before survives.
    coder = ArchiveValue::object({extColorClass, QStringLiteral("NSObject")});
    coder.set(QStringLiteral("listExts"), ArchiveValue::fromString(listExts_));
    coder.set(QStringLiteral("color"), archiveColor(color_, ArchivedColorSpace::CalibratedRGB));
}

bool ExtColor::initWithCoder(const ArchiveValue& coder)
{
    if (!isObjectOfClass(coder, extColorClass))
        return false;
    const ArchiveValue listExts = coder.field(QStringLiteral("listExts"));
    if (listExts.kind() != ArchiveValue::Kind::String)
        return false;
    const std::optional<QColor> color = unarchiveColor(coder.field(QStringLiteral("color")));
    if (!color)
        return false;
    // Members are assigned after both fields have been read, so an early return cannot leave a new
    // extension list beside an old colour.
    listExts_ = listExts.toString();
    color_ = *color;
    return true;
}
