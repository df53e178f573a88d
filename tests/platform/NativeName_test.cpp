/*
 * Checks that file names survive the trip from raw bytes to QString and back, even when the bytes
 * are not valid UTF-8. Fixed cases and random bytes test the round trip; the other tests cover the
 * two readable forms of a name, and null strings.
 */
#include "platform/NativeName.h"

#include <gtest/gtest.h>

#include <random>

using platform::displayName;
using platform::escapedName;
using platform::fromNative;
using platform::toNative;

namespace {

struct Case {
    const char* what;
    QByteArray bytes;
    // True when the bytes are not valid UTF-8, so the text must carry marks for them.
    bool escaped;
};

class NativeNameRoundTrip : public testing::TestWithParam<Case> {};

TEST_P(NativeNameRoundTrip, BytesComeBackExactly)
{
    const Case& c = GetParam();
    const QString text = fromNative(c.bytes);
    EXPECT_EQ(toNative(text), c.bytes) << c.what;
    EXPECT_EQ(platform::hasEscapedBytes(text), c.escaped) << c.what;
}

// C0 AF is an overlong "/", and ED B2 80 would decode to the lone surrogate U+DC80; a strict
// decoder rejects both.
INSTANTIATE_TEST_SUITE_P(
    Names, NativeNameRoundTrip,
    testing::Values(Case{"ascii", "plain.txt", false}, Case{"utf8", "caf\xc3\xa9 \xea\xb0\x80", false},
                    Case{"emoji", "\xf0\x9f\x98\x80.png", false}, Case{"latin1", "caf\xe9.txt", true},
                    Case{"lone continuation", "a\x80z", true}, Case{"overlong slash", "\xc0\xaf", true},
                    Case{"encoded surrogate", "\xed\xb2\x80", true},
                    Case{"beyond U+10FFFF", "\xf4\x90\x80\x80", true}, Case{"truncated", "ab\xe2\x82", true},
                    Case{"all high bytes", "\xff\xfe\x80\xc3", true}, Case{"empty", "", false}));

TEST(NativeName, ShownAsReplacementAndEscapedInMessages)
{
    const QString text = fromNative(QByteArray("caf\xe9.txt"));
    // The single bad byte E9 shows as one U+FFFD, but as the four characters \xe9 in the escaped
    // form.
    EXPECT_EQ(displayName(text), QString::fromUtf8("caf\xef\xbf\xbd.txt"));
    EXPECT_EQ(escapedName(text), QStringLiteral("caf\\xe9.txt"));
    // Valid text is left alone, including characters outside the BMP.
    const QString emoji = fromNative(QByteArray("\xf0\x9f\x98\x80"));
    EXPECT_EQ(displayName(emoji), emoji);
    EXPECT_EQ(escapedName(emoji), emoji);
}

TEST(NativeName, RandomBytesRoundTrip)
{
    // A fixed seed repeats the same names on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        // Lengths run from 0 to 11, so empty names are covered too.
        QByteArray bytes(int(random() % 12), '\0');
        for (char& b : bytes)
            b = char(random() % 2 ? random() % 256 : 0x80 + random() % 64);
        ASSERT_EQ(toNative(fromNative(bytes)), bytes) << bytes.toHex().constData();
    }
}

// Rows keep a missing extension as a null string and hand it out by const
// reference; looking at it must leave it null.
TEST(NativeName, LookingAtANullStringLeavesItNull)
{
    const QString none;
    EXPECT_FALSE(platform::hasEscapedBytes(none));
    EXPECT_TRUE(platform::displayName(none).isNull());
    EXPECT_TRUE(platform::escapedName(none).isNull());
    EXPECT_TRUE(platform::toNative(none).isEmpty());
    EXPECT_TRUE(none.isNull());
}

} // namespace
