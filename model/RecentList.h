#pragma once
// Upkeep of the short history lists (file masks, search folders): at most 10
// strings, oldest first, newest last, no string twice when letter case is
// ignored.
#include <QString>
#include <QStringList>

inline constexpr int recentListLimit = 10;

// Removes the first entry equal to string ignoring case, appends string as
// given, and drops the oldest entry when the list then holds more than the
// limit.
void addToRecentList(QStringList& list, const QString& string);
