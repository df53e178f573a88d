#pragma once
// Kind texts by file name, shared by kindStringOfPath and the item records.
#include <QString>

// The comment of the type that the name alone suggests; "" when the name
// suggests none. Cached under fileNameTypeKey, because one folder can hold
// 100,000 names with a handful of extensions and the type database takes
// microseconds per name.
QString kindTextForFileName(const QString& fileName);
// The comment of a named type ("inode/directory"), cached.
QString kindTextForMimeName(const QString& mimeName);

// What decides the type that the name alone suggests: two names with the
// same key get the same type from the type database. Null for the rare name
// that cannot be keyed; its type must be looked up itself. For the caches of
// everything the type of a name gives (kinds, icons).
QString fileNameTypeKey(const QString& fileName);
