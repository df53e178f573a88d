#include "platform/LocaleDates.h"

#include <QLocale>

#include <memory>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace platform {

QString mediumDateTimeText(qint64 unixSeconds)
{
    // Qt's names ("de_DE", "C") are names ICU knows; "C" is ICU's root.
    const icu::Locale locale(QLocale().name().toLatin1().constData());
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kMedium, locale));
    if (!format)
        return QString();
    icu::UnicodeString text;
    format->format(UDate(double(unixSeconds) * 1000.0), text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace platform
