#pragma once
// Texts for sizes, ages, durations and counts, and the name and wildcard
// helpers. All functions are reentrant and may run on any thread, except
// sizeOfString (it measures with a font, so the main thread).
#include <QDateTime>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <string>

// "1,023B", "2KB", "1.25GB": powers of 1024, no blank before the unit. The
// whole part is grouped by the current locale; the decimal point is always ".".
QString stringFromFileSize(double size);

// A value rounded to two decimals: locale-grouped whole part, then "." and the
// decimals without trailing zeros when they are not both zero.
QString stringFromDecimal(double value);

// The age of a date: "Now", "5min. ago", "Yesterday", "2025. 03. 01", ...;
// "" for a null date. The second form takes "now" so tests fix the clock.
QString stringFromDateRelative(const QDateTime& date);
QString stringFromDateRelative(const QDateTime& date, const QDateTime& now);

// "1hour 5min", "3min 20sec", "42sec".
QString stringFromDuration(quint64 seconds);

// The integer grouped in the current locale's style ("1,234,567").
QString stringFromInteger(qint64 value);

// The size a single line of text takes in the font; zero for an empty string.
QSizeF sizeOfString(const QString& text, const QFont& font);

// The text with / \ ? % * | " < > each replaced by "_".
QString validFileName(const QString& text);

// YES when the whole string matches the pattern: "?" one byte, "*" any run
// of bytes (also across "/"), other bytes equal after folding a-z to A-Z.
// Runs in time proportional to the product of the lengths at worst.
bool matchWildcard(const char* string, const char* pattern);

// Changes a-z to A-Z in place; other bytes stay.
void uppercaseCString(char* string);

// The order of names everywhere a list is sorted by name: letters compare
// without regard to case (simple case folding), runs of ASCII digits compare
// by numeric value (file2 before file10, file02 equal to file2), everything
// else code unit by code unit. Not localized, so the order is the same for
// every user. Returns -1, 0 or +1.
int compareNumericIgnoringCase(const QString& a, const QString& b);
// The same order as bytes: appends to out a key of the text such that
// comparing two keys byte by byte (memcmp over the shorter, then the shorter
// first) gives what compareNumericIgnoringCase gives for the texts, equal
// keys for texts it calls equal. For sorting many names, where each name's
// digit runs would otherwise be read again at every comparison.
void appendNumericSortKey(std::string& out, const QString& text);
