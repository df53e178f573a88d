#include "dialogs/ContentMatcher.h"

#include "platform/NativeName.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr std::size_t kNotFound = std::string::npos;

constexpr std::array<unsigned char, 256> upperTable()
{
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - 32) : static_cast<unsigned char>(b);
    return table;
}
constexpr std::array<unsigned char, 256> kUpper = upperTable();

bool isAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The bytes of a piece cut out of a longer line that can be tested as
// UTF-8: the seams may split a character, so continuation bytes at a cut
// start and an unfinished character at a cut end are left out.
void trimToCharacters(const unsigned char* s, std::size_t& start, std::size_t& end, bool cutBefore, bool cutAfter)
{
    if (cutBefore)
        while (start < end && start < 3 && isContinuation(s[start]))
            ++start;
    if (!cutAfter)
        return;
    for (std::size_t back = 1; back <= 4 && back <= end - start; ++back) {
        const unsigned char b = s[end - back];
        if (isContinuation(b))
            continue;
        const std::size_t need = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        if (need > back)
            end -= back;
        return;
    }
}

} // namespace

ContentMatcher::ContentMatcher(const QString& text)
    : text_(text.toUtf8().left(kMaxPatternBytes).toStdString())
{
    for (unsigned char b : text_)
        if (b >= 0x80)
            ascii_ = false;
    impossible_ = text_.find('\n') != std::string::npos;
    configure(true, false);
}

void ContentMatcher::configure(bool caseSensitive, bool wholeWord)
{
    caseSensitive_ = caseSensitive;
    wholeWord_ = wholeWord;
    pattern_ = text_;
    if (!caseSensitive_)
        for (char& c : pattern_)
            c = static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
    // A skip table for the search that folds as it goes.
    const std::size_t m = pattern_.size();
    skip_.fill(m);
    for (std::size_t i = 0; i + 1 < m; ++i) {
        const auto c = static_cast<unsigned char>(pattern_[i]);
        skip_[c] = m - 1 - i;
        if (!caseSensitive_ && c >= 'A' && c <= 'Z')
            skip_[c + 32] = m - 1 - i;
    }
}

std::size_t ContentMatcher::find(const char* text, std::size_t length, std::size_t from) const
{
    const std::size_t m = pattern_.size();
    if (m == 0 || from > length || length - from < m)
        return kNotFound;
    if (caseSensitive_) {
        const void* hit = memmem(text + from, length - from, pattern_.data(), m);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text) : kNotFound;
    }
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    const auto* p = reinterpret_cast<const unsigned char*>(pattern_.data());
    const std::size_t last = m - 1;
    for (std::size_t i = from; i + m <= length;) {
        const unsigned char c = t[i + last];
        if (kUpper[c] == p[last]) {
            std::size_t k = 0;
            while (k < last && kUpper[t[i + k]] == p[k])
                ++k;
            if (k == last)
                return i;
        }
        i += skip_[c];
    }
    return kNotFound;
}

bool ContentMatcher::occursIn(const char* text, std::size_t length, bool cutBefore, bool cutAfter) const
{
    const std::size_t m = pattern_.size();
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t pos = find(text, length, 0); pos != kNotFound; pos = find(text, length, pos + 1)) {
        // At a seam the neighbour is in the other piece, which judges it.
        if (cutAfter && pos + m >= length)
            return false;
        if (cutBefore && pos == 0)
            continue;
        if (!wholeWord_)
            return true;
        const bool before = pos == 0 || !isAsciiLetter(t[pos - 1]);
        const bool after = pos + m == length || !isAsciiLetter(t[pos + m]);
        if (before && after)
            return true;
    }
    return false;
}

bool ContentMatcher::matchesLine(const char* line, std::size_t length, bool cutBefore, bool cutAfter)
{
    if (impossible_ || pattern_.empty())
        return false;
    std::size_t start = 0;
    std::size_t end = length;
    trimToCharacters(reinterpret_cast<const unsigned char*>(line), start, end, cutBefore, cutAfter);
    if (platform::isValidUtf8(line + start, qsizetype(end - start)))
        return occursIn(line, length, cutBefore, cutAfter);
    if (platform::mayBeCp949(line, length) && decoder_.decode(line, length, decoded_))
        return occursIn(decoded_.data(), decoded_.size(), cutBefore, cutAfter);
    return occursIn(line, length, cutBefore, cutAfter);
}

bool ContentMatcher::scanLines(const char* text, std::size_t end, bool firstCut)
{
    // Decoding never makes ASCII appear that was not there, so when the raw
    // bytes do not hold an ASCII text, no line does; the same holds for any
    // text when all of it is UTF-8 already. Only lines with a raw hit are
    // then looked at one by one.
    const bool prefilter = ascii_ || platform::isValidUtf8(text, qsizetype(end));
    std::size_t lineStart = 0;
    while (lineStart <= end) {
        if (prefilter) {
            const std::size_t hit = find(text, end, lineStart);
            if (hit == kNotFound)
                return false;
            if (const void* before = memrchr(text + lineStart, '\n', hit - lineStart))
                lineStart = static_cast<const char*>(before) - text + 1;
        }
        const void* after = std::memchr(text + lineStart, '\n', end - lineStart);
        const std::size_t lineEnd = after ? static_cast<const char*>(after) - text : end;
        if (matchesLine(text + lineStart, lineEnd - lineStart, firstCut && lineStart == 0, false))
            return true;
        lineStart = lineEnd + 1;
    }
    return false;
}

bool ContentMatcher::matchesFile(int fd, const std::function<bool()>& stop)
{
    if (impossible_ || pattern_.empty())
        return false;
    // Room for a whole piece and the line end after it.
    const std::size_t capacity = kPieceBytes + 1;
    buffer_.resize(capacity);
    char* buffer = buffer_.data();
    // Overlap of two pieces: the text and a neighbour byte on each side.
    const std::size_t keep = pattern_.size() + 1;
    std::size_t length = 0;
    // The buffer starts inside a line that an earlier piece began.
    bool inLongLine = false;
    for (;;) {
        ssize_t got;
        do
            got = ::read(fd, buffer + length, capacity - length);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return false;
        const bool atEnd = got == 0;
        length += std::size_t(got);

        if (const void* last = memrchr(buffer, '\n', length)) {
            const std::size_t end = static_cast<const char*>(last) - buffer;
            if (scanLines(buffer, end, inLongLine))
                return true;
            length -= end + 1;
            std::memmove(buffer, buffer + end + 1, length);
            inLongLine = false;
        } else if (length == capacity) {
            if (matchesLine(buffer, kPieceBytes, inLongLine, true))
                return true;
            const std::size_t drop = kPieceBytes - keep;
            length -= drop;
            std::memmove(buffer, buffer + drop, length);
            inLongLine = true;
        }
        if (atEnd)
            return length > 0 && matchesLine(buffer, length, inLongLine, false);
        if (stop && stop())
            return false;
    }
}
