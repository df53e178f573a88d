#include "model/RecentList.h"

void addToRecentList(QStringList& list, const QString& string)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).compare(string, Qt::CaseInsensitive) == 0) {
            list.removeAt(i);
            break;
        }
    }
    list.append(string);
    // Only the one entry just added can push the list over its limit, but a
    // list read from an old archive may already be longer: trim it whole.
    while (list.size() > recentListLimit)
        list.removeFirst();
}
