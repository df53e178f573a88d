/*
 * Writes and reads the five fields of a hotkey under fixed key names, which both methods must
 * spell alike for a saved hotkey to load again.
 */
#include "model/Hotkey.h"

#include "model/ArchiveFiles.h"

using platform::ArchiveValue;

void Hotkey::encodeWithCoder(ArchiveValue& coder) const
{
    coder.set(QStringLiteral("name"), ArchiveValue::fromString(name_));
    coder.set(QStringLiteral("display"), ArchiveValue::fromString(display_));
    coder.set(QStringLiteral("key"), ArchiveValue::fromString(key_));
    coder.set(QStringLiteral("mask"), ArchiveValue::fromInt(mask_));
    coder.set(QStringLiteral("tag"), ArchiveValue::fromInt(tag_));
}

bool Hotkey::initWithCoder(const ArchiveValue& coder)
{
    ArchiveFieldReader in(coder);
    const Hotkey read(in.string(QStringLiteral("name")).value_or(QString()),
                      in.string(QStringLiteral("display")).value_or(QString()),
                      in.string(QStringLiteral("key")).value_or(QString()), in.integer(QStringLiteral("mask")),
                      in.integer(QStringLiteral("tag")));
    // The fields are gathered in a separate record and copied over only after this check, so a
    // refused archive cannot leave a mixture.
    if (!in.ok())
        return false;
    *this = read;
    return true;
}
