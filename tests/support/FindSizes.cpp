/*
 * Runs find(1) on a folder and adds up the sizes it prints, one per line.
 */
#include "FindSizes.h"

#include <QProcess>

quint64 sizeByFind(const QString& folder)
{
    QProcess find;
    // find itself turns the backslash and n into a line break; no shell is involved.
    find.start(QStringLiteral("find"), {folder, QStringLiteral("-xdev"), QStringLiteral("-mindepth"), QStringLiteral("1"),
                                        QStringLiteral("!"), QStringLiteral("-type"), QStringLiteral("d"),
                                        QStringLiteral("-printf"), QStringLiteral("%s\\n")});
    find.waitForFinished(60000);
    quint64 sum = 0;
    for (const QByteArray& line : find.readAllStandardOutput().split('\n'))
        sum += line.toULongLong();
    return sum;
}
