#include "util/TextHelpers.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Fernhollow", text);
}

constexpr double kKB = 1024.0;
constexpr double kMB = kKB * 1024.0;
constexpr double kGB = kMB * 1024.0;
constexpr double kTB = kGB * 1024.0;

inline char16_t foldCase(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar::toCaseFolded(c);
}

inline bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

inline unsigned char upperAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

} // namespace

QString stringFromInteger(qint64 value)
{
    return QLocale().toString(value);
}

QString stringFromDecimal(double value)
{
    // "%.2f" in the C locale: the C library's own printf follows the user's
    // LC_NUMERIC once Qt has started, and "1,25" would not split at the dot.
    QByteArray text = QByteArray::number(value, 'f', 2);
    const bool negative = text.startsWith('-');
    if (negative)
        text.remove(0, 1);
    const qsizetype dot = text.indexOf('.');
    const QByteArray whole = dot < 0 ? text : text.left(dot);
    QByteArray decimals = dot < 0 ? QByteArray() : text.mid(dot + 1);
    while (decimals.endsWith('0'))
        decimals.chop(1);
    QString result = QLocale().toString(whole.toULongLong());
    if (negative && (whole.toULongLong() != 0 || !decimals.isEmpty()))
        result.prepend(QLatin1Char('-'));
    if (!decimals.isEmpty())
        result += QLatin1Char('.') + QString::fromLatin1(decimals);
    return result;
}

QString stringFromFileSize(double size)
{
    if (size >= kTB)
        return tr("%1TB").arg(stringFromDecimal(size / kTB));
    if (size >= kGB)
        return tr("%1GB").arg(stringFromDecimal(size / kGB));
    if (size >= kMB)
        return tr("%1MB").arg(stringFromInteger(qint64(std::round(size / kMB))));
    if (size >= kKB)
        return tr("%1KB").arg(stringFromInteger(qint64(std::round(size / kKB))));
    return tr("%1B").arg(stringFromInteger(qint64(std::round(size))));
}

QString stringFromDateRelative(const QDateTime& date)
{
    return stringFromDateRelative(date, QDateTime::currentDateTime());
}

QString stringFromDateRelative(const QDateTime& date, const QDateTime& now)
{
    if (!date.isValid())
        return QString();
    const qint64 seconds = date.secsTo(now);
    if (seconds < 180)
        return tr("Now");
    if (seconds < 3600)
        return tr("%1min. ago").arg(seconds / 60);
    if (seconds < 7200)
        return tr("1hour ago");
    if (seconds < 43200)
        return tr("%1hours ago").arg(seconds / 3600);
    const QDateTime local = date.toLocalTime();
    const QString dateText = QLocale().toString(local, QStringLiteral("yyyy. MM. dd"));
    if (seconds < 604800) {
        const int n = now.toLocalTime().date().day();
        const int m = local.date().day();
        if (n == m)
            return tr("Today");
        if (n - m == 1)
            return tr("Yesterday");
        if (n <= m)
            return dateText;
        return tr("%1days ago").arg(n - m);
    }
    return dateText;
}

QString stringFromDuration(quint64 seconds)
{
    if (seconds >= 3600)
        return tr("%1hour %2min").arg(seconds / 3600).arg((seconds % 3600) / 60);
    if (seconds >= 60)
        return tr("%1min %2sec").arg(seconds / 60).arg(seconds % 60);
    return tr("%1sec").arg(seconds);
}

QSizeF sizeOfString(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF metrics(font);
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

QString validFileName(const QString& text)
{
    static const QString forbidden = QStringLiteral("/\\?%*|\"<>");
    QString result = text;
    for (QChar& c : result) {
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    }
    return result;
}

bool matchWildcard(const char* string, const char* pattern)
{
    if (!string || !pattern)
        return false;
    // Iterative matching with the last "*" as the only backtracking point:
    // a later "*" can absorb whatever an earlier one would, so retrying only
    // the last one finds every match the recursive definition finds, without
    // its exponential cost on masks such as "*a*a*a*a*b".
    const auto* s = reinterpret_cast<const unsigned char*>(string);
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    const unsigned char* starPattern = nullptr;
    const unsigned char* starString = nullptr;
    while (*s) {
        if (*p == '*') {
            starPattern = ++p;
            starString = s;
        } else if (*p && (*p == '?' || upperAscii(*p) == upperAscii(*s))) {
            ++p;
            ++s;
        } else if (starPattern) {
            p = starPattern;
            s = ++starString;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return *p == 0;
}

void uppercaseCString(char* string)
{
    if (!string)
        return;
    for (char* c = string; *c; ++c)
        *c = char(upperAscii(static_cast<unsigned char>(*c)));
}

void appendNumericSortKey(std::string& out, const QString& text)
{
    // Each code unit as two bytes, high first, folded; a digit run as the
    // unit '0' (no folded letter is a digit, so it orders against letters as
    // any digit does), then the count of its significant digits as two bytes
    // and those digits, so runs compare by length first and then digit by
    // digit, and leading zeros drop out. A run of one digit takes the most
    // room: five bytes for one unit.
    const char16_t* x = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    const size_t start = out.size();
    out.resize(start + size_t(n) * 5);
    char* to = out.data() + start;
    const auto unit = [&to](char16_t c) {
        *to++ = char(c >> 8);
        *to++ = char(c & 0xFF);
    };
    for (qsizetype i = 0; i < n;) {
        if (!isAsciiDigit(x[i])) {
            unit(foldCase(x[i]));
            ++i;
            continue;
        }
        while (i < n && x[i] == u'0')
            ++i;
        qsizetype end = i;
        while (end < n && isAsciiDigit(x[end]))
            ++end;
        unit(u'0');
        unit(char16_t(end - i)); // a name holds far fewer than 65536 digits
        for (; i < end; ++i)
            *to++ = char(x[i]);
    }
    out.resize(size_t(to - out.data()));
}

int compareNumericIgnoringCase(const QString& a, const QString& b)
{
    const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype xn = a.size();
    const qsizetype yn = b.size();
    // Shared texts (a kind from the cache, say) are equal without a look.
    if (x == y && xn == yn)
        return 0;
    qsizetype i = 0, j = 0;
    while (i < xn && j < yn) {
        if (isAsciiDigit(x[i]) && isAsciiDigit(y[j])) {
            // Compare the runs by value: skip leading zeros, then the longer
            // run of significant digits is the larger number, then digit by digit.
            while (i < xn && x[i] == u'0')
                ++i;
            while (j < yn && y[j] == u'0')
                ++j;
            qsizetype xe = i, ye = j;
            while (xe < xn && isAsciiDigit(x[xe]))
                ++xe;
            while (ye < yn && isAsciiDigit(y[ye]))
                ++ye;
            if (xe - i != ye - j)
                return xe - i < ye - j ? -1 : 1;
            for (; i < xe; ++i, ++j) {
                if (x[i] != y[j])
                    return x[i] < y[j] ? -1 : 1;
            }
            i = xe;
            j = ye;
            continue;
        }
        const char16_t cx = foldCase(x[i]);
        const char16_t cy = foldCase(y[j]);
        if (cx != cy)
            return cx < cy ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < xn)
        return 1;
    if (j < yn)
        return -1;
    return 0;
}
