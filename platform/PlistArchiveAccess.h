#pragma once
// Inside the keyed archive: the storage of ArchiveValue and what the archive
// writer and reader share. Only platform/KeyedArchive*.cpp and
// platform/PlistArchive*.cpp include this.
#include "platform/KeyedArchive.h"

#include <plist/plist.h>

#include <memory>

namespace platform {

struct ArchiveValue::Data {
    Kind kind = Kind::Null;
    bool boolean = false;
    qint64 integer = 0;
    double real = 0.0; // a Real, or a Date's seconds since 2001
    QString string;
    QByteArray bytes;
    QStringList classes;
    QList<ArchiveValue> items;
    QList<Entry> entries; // a Dictionary's entries or an Object's fields
};

// The reader builds collections with many entries in one go; going through
// insert() and set(), which look for an equal key first, would make a hostile
// file with many keys quadratic.
struct ArchiveValueAccess {
    static ArchiveValue make(ArchiveValue::Kind kind, const QStringList& classes = {})
    {
        ArchiveValue value;
        value.d_ = std::make_shared<ArchiveValue::Data>();
        value.d_->kind = kind;
        value.d_->classes = classes;
        return value;
    }
    static ArchiveValue::Data& data(ArchiveValue& value) { return *value.d_; }
};

namespace plist_archive {

struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

inline const char* const kArchiver = "NSKeyedArchiver";
constexpr quint64 kArchiveVersion = 100000;

} // namespace plist_archive
} // namespace platform
