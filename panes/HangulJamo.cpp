/*
 * Looks each character up in a fixed table and swaps a match for its paired letter in a copy of
 * the text, so the length stays the same.
 */
#include "panes/HangulJamo.h"

#include <array>
#include <utility>

namespace {

// Jamo -> the Latin letter on its key: the 14 single consonants, the 5 double
// consonants (the shifted keys), then the 14 vowels.
constexpr std::array<std::pair<char16_t, char16_t>, 33> kJamoKeys = {{
    {0x3131, u'r'}, {0x3134, u's'}, {0x3137, u'e'}, {0x3139, u'f'}, {0x3141, u'a'}, {0x3142, u'q'},
    {0x3145, u't'}, {0x3147, u'd'}, {0x3148, u'w'}, {0x314A, u'c'}, {0x314B, u'z'}, {0x314C, u'x'},
    {0x314D, u'v'}, {0x314E, u'g'},
    {0x3132, u'R'}, {0x3138, u'E'}, {0x3143, u'Q'}, {0x3146, u'T'}, {0x3149, u'W'},
    {0x314F, u'k'}, {0x3151, u'i'}, {0x3153, u'j'}, {0x3155, u'u'}, {0x3157, u'h'}, {0x315B, u'y'},
    {0x315C, u'n'}, {0x3160, u'b'}, {0x3161, u'm'}, {0x3163, u'l'}, {0x3150, u'o'}, {0x3152, u'O'},
    {0x3154, u'p'}, {0x3156, u'P'},
}};

} // namespace

QString latinKeyForHangulJamo(const QString& text)
{
    QString latin = text;
    // The loop variable is a reference, so the copy itself changes. Case carries the shift key:
    // U+3131 becomes "r" and U+3132 becomes "R", while a character not in the table keeps its
    // value.
    for (QChar& c : latin) {
        for (const auto& [jamo, key] : kJamoKeys) {
            if (c.unicode() == jamo) {
                c = QChar(key);
                break;
            }
        }
    }
    return latin;
}
