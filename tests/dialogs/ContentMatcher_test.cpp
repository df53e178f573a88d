// The content test on lines and on real files: encodings, case, whole
// words, zero bytes, long lines and their seams, and stopping mid-file.
#include "dialogs/ContentMatcher.h"

#include "support/TempTree.h"

#include <QFile>
#include <fcntl.h>
#include "ParamNames.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Checks ContentMatcher on two levels. The parameterised cases feed single lines of bytes to
// matchesLine, while the ContentFile fixture writes bytes to a temporary file, opens it and hands
// the descriptor to matchesFile. Both set case and whole word through configure before they match.
// The texts searched for are UTF-8, but the contents are raw bytes, because the matcher itself has
// to find out how they are encoded. The fixture also counts how often matchesFile asks whether to
// stop, which lets a test break off a read at a chosen point.
struct LineCase {
    const char* label;
    const char* text; // UTF-8
    bool caseSensitive;
    bool wholeWord;
    // Bytes with a length, not a C string, so that a case can hold a zero byte.
    QByteArray line;
    bool matches;
};

class ContentLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ContentLine, Matches)
{
    const LineCase& c = GetParam();
    ContentMatcher matcher(QString::fromUtf8(c.text));
    matcher.configure(c.caseSensitive, c.wholeWord);
    // The size goes along with the pointer, so the case "after a zero byte" really offers all 8
    // bytes; measured as a C string it would end after "a".
    EXPECT_EQ(matcher.matchesLine(c.line.constData(), std::size_t(c.line.size())), c.matches) << c.label;
}

// "\xc7\xd1\xb1\xdb" is 한글 in CP949 and in EUC-KR alike.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentLine,
    ::testing::Values(
        LineCase{"plain", "fern", true, false, "a fern here", true},
        LineCase{"case on differs", "Fern", true, false, "a fern here", false},
        LineCase{"case off folds ASCII", "fern", false, false, "A FERN HERE", true},
        LineCase{"case off folds the text too", "FeRn", false, false, "a fErN", true},
        LineCase{"accents do not fold", "\xc3\xa9t\xc3\xa9", false, false, "\xc3\x89T\xc3\x89", false},
        LineCase{"accents in the same case", "\xc3\xa9t\xc3\xa9", false, false, "un \xc3\xa9T\xc3\xa9", true},
        LineCase{"utf8 cafe though it reads as cp949 too", "caf\xc3\xa9", true, false, "un caf\xc3\xa9 noir", true},
        LineCase{"hangul in cp949", "\xed\x95\x9c\xea\xb8\x80", true, false, "x \xc7\xd1\xb1\xdb y", true},
        LineCase{"hangul in utf8", "\xed\x95\x9c\xea\xb8\x80", true, false, "x \xed\x95\x9c\xea\xb8\x80", true},
        LineCase{"cp949 trail letter is no letter", "A", true, false, "\xa1\x41", false},
        LineCase{"neither utf8 nor cp949 is raw", "A", true, false, "\xff A", true},
        LineCase{"after a zero byte", "fern", true, false, QByteArray("a\0b fern", 8), true},
        LineCase{"word: a later occurrence counts", "cat", true, true, "concat cat", true},
        LineCase{"word: inside a word", "cat", true, true, "concat", false},
        LineCase{"word: underscore bounds", "cat", true, true, "cat_1", true},
        LineCase{"word: brackets bound", "cat", true, true, "(cat)", true},
        LineCase{"word: digits bound", "cat", true, true, "9cat9", true},
        LineCase{"word: letter after", "cat", true, true, "cats", false},
        LineCase{"word: decided decoded", "cat", true, true, "\x81\x41" "cat", true},
        LineCase{"word: case off", "cat", false, true, "CONCAT CAT", true},
        LineCase{"a line end never matches", "a\nb", true, false, "a\nb", false}),
    LabelAsName());

class ContentFile : public ::testing::Test {
protected:
    // YES when the file holds the text; stops counts the checks between reads.
    bool fileMatches(const QByteArray& contents, const char* text, bool caseSensitive = true,
                     bool wholeWord = false)
    {
        // The counter gives each call its own file name, so one test can check several contents in
        // the same tree.
        const QString path = tree.file(QStringLiteral("f%1").arg(++files), contents);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        EXPECT_GE(fd, 0);
        ContentMatcher matcher(QString::fromUtf8(text));
        matcher.configure(caseSensitive, wholeWord);
        // Answering true stops the read. With stopAfter at 2 the first two calls answer false and
        // the third, where stops is 3, answers true; a negative stopAfter lets the file be read to
        // its end.
        const bool found = matcher.matchesFile(fd, [this] {
            ++stops;
            return stopAfter >= 0 && stops > stopAfter;
        });
        ::close(fd);
        return found;
    }

    TempTree tree;
    int files = 0;
    int stops = 0;
    int stopAfter = -1;
};

TEST_F(ContentFile, FindsTextAnywhereInLongLines)
{
    QByteArray line(9000, 'x');
    // Ten bytes replace ten, so the line stays 9000 bytes long with the text in its middle.
    line.replace(5000, 10, "fernquartz");
    EXPECT_TRUE(fileMatches("first\n" + line + "\nlast\n", "fernquartz"));
    // The length is given because the literal holds zero bytes: 3 before the text, 10 of text and
    // 1 after it make 14.
    EXPECT_TRUE(fileMatches(QByteArray("\0\0\0fernquartz\0", 14), "fernquartz"));
    EXPECT_TRUE(fileMatches("no line end at the end fernquartz", "fernquartz"));
    // The two halves stand on neighbouring lines, and a match must not be joined across the line
    // end.
    EXPECT_FALSE(fileMatches("fern\nquartz\n", "fernquartz"));
    EXPECT_TRUE(fileMatches("cp949 \xc7\xd1\xb1\xdb\r\n", "\xed\x95\x9c\xea\xb8\x80"));
}

TEST_F(ContentFile, PiecesOfVeryLongLinesOverlap)
{
    // Positions are derived from the matcher's own constant, so they stay at the seam if the piece
    // size changes.
    const std::size_t piece = ContentMatcher::kPieceBytes;
    // Across the first seam, as a whole word at the seam, and far beyond.
    for (const std::size_t at : {piece - 4, piece - 11, piece - 10, 3 * piece + 7}) {
        // At piece - 4, four letters lie before the seam and six after it. At piece - 11 a single
        // space still fits before the seam, and at piece - 10 the text ends exactly there, so the
        // byte that bounds the word comes after it.
        QByteArray line(int(4 * piece), ' ');
        line.replace(qsizetype(at), 10, "fernquartz");
        EXPECT_TRUE(fileMatches(line, "fernquartz", true, true)) << at;
        EXPECT_TRUE(fileMatches(line, "FERNQUARTZ", false, false)) << at;
    }
    // A letter glued on in the other piece still spoils the word.
    QByteArray glued(int(2 * piece), ' ');
    // The text fills the last ten bytes before the seam and the "s" is the first byte behind it.
    glued.replace(qsizetype(piece - 10), 11, "fernquartzs");
    EXPECT_FALSE(fileMatches(glued, "fernquartz", true, true));
    QByteArray before(int(2 * piece), ' ');
    // Here the "s" lies at piece - 11, directly before the text. A piece that began just after it
    // would see a whole word unless the letter before is remembered.
    before.replace(qsizetype(piece - 11), 11, "sfernquartz");
    EXPECT_FALSE(fileMatches(before, "fernquartz", true, true));
}

TEST_F(ContentFile, StopsBetweenReads)
{
    // The text comes after eight full pieces, so a read that stops early cannot have met it.
    QByteArray big(int(8 * ContentMatcher::kPieceBytes), 'x');
    big.append("fernquartz");
    stopAfter = 2;
    EXPECT_FALSE(fileMatches(big, "fernquartz"));
    // Exactly three checks: two that let the read go on and the one that stopped it, after which
    // the matcher must not ask again.
    EXPECT_EQ(stops, 3);
    stopAfter = -1;
    // The fixture's counter runs on across calls and has to be reset before the second read.
    stops = 0;
    EXPECT_TRUE(fileMatches(big, "fernquartz"));
    EXPECT_GE(stops, 8);
}

} // namespace
