// Type-ahead: which characters extend the typed text, the Hangul key table,
// and which row each search lands on.
#include "panes/HangulJamo.h"
#include "panes/TypeAhead.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Rows as a folder's listing has them: ".." first, then the names given.
typeahead::Rows rowsOf(const QStringList& fileNames)
{
    typeahead::Rows rows;
    rows.push_back(std::make_shared<FileData>(QStringLiteral("/f"), QStringLiteral(".."), QString(), 0, QDateTime(), 0,
                                              FileDataTypeUpDirectory, QImage(), FileData::AddedDate{}));
    for (const QString& fileName : fileNames) {
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QString name = dot > 0 ? fileName.left(dot) : fileName;
        const QString ext = dot > 0 ? fileName.mid(dot + 1) : QString();
        rows.push_back(std::make_shared<FileData>(QStringLiteral("/f"), name, ext, 1, QDateTime(), 0, FileDataTypeFile,
                                                  QImage(), FileData::AddedDate{}));
    }
    return rows;
}

} // namespace

TEST(TypeAhead, OnlyLettersMarksAndNumbersExtendTheTypedText)
{
    const struct {
        QString text;
        bool typed;
    } cases[] = {
        {QStringLiteral("a"), true},
        {QStringLiteral("Z9"), true},
        {QString::fromUtf8("é"), true},
        {QString::fromUtf8("e\u0301"), true}, // a letter and its combining accent
        {QString::fromUtf8("가"), true},
        {QString::fromUtf8("\u0663"), true},  // Arabic-Indic three
        {QString::fromUtf8("😀"), false},
        {QString(), false},
        {QStringLiteral(" "), false},
        {QStringLiteral("."), false},
        {QStringLiteral("_"), false},
        {QStringLiteral("\r"), false},
        {QStringLiteral("\t"), false},
        {QString(QChar(0xF701)), false}, // the Down arrow's key character
        {QStringLiteral("a-"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(typeahead::isTypeAheadText(c.text), c.typed);
    }
}

TEST(TypeAhead, HangulJamoReadAsTheLatinLettersOfTheirKeys)
{
    // The 14 single consonants, the 5 double ones, the 14 vowels.
    const char16_t jamo[] = {0x3131, 0x3134, 0x3137, 0x3139, 0x3141, 0x3142, 0x3145, 0x3147, 0x3148, 0x314A, 0x314B,
                             0x314C, 0x314D, 0x314E, 0x3132, 0x3138, 0x3143, 0x3146, 0x3149, 0x314F, 0x3151, 0x3153,
                             0x3155, 0x3157, 0x315B, 0x315C, 0x3160, 0x3161, 0x3163, 0x3150, 0x3152, 0x3154, 0x3156};
    QString typed;
    for (const char16_t c : jamo)
        typed.append(QChar(c));
    EXPECT_EQ(latinKeyForHangulJamo(typed), QStringLiteral("rsefaqtdwczxvgREQTWkijuhynbmloOpP"));

    // A composed syllable, a jamo outside the keys (U+3133) and Latin text
    // pass unchanged; a jamo amid them is still read.
    EXPECT_EQ(latinKeyForHangulJamo(QString::fromUtf8("가\u3133x\u3131")), QString::fromUtf8("가\u3133xr"));
    EXPECT_TRUE(typeahead::isTypeAheadText(latinKeyForHangulJamo(QString(QChar(0x3131)))));
}

TEST(TypeAhead, TheFirstSearchTakesTheFirstMatchOfTheWholeList)
{
    const typeahead::Rows rows = rowsOf({QStringLiteral("alpha.txt"), QStringLiteral("Report.doc"),
                                         QStringLiteral("prepare.sh"), QStringLiteral("more.RE")});
    EXPECT_EQ(typeahead::firstMatchingRow(rows, QStringLiteral("re")), 2);  // "Report", ignoring case
    EXPECT_EQ(typeahead::firstMatchingRow(rows, QStringLiteral("T.D")), 2); // across the extension's dot
    EXPECT_EQ(typeahead::firstMatchingRow(rows, QStringLiteral(".re")), 4);
    EXPECT_EQ(typeahead::firstMatchingRow(rows, QStringLiteral("zzz")), -1);
    // The ".." row has an empty file name and never matches.
    EXPECT_EQ(typeahead::firstMatchingRow(rows, QStringLiteral("..")), -1);
    EXPECT_EQ(typeahead::firstMatchingRow(rows, QString()), -1);
}

TEST(TypeAhead, NextSearchesWrapAndSkipTheCursorRow)
{
    // Rows: 0 "..", 1 a1, 2 b, 3 a2, 4 c, 5 a3.
    const typeahead::Rows rows = rowsOf({QStringLiteral("a1"), QStringLiteral("b"), QStringLiteral("a2"),
                                         QStringLiteral("c"), QStringLiteral("a3")});
    const QString a = QStringLiteral("a");
    const struct {
        qint64 cursor;
        bool backward;
        QString typed;
        qint64 expected;
    } cases[] = {
        {1, false, a, 3},
        {3, false, a, 5},
        {5, false, a, 1},  // wraps to the top
        {3, true, a, 1},
        {1, true, a, 5},   // wraps to the bottom
        {2, false, a, 3},
        {-1, false, a, 1}, // no cursor: from the first row
        {-1, true, a, 5},  // no cursor: from the last row
        {2, false, QStringLiteral("b"), -1}, // only the cursor row matches
        {2, true, QStringLiteral("b"), -1},
        {-1, false, QStringLiteral("b"), 2},
        {0, true, QStringLiteral("zz"), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("cursor %1 %2 \"%3\"")
                         .arg(c.cursor)
                         .arg(c.backward ? QStringLiteral("backward") : QStringLiteral("forward"), c.typed)
                         .toStdString());
        EXPECT_EQ(typeahead::nextMatchingRow(rows, c.cursor, c.typed, c.backward), c.expected);
    }
    EXPECT_EQ(typeahead::nextMatchingRow({}, -1, a, false), -1);
}
