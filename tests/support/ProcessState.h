#pragma once
// What the kernel says about a process of a test's own: its state letter.
#include <QFile>
#include <QString>

// The state letter of /proc/<pid>/stat: R, S, T (stopped), Z, ...; '?' when
// the process is gone.
inline char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text.at(close + 2) : '?';
}
