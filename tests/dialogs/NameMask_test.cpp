// Name masks and mask texts of the find window: wrapping, wildcards, case,
// plain brackets, names that are not UTF-8.
#include "dialogs/NameMask.h"
#include "dialogs/SearchCriteria.h"

#include "ParamNames.h"

#include <gtest/gtest.h>

namespace {

// Tests the rules that turn the find window's input into search criteria. A table of masks is
// matched against native byte names, then masksFromText is checked for how it splits a mask text
// and when it drops the name test, and sizeLimitInBytes for its units. A mask without wildcards is
// found anywhere in a name, while one with wildcards must cover the whole name.
struct MaskCase {
    const char* label;
    QString mask;
    QByteArray name; // native bytes
    bool matches;
};

class NameMaskMatch : public ::testing::TestWithParam<MaskCase> {};

TEST_P(NameMaskMatch, MatchesLikeTheWindow)
{
    const MaskCase& c = GetParam();
    // Working space that the matcher takes from its caller.
    std::u32string scratch;
    EXPECT_EQ(NameMask(c.mask).matches(c.name.constData(), c.name.size(), scratch), c.matches) << c.label;
}

// In the backtracking case, the first "b" of "aXbYaZbc" is not followed by the final "c", so the
// matcher has to go back and let a star take more. The 0xDCFF in a mask stands for the single
// stray byte 0xFF in a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameMaskMatch,
    ::testing::Values(
        MaskCase{"star extension", "*.txt", "notes.TXT", true},
        MaskCase{"star extension misses", "*.txt", "notes.txt.bak", false},
        MaskCase{"no star is wrapped", "report", "My Report 2.doc", true},
        MaskCase{"empty mask matches all", "", "anything", true},
        MaskCase{"question mark is one character", "a?c", "abc", true},
        MaskCase{"question mark needs one", "a?c*", "ac", false},
        MaskCase{"question mark is one non-ASCII character", "caf?", "caf\xc3\xa9", true},
        MaskCase{"bracket is plain", "[ab]*", "[ab]x", true},
        MaskCase{"bracket is no class", "[ab]*", "a", false},
        MaskCase{"backslash is plain", "a\\*", "a\\b", true},
        MaskCase{"leading space is kept", " x*", "x1", false},
        MaskCase{"leading space matches", " x*", " x1", true},
        MaskCase{"unicode case folds", QString::fromUtf8("\xc3\x89t\xc3\xa9*"), "\xc3\xa9T\xc3\x89.txt", true},
        MaskCase{"stray byte is one character", "a?b", "a\xff" "b", true},
        MaskCase{"stray byte matches itself", QString::fromUtf8("*") + QChar(0xDCFF) + "*", "x\xffy", true},
        MaskCase{"stars in a row", "**a**", "banana", true},
        MaskCase{"backtracking", "*a*b*c", "aXbYaZbc", true},
        MaskCase{"whole name must match", "a*b", "a_b_", false}),
    LabelAsName());

TEST(MasksFromText, SplitsAndDropsForAnyName)
{
    EXPECT_EQ(masksFromText("*.txt;report"), (QStringList{"*.txt", "report"}));
    // The empty element after the semicolon is kept, and as a mask it matches every name.
    EXPECT_EQ(masksFromText("*.txt;"), (QStringList{"*.txt", ""}));
    EXPECT_EQ(masksFromText(" a; b"), (QStringList{" a", " b"}));
    // A single "*" among the elements makes the whole text stand for any name, so there is no list
    // at all.
    EXPECT_FALSE(masksFromText("*.txt;*").has_value());
    EXPECT_FALSE(masksFromText("*.*").has_value());
    EXPECT_FALSE(masksFromText("").has_value());
    // Two stars are not treated as the special "*" and remain an ordinary mask.
    EXPECT_EQ(masksFromText("**"), (QStringList{"**"}));
}

TEST(SizeLimitInBytes, ShiftsByUnit)
{
    EXPECT_EQ(sizeLimitInBytes(3, 0), 3u);
    EXPECT_EQ(sizeLimitInBytes(3, 1), 3u << 10);
    EXPECT_EQ(sizeLimitInBytes(1, 2), 1u << 20);
    // The shift has to be done in 64 bits; the largest int times 2^30 is just under 2^61.
    EXPECT_EQ(sizeLimitInBytes(2147483647, 3), quint64(2147483647) << 30);
    // An unknown unit leaves the number as it is.
    EXPECT_EQ(sizeLimitInBytes(5, 7), 5u);
    // The value for "no limit" passes through unshifted, or it would turn into a real limit.
    EXPECT_EQ(sizeLimitInBytes(kNoSizeLimit, 2), kNoSizeLimit);
}

} // namespace
