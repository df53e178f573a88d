#include "platform/NativeName.h"

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

constexpr char16_t escapeBase = 0xDC00;

bool isEscape(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

// The length of the valid UTF-8 sequence at s (at most `left` bytes), or 0
// when the bytes there do not form one: overlong forms, surrogates and code
// points beyond U+10FFFF are not valid.
int validSequenceLength(const unsigned char* s, qsizetype left, char32_t& code)
{
    const unsigned char b0 = s[0];
    if (b0 < 0x80) {
        code = b0;
        return 1;
    }
    int length = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        code = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        code = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        code = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (s[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// The length of the valid UTF-8 prefix; ASCII goes eight bytes at a time.
qsizetype validUtf8Prefix(const char* bytes, qsizetype length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype i = 0;
    while (i < length) {
        if (length - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, s + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        char32_t code;
        const int n = validSequenceLength(s + i, length - i, code);
        if (n == 0)
            return i;
        i += n;
    }
    return length;
}

} // namespace

bool isValidUtf8(const char* bytes, qsizetype length) { return validUtf8Prefix(bytes, length) == length; }

void appendNativeCodePoints(const char* bytes, qsizetype length, std::u32string& out)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype i = 0;
    while (i < length) {
        char32_t code;
        const int n = validSequenceLength(s + i, length - i, code);
        if (n == 0) {
            out.push_back(char32_t(escapeBase + s[i]));
            ++i;
            continue;
        }
        out.push_back(code);
        i += n;
    }
}

QString fromNative(const char* bytes, qsizetype length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    // Plain ASCII and valid UTF-8 are by far the most common: one pass to
    // find out, then Qt's own decoder.
    qsizetype i = validUtf8Prefix(bytes, length);
    if (i == length)
        return QString::fromUtf8(bytes, length);

    QString out;
    out.reserve(length);
    out.append(QString::fromUtf8(bytes, i));
    while (i < length) {
        char32_t code;
        const int n = validSequenceLength(s + i, length - i, code);
        if (n == 0) {
            out.append(QChar(char16_t(escapeBase + s[i])));
            ++i;
            continue;
        }
        if (code < 0x10000) {
            out.append(QChar(char16_t(code)));
        } else {
            const char32_t v = code - 0x10000;
            out.append(QChar(char16_t(0xD800 + (v >> 10))));
            out.append(QChar(char16_t(0xDC00 + (v & 0x3FF))));
        }
        i += n;
    }
    return out;
}

QString fromNative(const QByteArray& bytes) { return fromNative(bytes.constData(), bytes.size()); }

QByteArray toNative(const QString& text)
{
    if (!hasEscapedBytes(text))
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size() * 3);
    const char16_t* u = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!isEscape(u[i]))
            continue;
        // A high surrogate right before it makes a pair, not an escape; no
        // decoding produces that, but the pair must not be split.
        if (i > 0 && QChar::isHighSurrogate(u[i - 1]))
            continue;
        out.append(QStringView(u + runStart, i - runStart).toUtf8());
        out.append(char(u[i] - escapeBase));
        runStart = i + 1;
    }
    out.append(QStringView(u + runStart, n - runStart).toUtf8());
    return out;
}

bool hasEscapedBytes(const QString& text)
{
    // constData, never utf16(): utf16() gives a null string a buffer in
    // place, even through a const reference, and a null extension of a row
    // would turn into an empty one.
    const char16_t* u = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isEscape(u[i]) && !(i > 0 && QChar::isHighSurrogate(u[i - 1])))
            return true;
    return false;
}

QString displayName(const QString& text)
{
    if (!hasEscapedBytes(text))
        return text;
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (isEscape(out.at(i).unicode()) && !(i > 0 && out.at(i - 1).isHighSurrogate()))
            out[i] = QChar(QChar::ReplacementCharacter);
    return out;
}

QString escapedName(const QString& text)
{
    if (!hasEscapedBytes(text))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (isEscape(unit) && !(i > 0 && text.at(i - 1).isHighSurrogate()))
            out.append(QStringLiteral("\\x%1").arg(unsigned(unit - escapeBase), 2, 16, QLatin1Char('0')));
        else
            out.append(text.at(i));
    }
    return out;
}

} // namespace platform
