// The key name table and the two look-ups over it.
#include "model/KeyNames.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(KeyNameTable, HoldsEveryCharacterOnceAndEveryLetterTwice)
{
    ASSERT_EQ(keyNameTable.size(), 117u);
    QSet<char16_t> characters;
    for (const KeyNameEntry& entry : keyNameTable)
        characters.insert(entry.character);
    // The set drops duplicates, so 117 distinct characters in 117 rows mean that a look-up by
    // character has at most one answer.
    EXPECT_EQ(characters.size(), 117);

    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        SCOPED_TRACE(letter);
        std::vector<size_t> rows;
        for (size_t i = 0; i < keyNameTable.size(); ++i)
            if (keyNameTable[i].displayName() == QString(QChar(letter)))
                rows.push_back(i);
        // Must stop here on failure, since both rows are indexed next. The lower-case row comes
        // first: for Q, row 29 holds 'q' and row 83 holds 'Q'.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(keyNameTable[rows[0]].character, char16_t(letter + ('a' - 'A')));
        EXPECT_EQ(keyNameTable[rows[1]].character, char16_t(letter));
        EXPECT_EQ(keyNameTable[rows[0]].keyCode, keyNameTable[rows[1]].keyCode);
    }

    // The shifted rows carry the key codes of the unshifted ones.
    const struct {
        // Each block pairs count rows from shifted with as many from plain. The first pairs rows
        // 69 to 81 with 13 to 25, so "+" in row 81 shares code 24 with "=" in row 25. BackTab in
        // row 82 lies between two blocks and is checked elsewhere.
        size_t shifted, plain, count;
    } blocks[] = {{69, 13, 13}, {83, 29, 13}, {96, 42, 11}, {107, 54, 10}};
    for (const auto& block : blocks)
        for (size_t i = 0; i < block.count; ++i)
            EXPECT_EQ(keyNameTable[block.shifted + i].keyCode, keyNameTable[block.plain + i].keyCode)
                << "row " << block.shifted + i;
}

TEST(KeyNameTable, SpotRows)
{
    // Pins row positions as well as contents, so inserting a row in the middle of the table fails
    // here.
    const struct {
        size_t row;
        const char* name;
        char16_t character;
        quint8 keyCode;
    } rows[] = {
        {0, "Escape", 27, 53},       {1, "F1", 0xF704, 122},    {12, "F12", 0xF70F, 111},
        {13, "`", u'`', 50},         {25, "=", u'=', 24},       {26, "Backspace", 8, 117},
        {27, "Delete", 127, 51},     {28, "Tab", 9, 48},        {29, "Q", u'q', 12},
        {41, "\\", u'\\', 42},       {42, "A", u'a', 0},        {52, "'", u'\'', 39},
        {53, "Enter", 13, 36},       {63, "/", u'/', 44},       {64, "Space", 32, 49},
        {65, "Up", 0xF700, 126},     {68, "Right", 0xF703, 124}, {69, "~", u'~', 50},
        {81, "+", u'+', 24},         {82, "BackTab", 25, 48},   {83, "Q", u'Q', 12},
        {95, "|", u'|', 42},         {106, "\"", u'"', 39},     {116, "?", u'?', 44},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        // name is a C string; EXPECT_EQ would compare the pointers instead of the text.
        EXPECT_STREQ(keyNameTable[row.row].name, row.name);
        EXPECT_EQ(keyNameTable[row.row].character, row.character);
        EXPECT_EQ(keyNameTable[row.row].keyCode, row.keyCode);
    }
}

TEST(KeyNameLookup, CharacterFromStringAndEntryByCharacter)
{
    // Two characters are packed into 16 bits, the second in the high byte: "ab" gives 98 * 256 +
    // 97 = 25185. With 0xF704 and "x" only 0x04 of the first is left, giving 0x7804.
    const struct {
        QString key;
        quint16 character;
        int row; // -1: no row
    } rows[] = {
        {"a", 97, 42},
        {"ab", quint16((98 << 8) + 97), -1},
        {"", 0, -1},
        {QString(QChar(0xF704)), 63236, 1},
        {"q", 113, 29},
        {"Q", 81, 83},
        // Only the low 8 bits of the first character stay under the second.
        {QString(QChar(0xF704)) + "x", quint16(('x' << 8) | 0x04), -1},
        {"\t", 9, 28},
        {QString(QChar(0x19)), 25, 82},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key.toStdString());
        EXPECT_EQ(keyCharacterFromString(row.key), row.character);
        // Looks up the expected number and not the computed one, so a packing error does not show
        // up as a second failure.
        const KeyNameEntry* entry = findKeyEntryByCharacter(row.character);
        if (row.row < 0) {
            EXPECT_EQ(entry, nullptr);
        } else {
            // Compares addresses: the look-up must return a pointer into the table itself, not to
            // a copy.
            EXPECT_EQ(entry, &keyNameTable[row.row]);
        }
    }
}
