/*
 * Turns a mask text and a size limit into the values a search works with; neither function keeps
 * state.
 */
#include "dialogs/SearchCriteria.h"

std::optional<QStringList> masksFromText(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QStringList masks = text.split(QLatin1Char(';'));
    for (const QString& mask : masks)
        if (mask == QLatin1String("*") || mask == QLatin1String("*.*"))
            return std::nullopt;
    return masks;
}

quint64 sizeLimitInBytes(quint64 limit, int unit)
{
    // A shift would clear low bits of the marker and make it look like a real limit.
    if (limit == kNoSizeLimit)
        return limit;
    switch (unit) {
    case 1:
        return limit << 10;
    case 2:
        return limit << 20;
    case 3:
        return limit << 30;
    default:
        return limit;
    }
}
