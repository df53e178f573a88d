/*
 * Checks the text helpers against tables of inputs with their exact expected results, and checks
 * two of them against a second definition on random input. The wildcard matcher is compared with a
 * slow recursive one written here, and the byte sort keys are compared with the name comparison
 * whose order they must reproduce. The tests share process-wide state: SetUp sets the default
 * QLocale before each of them, while the test that changes LC_NUMERIC and LOCPATH puts both back
 * itself. The random tests use fixed seeds, so a failing input turns up again on the next run.
 */
#include "util/TextHelpers.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <ostream>

#include <random>
#include <string>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

class TextHelpers : public ::testing::Test {
protected:
    // The default locale belongs to the whole process, so setting it here lets a test switch it
    // and leave it switched without affecting the next one.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

TEST_F(TextHelpers, FileSizeTexts)
{
    const double kb = 1024, mb = kb * 1024, gb = mb * 1024, tb = gb * 1024;
    // The unit is chosen before rounding: mb - 1 is still below a megabyte, so it counts as
    // 1023.999KB and reads 1,024KB, not 1MB. KB and MB texts have no decimals and a half goes up:
    // 1536 / 1024 = 1.5 gives 2KB, and 2.5MB gives 3MB. GB values keep up to two decimals without
    // trailing zeros, so 2.996 rounds to 3.00 and reads 3GB. TB is the last unit, so larger sizes
    // are grouped instead.
    const struct { double bytes; const char* text; } cases[] = {
        {0, "0B"}, {999, "999B"}, {1023, "1,023B"}, {1024, "1KB"}, {1535, "1KB"},
        {1536, "2KB"}, {mb - 1, "1,024KB"}, {mb, "1MB"}, {gb - 1, "1,024MB"}, {gb, "1GB"},
        {1.25 * gb, "1.25GB"}, {1.5 * gb, "1.5GB"}, {2.996 * gb, "3GB"}, {1.004 * gb, "1GB"},
        {1.006 * gb, "1.01GB"}, {tb, "1TB"}, {tb * 1024, "1,024TB"}, {2.5 * mb, "3MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(stringFromFileSize(c.bytes), QString::fromUtf8(c.text));
    }
}

TEST_F(TextHelpers, DecimalPointStaysADotInALocaleWithACommaDecimal)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The decimal point is fixed while the grouping mark follows the default locale, so both marks
    // are a dot here for different reasons.
    EXPECT_EQ(stringFromFileSize(1.25 * 1024 * 1024 * 1024), QStringLiteral("1.25GB"));
    EXPECT_EQ(stringFromFileSize(1023), QStringLiteral("1.023B")); // German groups with "."
}

// Qt sets the C library's locale from the user's at start, so printf's
// decimal point may be a comma; the texts must not depend on it.
TEST_F(TextHelpers, DecimalsAreWrittenInTheCLocaleWhateverLcNumericSays)
{
    QTemporaryDir folder;
    const QString compiled = folder.path() + QStringLiteral("/de_DE.UTF-8");
    // The exit code is not looked at: if localedef is absent or fails, the setlocale call below
    // returns null and the test is skipped.
    QProcess::execute(QStringLiteral("localedef"),
                      {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                       compiled});
    // A null array means the variable was not set, an empty one that it was set to nothing.
    // restorePath needs that difference to put back the exact state.
    const QByteArray oldPath = qgetenv("LOCPATH");
    // This has to come before the setlocale call, because the C library looks in LOCPATH when it
    // loads a locale.
    qputenv("LOCPATH", QFile::encodeName(folder.path()));
    // The text is copied because setlocale returns a pointer to storage that a later setlocale
    // call may overwrite.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const auto restorePath = [&] {
        if (oldPath.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", oldPath);
    };
    // A failed setlocale leaves the locale unchanged, so LOCPATH is the one thing to put back
    // before skipping.
    if (!german) {
        restorePath();
        GTEST_SKIP() << "no de_DE locale: localedef and the locales package are needed";
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 1.25);
    EXPECT_STREQ(probe, "1,25"); // the fault this guards against is real here
    EXPECT_EQ(stringFromFileSize(1.25 * 1024 * 1024 * 1024), QStringLiteral("1.25GB"));
    EXPECT_EQ(stringFromDecimal(2.5), QStringLiteral("2.5"));
    // The expectations above do not end the test when they fail, so the numeric locale and the
    // path are restored on that way out too.
    std::setlocale(LC_NUMERIC, previous.c_str());
    restorePath();
}

TEST_F(TextHelpers, RelativeDates)
{
    // Mid-July keeps every case clear of daylight-saving changes.
    const QDateTime lateEvening(QDate(2025, 7, 15), QTime(23, 30));
    const QDateTime earlyMonth(QDate(2025, 7, 2), QTime(12, 0));
    // Up to 12 hours the text comes from elapsed seconds: 43199 is one second short and gives 11
    // whole hours. After that the calendar day counts: 13 hours before 23:30 is 10:30 the same
    // day, and 30 hours before is 17:30 the day before. At 604799 seconds the date is July 8,
    // seven calendar days back; one second more reaches a full week and gives the plain date.
    // Three days before July 2 falls in June, which also gives the plain date. A moment in the
    // future reads as Now.
    const struct { QDateTime now; qint64 secondsBefore; const char* text; } cases[] = {
        {lateEvening, 0, "Now"},
        {lateEvening, 179, "Now"},
        {lateEvening, 180, "3min. ago"},
        {lateEvening, 3599, "59min. ago"},
        {lateEvening, 3600, "1hour ago"},
        {lateEvening, 7199, "1hour ago"},
        {lateEvening, 7200, "2hours ago"},
        {lateEvening, 43199, "11hours ago"},
        {lateEvening, 13 * 3600, "Today"},
        {lateEvening, 30 * 3600, "Yesterday"},
        {lateEvening, 4 * 86400, "4days ago"},
        {lateEvening, 6 * 86400, "6days ago"},
        {lateEvening, 604799, "7days ago"},
        {lateEvening, 604800, "2025. 07. 08"},
        {earlyMonth, 3 * 86400, "2025. 06. 29"},
        {lateEvening, -5000, "Now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondsBefore);
        EXPECT_EQ(stringFromDateRelative(c.now.addSecs(-c.secondsBefore), c.now), QString::fromUtf8(c.text));
    }
    // An invalid date gives an empty text.
    EXPECT_EQ(stringFromDateRelative(QDateTime(), lateEvening), QString());
    // A UTC date of the same moment reads the same as the local one.
    EXPECT_EQ(stringFromDateRelative(lateEvening.addSecs(-30 * 3600).toUTC(), lateEvening),
              QStringLiteral("Yesterday"));
}

TEST_F(TextHelpers, Durations)
{
    // Two units are shown at most, and seconds are dropped once there are hours: 25 * 3600 + 61 is
    // 25 hours, 1 minute and 1 second. Hours do not roll over into days.
    const struct { quint64 seconds; const char* text; } cases[] = {
        {0, "0sec"}, {59, "59sec"}, {60, "1min 0sec"}, {3599, "59min 59sec"},
        {3600, "1hour 0min"}, {25 * 3600 + 61, "25hour 1min"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(stringFromDuration(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST_F(TextHelpers, IntegersGroupByLocale)
{
    EXPECT_EQ(stringFromInteger(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(stringFromInteger(-1000), QStringLiteral("-1,000"));
    EXPECT_EQ(stringFromInteger(0), QStringLiteral("0"));
}

TEST_F(TextHelpers, ValidFileNameReplacesTheNineCharacters)
{
    // The colon, comma and space stay; the slashes are what is replaced in this text.
    EXPECT_EQ(validFileName(QStringLiteral("12/31/25, 9:05 PM")), QStringLiteral("12_31_25, 9:05 PM"));
    EXPECT_EQ(validFileName(QStringLiteral("a/b\\c?d%e*f|g\"h<i>j")), QStringLiteral("a_b_c_d_e_f_g_h_i_j"));
}

TEST_F(TextHelpers, SizeOfString)
{
    const QFont font = QApplication::font();
    // An empty text has no height either, although the font has a line height.
    EXPECT_EQ(sizeOfString(QString(), font), QSizeF(0, 0));
    const QSizeF one = sizeOfString(QStringLiteral("M"), font);
    const QSizeF three = sizeOfString(QStringLiteral("MMM"), font);
    EXPECT_GT(one.width(), 0);
    EXPECT_GT(one.height(), 0);
    EXPECT_GT(three.width(), one.width());
    EXPECT_EQ(three.height(), one.height());
}

// The definition the matcher must agree with: "*" tries the rest first, then
// takes one more byte.
bool recursiveMatch(const char* s, const char* p)
{
    // Folds ASCII letters alone. The unsigned parameter keeps bytes above 127 from turning
    // negative, so they compare by their plain value.
    auto up = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };
    if (*p == 0)
        return *s == 0;
    // The star is handled before the end of the text is tested, so that a trailing star can still
    // match nothing: "abc" against "abc*" reaches this point with s at its end.
    if (*p == '*') {
        if (recursiveMatch(s, p + 1))
            return true;
        // The check for the end of s stops the star from reading past the terminator.
        return *s != 0 && recursiveMatch(s + 1, p);
    }
    if (*s == 0)
        return false;
    if (*p == '?' || up(static_cast<unsigned char>(*p)) == up(static_cast<unsigned char>(*s)))
        return recursiveMatch(s + 1, p + 1);
    return false;
}

TEST_F(TextHelpers, WildcardExamples)
{
    // A star also crosses slashes and dots, and a question mark needs exactly one byte, so "a?"
    // refuses "a". The two-byte pair spells the small and capital a with umlaut, which differ
    // because case folding covers ASCII letters alone. The "mississippi" rows need a star to give
    // up its first match and take a later one.
    const struct { const char* string; const char* pattern; bool match; } cases[] = {
        {"notes.TXT", "*.txt", true}, {"a/b.txt", "*.txt", true}, {"ab", "a?", true},
        {"a", "a?", false}, {"", "*", true}, {"", "", true}, {"", "?", false},
        {"ABC", "a*c", true}, {"abc", "a*d", false}, {"ab", "a?c", false},
        {"\xc3\xa4", "\xc3\x84", false}, {"abc", "abc*", true}, {"abc", "**c", true},
        {"mississippi", "m*iss*ppi", true}, {"mississippi", "m*iss*pi*x", false},
        {"report.tar.gz", "*.tar.*", true}, {"x", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.string) + " / " + c.pattern);
        EXPECT_EQ(matchWildcard(c.string, c.pattern), c.match);
    }
    EXPECT_FALSE(matchWildcard(nullptr, "*"));
}

TEST_F(TextHelpers, WildcardAgreesWithTheRecursiveDefinition)
{
    std::mt19937 random(12345);
    // Few letters and short lengths make matches frequent. The index stays below 6, so the
    // terminating zero of the array is never drawn.
    const char alphabet[] = "abAB*?";
    for (int round = 0; round < 20000; ++round) {
        std::string s, p;
        for (int i = random() % 7; i > 0; --i)
            s += "abAB"[random() % 4];
        for (int i = random() % 6; i > 0; --i)
            p += alphabet[random() % 6];
        SCOPED_TRACE(s + " / " + p);
        // Stops at the first mismatch, with the text and pattern in the trace, instead of
        // reporting thousands of them.
        ASSERT_EQ(matchWildcard(s.c_str(), p.c_str()), recursiveMatch(s.c_str(), p.c_str()));
    }
}

TEST_F(TextHelpers, WildcardStaysFastOnManyStars)
{
    // The recursive definition takes exponential time here; this test would
    // not finish if the matcher backtracked over every star.
    const std::string name(5000, 'a');
    // The text has no "b", so the final letter can never match and each possible split of the text
    // would fail. The next check adds the "b", so a matcher that merely gives up early fails
    // there.
    EXPECT_FALSE(matchWildcard(name.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(matchWildcard((name + "b").c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

TEST_F(TextHelpers, UppercaseCStringChangesOnlyAsciiLetters)
{
    // An array and not a pointer to a literal, because the text is changed in place. The two bytes
    // of the umlaut must come through untouched.
    char text[] = "abc-XYZ_\xc3\xa4z";
    uppercaseCString(text);
    EXPECT_STREQ(text, "ABC-XYZ_\xc3\xa4Z");
    uppercaseCString(nullptr);
}

TEST_F(TextHelpers, NameOrder)
{
    // Runs of digits compare by value, with leading zeros ignored: "file2" comes before "file10",
    // and "007" equals "7". The long runs do not fit in 64 bits, so they cannot be compared by
    // converting them to integers. The umlaut pair is equal here, unlike in the wildcard matcher.
    // The literals are split after \x9f because a following "e" or "E" would be read as another
    // hex digit.
    const struct { const char* a; const char* b; int order; } cases[] = {
        {"file2", "file10", -1}, {"file10", "file9", 1}, {"Alpha", "alpha", 0},
        {"file02", "file2", 0}, {"a", "B", -1}, {"B", "a", 1}, {"abc", "abcd", -1},
        {"x9y", "x10a", -1}, {"", "", 0}, {"", "a", -1}, {"a1b2", "A1B10", -1},
        {"12345678901234567890123", "12345678901234567890124", -1},
        {"99999999999999999999", "100000000000000000000", -1},
        {"\xc3\x84pfel", "\xc3\xa4pfel", 0}, {"stra\xc3\x9f" "e", "STRA\xc3\x9f" "E", 0},
        {"file 1", "file1", -1}, {"007", "7", 0}, {"0", "00", 0}, {"a0", "a", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(compareNumericIgnoringCase(a, b), c.order);
        // Swapping the texts must flip the sign, or a sort using this comparison would have no
        // consistent order.
        EXPECT_EQ(compareNumericIgnoringCase(b, a), -c.order);
    }
}

// The byte keys order as the comparison does, ties included, over texts
// made of digits (with leading zeros), letters of both cases, marks that sort
// around the digits, and letters beyond ASCII.
TEST_F(TextHelpers, SortKeysOrderAsTheNameComparison)
{
    const QString alphabet = QString::fromUtf8("0012349aAbBzZ-_. ~\xc3\xa4\xc3\x84\xc3\x9f\xe4\xb8\x80");
    std::mt19937 random(7);
    // Lengths run from 0 to 8, so empty texts and texts that are the start of another occur too.
    const auto text = [&] {
        QString out;
        for (int i = int(random() % 9); i > 0; --i)
            out += alphabet.at(qsizetype(random() % alphabet.size()));
        return out;
    };
    const auto keyOrder = [](const QString& a, const QString& b) {
        std::string x, y;
        appendNumericSortKey(x, a);
        appendNumericSortKey(y, b);
        // std::string compares its bytes as unsigned values, so bytes above 127 sort after ASCII.
        // The sign is all that counts, since the size of the result is not specified.
        const int c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    for (int i = 0; i < 50000; ++i) {
        const QString a = text(), b = text();
        ASSERT_EQ(keyOrder(a, b), compareNumericIgnoringCase(a, b)) << a.toStdString() << " / " << b.toStdString();
    }
}

} // namespace
