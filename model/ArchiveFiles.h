#pragma once
// One object stored in a file as a keyed archive under a root key, written
// atomically and read back with a decoder restricted to the classes that
// the caller names for the file's format.
#include "platform/KeyedArchive.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Encodes the object under rootKey and replaces the file at path atomically
// (a temporary file in the same folder, then a rename). A failed write leaves
// the previous file in place and returns false.
bool archiveObjectToFile(const platform::ArchiveValue& object, const QString& rootKey, const QString& path);

// The object under rootKey, or nothing when the file is missing, unreadable,
// not a regular file, damaged, lacks the root key or holds a class outside
// allowedClasses.
std::optional<platform::ArchiveValue> unarchiveObjectFromFile(const QString& rootKey, const QString& path,
                                                              const QSet<QString>& allowedClasses);

// Reads the fields of an archived record with the type checks that refuse
// it: a key that holds the wrong type (a string where a number belongs, an
// array element of another class) clears ok(), and the caller then refuses
// the whole record. A missing key (or a stored null) is not an error: it
// reads as "", 0, NO or nothing.
class ArchiveFieldReader {
public:
    explicit ArchiveFieldReader(const platform::ArchiveValue& coder) : coder_(coder) {}

    bool ok() const { return ok_; }
    // The key is there with a value (a stored null counts as missing).
    bool contains(const QString& key) const;

    std::optional<QString> string(const QString& key);
    // A path written by archivePath: a string, or the native bytes as data.
    std::optional<QString> path(const QString& key);
    qint64 integer(const QString& key);
    bool boolean(const QString& key);
    double real(const QString& key);
    std::optional<QStringList> stringArray(const QString& key);
    std::optional<QList<QByteArray>> dataArray(const QString& key);

    // An array whose every element is an object of className, decoded by the
    // record's own initWithCoder.
    template <class Record>
    std::optional<QList<Record>> objectArray(const QString& key, const QString& className);

private:
    std::optional<platform::ArchiveValue> arrayField(const QString& key);
    // The number stored under key; nothing (and ok() cleared when the key
    // holds something else) otherwise.
    std::optional<platform::ArchiveValue> numberField(const QString& key);

    const platform::ArchiveValue& coder_;
    bool ok_ = true;
};

// A path as the records store it: a string, unless its bytes are not UTF-8
// (a string cannot hold them), then those bytes as data.
platform::ArchiveValue archivePath(const QString& path);

// Arrays as the records write them ("NSMutableArray").
platform::ArchiveValue archiveStringArray(const QStringList& strings);
platform::ArchiveValue archiveDataArray(const QList<QByteArray>& data);

// An array whose every element is an object of className, each decoded by
// the record's own initWithCoder; nothing when anything is refused.
template <class Record>
std::optional<QList<Record>> decodeRecordArray(const platform::ArchiveValue& array, const QString& className)
{
    if (array.kind() != platform::ArchiveValue::Kind::Array)
        return std::nullopt;
    QList<Record> records;
    records.reserve(array.items().size());
    for (const platform::ArchiveValue& item : array.items()) {
        Record record;
        if (item.kind() != platform::ArchiveValue::Kind::Object || item.className() != className
            || !record.initWithCoder(item))
            return std::nullopt;
        records.append(record);
    }
    return records;
}

template <class Record>
std::optional<QList<Record>> ArchiveFieldReader::objectArray(const QString& key, const QString& className)
{
    const std::optional<platform::ArchiveValue> value = arrayField(key);
    if (!value)
        return std::nullopt;
    std::optional<QList<Record>> records = decodeRecordArray<Record>(*value, className);
    if (!records)
        ok_ = false;
    return records;
}
