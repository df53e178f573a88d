/*
 * Writes and reads the keyed archives that hold the program's records, with the helpers that the
 * records use to store and check their fields. Writing encodes the whole object in memory before
 * the file is opened; reading bounds the size, then hands the bytes to the decoder with the
 * caller's class list. The getters of ArchiveFieldReader share one flag, which a value of the
 * wrong kind clears and nothing sets again, so a record can read its fields in any order and test
 * ok() once at the end. The reader keeps a reference to the decoded object, which must outlive it.
 */
#include "model/ArchiveFiles.h"

#include "platform/NativeName.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Far above any settings, theme or hotkey archive; a larger file is not one
// of ours and is not read into memory.
constexpr qint64 kMaxArchiveBytes = 64 * 1024 * 1024;

} // namespace

bool archiveObjectToFile(const platform::ArchiveValue& object, const QString& rootKey, const QString& path)
{
    const QByteArray bytes = platform::encodeKeyedArchive(rootKey, object);
    // An empty result counts as a failed encoding. Leaving here, before the file is opened, keeps
    // the previous file untouched.
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write drops the temporary file, so that a truncated archive cannot take the place of
    // the old one.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<platform::ArchiveValue> unarchiveObjectFromFile(const QString& rootKey, const QString& path,
                                                              const QSet<QString>& allowedClasses)
{
    // Only a regular file (after links): a FIFO under the settings name
    // must not hang the start-up.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxArchiveBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than the limit is asked for: a file that grew after the size check then shows
    // up as too large, instead of being cut at the limit and decoded.
    const QByteArray bytes = file.read(kMaxArchiveBytes + 1);
    if (bytes.isEmpty() || bytes.size() > kMaxArchiveBytes)
        return std::nullopt;
    return platform::decodeKeyedArchive(bytes, rootKey, allowedClasses);
}

using platform::ArchiveValue;

bool ArchiveFieldReader::contains(const QString& key) const
{
    return coder_.has(key) && !coder_.field(key).isNull();
}

std::optional<QString> ArchiveFieldReader::string(const QString& key)
{
    const ArchiveValue value = coder_.field(key);
    if (value.isNull())
        return std::nullopt;
    if (value.kind() != ArchiveValue::Kind::String) {
        ok_ = false;
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QString> ArchiveFieldReader::path(const QString& key)
{
    // Data is taken as native bytes. Everything else goes to string(), which reads null as missing
    // and refuses the other kinds.
    const ArchiveValue value = coder_.field(key);
    if (value.kind() == ArchiveValue::Kind::Data)
        return platform::fromNative(value.toData());
    return string(key);
}

std::optional<ArchiveValue> ArchiveFieldReader::numberField(const QString& key)
{
    const ArchiveValue value = coder_.field(key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isNumber()) {
        ok_ = false;
        return std::nullopt;
    }
    return value;
}

qint64 ArchiveFieldReader::integer(const QString& key)
{
    // Both a missing key and a refused value come back as 0; ok() tells them apart.
    const std::optional<ArchiveValue> value = numberField(key);
    return value ? value->toInt() : 0;
}

bool ArchiveFieldReader::boolean(const QString& key)
{
    const std::optional<ArchiveValue> value = numberField(key);
    return value ? value->toBool() : false;
}

double ArchiveFieldReader::real(const QString& key)
{
    const std::optional<ArchiveValue> value = numberField(key);
    return value ? value->toReal() : 0.0;
}

std::optional<ArchiveValue> ArchiveFieldReader::arrayField(const QString& key)
{
    const ArchiveValue value = coder_.field(key);
    if (value.isNull())
        return std::nullopt;
    if (value.kind() != ArchiveValue::Kind::Array) {
        ok_ = false;
        return std::nullopt;
    }
    return value;
}

std::optional<QStringList> ArchiveFieldReader::stringArray(const QString& key)
{
    const std::optional<ArchiveValue> value = arrayField(key);
    if (!value)
        return std::nullopt;
    QStringList strings;
    strings.reserve(value->items().size());
    for (const ArchiveValue& item : value->items()) {
        // One element of another kind refuses the whole array: "a" followed by the number 5 gives
        // nothing, not a list with just "a". An empty array is fine and gives an empty list.
        if (item.kind() != ArchiveValue::Kind::String) {
            ok_ = false;
            return std::nullopt;
        }
        strings.append(item.toString());
    }
    return strings;
}

std::optional<QList<QByteArray>> ArchiveFieldReader::dataArray(const QString& key)
{
    const std::optional<ArchiveValue> value = arrayField(key);
    if (!value)
        return std::nullopt;
    QList<QByteArray> data;
    data.reserve(value->items().size());
    for (const ArchiveValue& item : value->items()) {
        if (item.kind() != ArchiveValue::Kind::Data) {
            ok_ = false;
            return std::nullopt;
        }
        data.append(item.toData());
    }
    return data;
}

ArchiveValue archivePath(const QString& path)
{
    // ArchiveFieldReader::path undoes this choice by looking at the kind of the stored value, so
    // the two must change together.
    if (platform::hasEscapedBytes(path))
        return ArchiveValue::fromData(platform::toNative(path));
    return ArchiveValue::fromString(path);
}

ArchiveValue archiveStringArray(const QStringList& strings)
{
    ArchiveValue array = ArchiveValue::array();
    for (const QString& string : strings)
        array.append(ArchiveValue::fromString(string));
    return array;
}

ArchiveValue archiveDataArray(const QList<QByteArray>& data)
{
    ArchiveValue array = ArchiveValue::array();
    for (const QByteArray& bytes : data)
        array.append(ArchiveValue::fromData(bytes));
    return array;
}
