/*
 * Stores a bookmark's title and folder as two archive fields. Reading gathers both into locals and
 * tests the reader once, so a refused record changes neither member.
 */
#include "model/Bookmark.h"

#include "model/ArchiveFiles.h"

using platform::ArchiveValue;

void Bookmark::encodeWithCoder(ArchiveValue& coder) const
{
    coder.set(QStringLiteral("Name"), ArchiveValue::fromString(Name_));
    coder.set(QStringLiteral("Path"), archivePath(Path_));
}

bool Bookmark::initWithCoder(const ArchiveValue& coder)
{
    ArchiveFieldReader in(coder);
    const QString name = in.string(QStringLiteral("Name")).value_or(QString());
    const QString path = in.path(QStringLiteral("Path")).value_or(QString());
    if (!in.ok())
        return false;
    Name_ = name;
    Path_ = path;
    return true;
}
