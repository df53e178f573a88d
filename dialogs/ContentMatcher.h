#pragma once
// The content test of the find window: does a file hold a line with the
// text?
//
// A line is matched as it is when it is valid UTF-8; otherwise, when it is
// valid CP949 (Korean text written the Windows way, EUC-KR included), as
// its UTF-8 form; otherwise as read. Without case sensitivity only ASCII
// letters fold (a-z and A-Z); every byte above 127 must match exactly. With
// whole word, an occurrence counts when the bytes around it (if any) are no
// ASCII letters; every occurrence of a line is tried. Lines count over their
// whole length, zero bytes included; a line of more than a mebibyte is
// matched in pieces of a mebibyte that overlap by more than the text, so no
// occurrence is lost at a seam and memory stays bounded whatever the file.
#include "platform/Cp949Text.h"

#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class ContentMatcher {
public:
    static constexpr std::size_t kPieceBytes = std::size_t(1) << 20;
    static constexpr std::size_t kMaxPatternBytes = 4095;

    // The text as UTF-8, cut to kMaxPatternBytes; an empty text never matches.
    explicit ContentMatcher(const QString& text);

    // The options may change between files (the walk reads them per folder).
    void configure(bool caseSensitive, bool wholeWord);

    // One line without its line end, or a piece of a longer one: cutBefore
    // and cutAfter say that the piece continues the line before or after,
    // where a neighbour byte is unknown, so only occurrences with both
    // neighbours known count there.
    bool matchesLine(const char* line, std::size_t length, bool cutBefore = false, bool cutAfter = false);

    // Reads the open file to its end or to the first matching line. stop()
    // runs between reads; when it answers YES the scan ends without a match.
    // NO also when a read fails.
    bool matchesFile(int fd, const std::function<bool()>& stop);

private:
    std::size_t find(const char* text, std::size_t length, std::size_t from) const;
    bool occursIn(const char* text, std::size_t length, bool cutBefore, bool cutAfter) const;
    bool scanLines(const char* text, std::size_t end, bool firstCut);

    std::string text_;    // as given, UTF-8
    std::string pattern_; // folded when case does not matter
    bool caseSensitive_ = true;
    bool wholeWord_ = false;
    bool ascii_ = true;
    // A line never holds a line end, so such a text matches nothing.
    bool impossible_ = false;
    std::array<std::size_t, 256> skip_{};
    platform::Cp949Decoder decoder_;
    std::string decoded_;
    std::vector<char> buffer_;
};
