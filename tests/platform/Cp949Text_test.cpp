// The CP949 structure test never refuses what the converter accepts, and the
// converter turns Korean text of either Korean code page into UTF-8.
#include "platform/Cp949Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp949Text, StructureTestIsNeverStricterThanTheConverter)
{
    platform::Cp949Decoder decoder;
    std::string out;
    int accepted = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const char pair[2] = {char(lead), char(trail)};
            if (decoder.decode(pair, 2, out)) {
                ++accepted;
                EXPECT_TRUE(platform::mayBeCp949(pair, 2)) << std::hex << lead << " " << trail;
            }
        }
    // The code page's 17,048 Hangul syllables and symbols, give or take.
    EXPECT_GT(accepted, 17000);
    EXPECT_FALSE(platform::mayBeCp949("\xc3", 1));
    EXPECT_FALSE(platform::mayBeCp949("ab\xff" "c", 4));
}

TEST(Cp949Text, DecodesKoreanOfBothCodePages)
{
    platform::Cp949Decoder decoder;
    std::string out;
    // 한글 is the same in EUC-KR and CP949; 똠 exists only in CP949.
    ASSERT_TRUE(decoder.decode("x \xc7\xd1\xb1\xdb\0!", 8, out));
    EXPECT_EQ(out, std::string("x \xed\x95\x9c\xea\xb8\x80\0!", 10));
    ASSERT_TRUE(decoder.decode("\x8c\x63", 2, out));
    EXPECT_EQ(out, "\xeb\x98\xa0");
    EXPECT_FALSE(decoder.decode("\xc7", 1, out));
    EXPECT_FALSE(decoder.decode("\xc9\xa1", 2, out));
    ASSERT_TRUE(decoder.decode("", 0, out));
    EXPECT_EQ(out, "");
}

} // namespace
