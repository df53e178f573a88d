#pragma once
// Kind texts by file name, shared by kindStringOfPath and the item records.
#include <QString>

// The comment of the type that the name alone suggests; "" when the name
// suggests none. Results that depend on nothing but the last extension are
// cached, because one folder can hold 100,000 names with a handful of
// extensions and the type database takes microseconds per name.
QString kindTextForFileName(const QString& fileName);
// The comment of a named type ("inode/directory"), cached.
QString kindTextForMimeName(const QString& mimeName);
