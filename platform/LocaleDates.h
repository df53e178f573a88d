#pragma once
// Dates in the user's locale in the styles Qt 6.4 does not offer: ICU's
// medium date and medium time ("Mar 1, 2025, 10:00:00 AM", "01.03.2025,
// 10:00:00"). The locale is the program's (QLocale()), the time zone the
// system's.
#include <QString>
#include <QtGlobal>

namespace platform {

// The moment, given as seconds since the Unix epoch, as medium date and
// medium time; "" when ICU has no formatter for the locale.
QString mediumDateTimeText(qint64 unixSeconds);

} // namespace platform
