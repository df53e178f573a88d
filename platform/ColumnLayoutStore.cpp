/*
 * Turns a column layout into lines of text and back, and keeps that text as one data value in a
 * binary property list dictionary. Loading reads the dictionary, picks the value under the
 * autosave name and hands it to decode, which accepts it whole or not at all. Saving reads the
 * file afresh, replaces that one value and writes the whole dictionary back, which is how the
 * other keys survive.
 */
#include "platform/ColumnLayoutStore.h"

#include "platform/PlistBinaryCheck.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <memory>
#include <plist/plist.h>

namespace platform {

namespace {

struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// The user-defaults dictionary of the file; a new empty one when the file is
// missing, damaged or holds anything but a dictionary.
PlistPtr readDictionary(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (isSafeBinaryPlist(bytes)) {
            plist_t root = nullptr;
            plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
            // Owned before its type is looked at, so a root that is not a dictionary is still
            // freed on the way out.
            PlistPtr owned(root);
            if (root && plist_get_node_type(root) == PLIST_DICT)
                return owned;
        }
    }
    return PlistPtr(plist_new_dict());
}

} // namespace

ColumnLayoutStore::ColumnLayoutStore(const QString& filePath, const QString& autosaveName,
                                     const QStringList& identifiers)
    : filePath_(filePath)
    , autosaveName_(autosaveName)
    , identifiers_(identifiers)
{
}

// Columns "name" at 200 and "size" at 80 become "name 200\nsize 80\n".
QByteArray ColumnLayoutStore::encode(const ColumnLayout& layout) const
{
    QByteArray data;
    for (const ColumnLayout::Column& column : layout.columns) {
        data += column.identifier.toUtf8();
        data += ' ';
        data += QByteArray::number(column.width);
        data += '\n';
    }
    return data;
}

std::optional<ColumnLayout> ColumnLayoutStore::decode(const QByteArray& data) const
{
    ColumnLayout layout;
    QSet<QString> seen;
    for (const QByteArray& line : data.split('\n')) {
        // The newline after the last column leaves an empty last piece in the split.
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 2)
            return std::nullopt;
        const QString identifier = QString::fromUtf8(fields[0]);
        bool ok = false;
        const int width = fields[1].toInt(&ok);
        if (!ok || width < kMinWidth || width > kMaxWidth || !identifiers_.contains(identifier)
            || seen.contains(identifier))
            return std::nullopt;
        seen.insert(identifier);
        layout.columns.append({identifier, width});
    }
    // Each accepted line named a known identifier not seen before, so a smaller count means one is
    // missing: two good lines for three identifiers are refused.
    if (layout.columns.size() != identifiers_.size())
        return std::nullopt;
    return layout;
}

std::optional<ColumnLayout> ColumnLayoutStore::load() const
{
    const PlistPtr root = readDictionary(filePath_);
    // Borrowed from root, so it must not be freed and is valid only while root lives.
    plist_t value = plist_dict_get_item(root.get(), autosaveName_.toUtf8().constData());
    if (!value || plist_get_node_type(value) != PLIST_DATA)
        return std::nullopt;
    char* bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(value, &bytes, &length);
    const QByteArray data(bytes, qsizetype(length));
    free(bytes);
    return decode(data);
}

bool ColumnLayoutStore::save(const ColumnLayout& layout) const
{
    const PlistPtr root = readDictionary(filePath_);
    const QByteArray data = encode(layout);
    // The dictionary takes over the new node and frees the value it replaces.
    plist_dict_set_item(root.get(), autosaveName_.toUtf8().constData(),
                        plist_new_data(data.constData(), uint64_t(data.size())));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes)
        return false;
    const QByteArray encoded(bytes, qsizetype(length));
    plist_to_bin_free(bytes);

    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write drops the temporary file; the old file stays in place until commit renames the
    // new one over it.
    if (file.write(encoded) != encoded.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace platform
