/*
 * Judges the text of an integer field at each edit, answering Acceptable or Invalid but never
 * Intermediate, and beeps on refusal.
 */
#include "util/OnlyIntegerValueFormatter.h"

#include <QApplication>

namespace {

// Shared by all validators; while empty, validate uses the system beep.
std::function<void()> g_beep;

} // namespace

OnlyIntegerValueFormatter::OnlyIntegerValueFormatter(QObject* parent)
    : QValidator(parent)
{
}

bool OnlyIntegerValueFormatter::isPartialStringValid(const QString& text)
{
    if (text.isEmpty())
        return true;
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    const qsizetype digitsStart = i;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
        ++i;
    // At least one digit must follow the sign: " -12" passes, "-" alone and "12a" do not. No range
    // is checked.
    return i > digitsStart && i == text.size();
}

QValidator::State OnlyIntegerValueFormatter::validate(QString& input, int&) const
{
    if (isPartialStringValid(input))
        return Acceptable;
    if (g_beep)
        g_beep();
    else
        QApplication::beep();
    return Invalid;
}

void OnlyIntegerValueFormatter::setBeepForTesting(std::function<void()> beep)
{
    g_beep = std::move(beep);
}
