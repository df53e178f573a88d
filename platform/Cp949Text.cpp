#include "platform/Cp949Text.h"

#include <array>
#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

// Which second bytes may follow a first byte: 1 letters and 0x81-0xFE (the
// extended syllables of rows 0x81-0xC6), 2 only 0xA1-0xFE (the rows that
// EUC-KR has), 0 no pair starts here.
enum TrailRule : unsigned char { NoPair = 0, ExtendedTrail = 1, EucTrail = 2 };

constexpr std::array<unsigned char, 256> leadRules()
{
    std::array<unsigned char, 256> rules{};
    for (int b = 0x81; b <= 0xFE; ++b)
        rules[b] = b <= 0xC6 ? ExtendedTrail : EucTrail;
    return rules;
}
constexpr std::array<unsigned char, 256> kLeadRules = leadRules();

bool isTrail(unsigned char rule, unsigned char b)
{
    if (rule == EucTrail)
        return b >= 0xA1 && b <= 0xFE;
    return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

} // namespace

bool mayBeCp949(const char* bytes, std::size_t length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < length; ++i) {
        if (s[i] < 0x80)
            continue;
        const unsigned char rule = kLeadRules[s[i]];
        if (rule == NoPair || i + 1 >= length || !isTrail(rule, s[i + 1]))
            return false;
        ++i;
    }
    return true;
}

Cp949Decoder::Cp949Decoder()
    : cd_(iconv_open("UTF-8", "CP949"))
{
}

Cp949Decoder::~Cp949Decoder()
{
    if (static_cast<iconv_t>(cd_) != kNoConverter)
        iconv_close(static_cast<iconv_t>(cd_));
}

bool Cp949Decoder::decode(const char* bytes, std::size_t length, std::string& out)
{
    const auto cd = static_cast<iconv_t>(cd_);
    if (cd == kNoConverter)
        return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Two bytes give at most three of UTF-8, one gives one.
    out.resize(length + length / 2 + 4);
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = length;
    char* to = out.data();
    std::size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return false;
    out.resize(out.size() - outLeft);
    return true;
}

} // namespace platform
