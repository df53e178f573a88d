/*
 * Writes an ArchiveValue tree as a keyed archive in binary property list form. The Encoder
 * flattens the tree into the $objects list: encode() gives a value its index there and recurses
 * into what the value holds, so that references become UIDs. Lookup tables by identity, by scalar
 * content and by class chain let repeated values point to one entry. encodeKeyedArchive must
 * encode the root before it calls takeObjects(), which moves the finished list into the archive
 * tree and leaves the encoder empty.
 */
#include "platform/KeyedArchive.h"

#include "platform/PlistArchiveAccess.h"

#include <QHash>

#include <vector>

namespace platform {
namespace {

using namespace plist_archive;

// Field keys that begin with "$" would read as the archive's own keys; the
// archiver marks them with a second "$".
QByteArray escapedKey(const QString& key)
{
    // A field "$class" becomes "$$class" and cannot collide with the "$class" entry that
    // finishRecord() sets. The reader removes the extra "$" again.
    return (key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key).toUtf8();
}

class Encoder {
public:
    // Index 0 is filled before anything else, so that UID 0 can stand for a null value.
    Encoder() { objects_.push_back(plist_new_string("$null")); }
    ~Encoder()
    {
        for (plist_t node : objects_)
            plist_free(node);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // The UID of the value in $objects, adding it (and what it holds) once.
    quint64 encode(const ArchiveValue& value)
    {
        using Kind = ArchiveValue::Kind;
        if (value.isNull())
            return 0;
        // Identity finds a shared value again without descending into it. Equal but separate
        // records get entries of their own, while equal scalars still meet in scalar().
        const auto known = byIdentity_.constFind(value.identity());
        if (known != byIdentity_.constEnd())
            return *known;
        quint64 uid = 0;
        switch (value.kind()) {
        case Kind::Null: return 0;
        case Kind::Bool:
        case Kind::Integer:
        case Kind::Real:
        // Strings are written bare, whatever classes the value carries, and so is data below.
        // Equal strings are merged by content, data by identity alone.
        case Kind::String: uid = scalar(value); break;
        case Kind::Data: uid = add(plist_new_data(value.toData().constData(), quint64(value.toData().size()))); break;
        case Kind::Date: {
            uid = reserve();
            plist_t node = plist_new_dict();
            plist_dict_set_item(node, "NS.time", plist_new_real(value.toDate()));
            finishRecord(uid, node, value.classes());
            break;
        }
        case Kind::Array: {
            // With an array of "a" and "a" as the root, the array takes UID 1, the first "a" is
            // stored as 2, the second finds 2 again and the class record becomes 3. NS.objects
            // then lists 2, 2.
            uid = reserve();
            plist_t list = plist_new_array();
            for (const ArchiveValue& item : value.items())
                plist_array_append_item(list, plist_new_uid(encode(item)));
            plist_t node = plist_new_dict();
            plist_dict_set_item(node, "NS.objects", list);
            finishRecord(uid, node, value.classes());
            break;
        }
        case Kind::Dictionary: {
            uid = reserve();
            plist_t keys = plist_new_array();
            plist_t values = plist_new_array();
            for (const ArchiveValue::Entry& entry : value.entries()) {
                // Keys and values take turns, so the root {a: 1, b: 1} stores "a" at 2, the number
                // at 3 and "b" at 4. That gives the keys 2, 4 and the values 3, 3.
                plist_array_append_item(keys, plist_new_uid(encode(ArchiveValue::fromString(entry.first))));
                plist_array_append_item(values, plist_new_uid(encode(entry.second)));
            }
            plist_t node = plist_new_dict();
            plist_dict_set_item(node, "NS.keys", keys);
            plist_dict_set_item(node, "NS.objects", values);
            finishRecord(uid, node, value.classes());
            break;
        }
        case Kind::Object: {
            uid = reserve();
            plist_t node = plist_new_dict();
            for (const ArchiveValue::Entry& entry : value.fields())
                plist_dict_set_item(node, escapedKey(entry.first).constData(), fieldNode(entry.second));
            finishRecord(uid, node, value.classes());
            break;
        }
        }
        byIdentity_.insert(value.identity(), uid);
        seen_.push_back(value);
        return uid;
    }

    // Hands over $objects; the encoder keeps nothing.
    plist_t takeObjects()
    {
        plist_t list = plist_new_array();
        for (plist_t node : objects_)
            plist_array_append_item(list, node);
        // The list owns the nodes now; clearing keeps the destructor from freeing them a second
        // time.
        objects_.clear();
        return list;
    }

private:
    quint64 add(plist_t node)
    {
        objects_.push_back(node);
        return objects_.size() - 1;
    }

    // A record takes its UID before what it holds, as the platform's archiver does.
    quint64 reserve() { return add(nullptr); }

    // Adding the class record can make objects_ reallocate, so the reserved slot is reached by its
    // index, and after that call.
    void finishRecord(quint64 uid, plist_t node, const QStringList& classes)
    {
        plist_dict_set_item(node, "$class", plist_new_uid(classRecord(classes)));
        objects_[uid] = node;
    }

    // A record's own numbers and booleans are stored in place; everything
    // else by reference, and a missing object as UID 0.
    plist_t fieldNode(const ArchiveValue& value)
    {
        switch (value.kind()) {
        case ArchiveValue::Kind::Bool: return plist_new_bool(value.toBool());
        case ArchiveValue::Kind::Integer: return plist_new_uint(quint64(value.toInt()));
        case ArchiveValue::Kind::Real: return plist_new_real(value.toReal());
        default: return plist_new_uid(encode(value));
        }
    }

    // Equal strings and numbers are stored once.
    quint64 scalar(const ArchiveValue& value)
    {
        // The first letter keeps the kinds apart: true is "b1", the integer 1 is "i1" and the
        // string "1" is "s1", which makes three entries.
        QString key;
        plist_t node = nullptr;
        switch (value.kind()) {
        case ArchiveValue::Kind::Bool:
            key = value.toBool() ? QStringLiteral("b1") : QStringLiteral("b0");
            break;
        case ArchiveValue::Kind::Integer: key = QLatin1Char('i') + QString::number(value.toInt()); break;
        case ArchiveValue::Kind::Real: {
            // Keyed by its bytes rather than by printed digits, so no precision is lost, and 0.0
            // and -0.0, which compare equal, stay two entries.
            const double r = value.toReal();
            key = QLatin1Char('r') + QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(&r), sizeof r).toHex());
            break;
        }
        default: key = QLatin1Char('s') + value.toString(); break;
        }
        const auto known = scalars_.constFind(key);
        if (known != scalars_.constEnd())
            return *known;
        switch (value.kind()) {
        case ArchiveValue::Kind::Bool: node = plist_new_bool(value.toBool()); break;
        case ArchiveValue::Kind::Integer: node = plist_new_uint(quint64(value.toInt())); break;
        case ArchiveValue::Kind::Real: node = plist_new_real(value.toReal()); break;
        default: node = plist_new_string(value.toString().toUtf8().constData()); break;
        }
        const quint64 uid = add(node);
        scalars_.insert(key, uid);
        return uid;
    }

    // One class record per distinct chain.
    quint64 classRecord(const QStringList& chain)
    {
        // The line break keeps the borders between names: the chain A, BC gives another key than
        // AB, C.
        const QString key = chain.join(QLatin1Char('\n'));
        const auto known = classes_.constFind(key);
        if (known != classes_.constEnd())
            return *known;
        plist_t names = plist_new_array();
        for (const QString& name : chain)
            plist_array_append_item(names, plist_new_string(name.toUtf8().constData()));
        plist_t node = plist_new_dict();
        plist_dict_set_item(node, "$classes", names);
        // The reader accepts a class record only if this name equals the first entry of
        // "$classes", so both are taken from chain.
        plist_dict_set_item(node, "$classname", plist_new_string(chain.value(0).toUtf8().constData()));
        const quint64 uid = add(node);
        classes_.insert(key, uid);
        return uid;
    }

    // Owned here until takeObjects(). A slot is null between reserve() and finishRecord(), while
    // the contents of its record are being encoded.
    std::vector<plist_t> objects_;
    // Identities stay unique only while their values live: the encoder keeps
    // each value it has seen, temporaries (dictionary keys) included.
    QHash<const void*, quint64> byIdentity_;
    std::vector<ArchiveValue> seen_;
    QHash<QString, quint64> scalars_;
    QHash<QString, quint64> classes_;
};

} // namespace

QByteArray encodeKeyedArchive(const QString& rootKey, const ArchiveValue& root)
{
    Encoder encoder;
    // A null root gives UID 0, which the reader's decodeRoot turns down.
    const quint64 rootUid = encoder.encode(root);
    PlistPtr archive(plist_new_dict());
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, rootKey.toUtf8().constData(), plist_new_uid(rootUid));
    plist_dict_set_item(archive.get(), "$version", plist_new_uint(kArchiveVersion));
    plist_dict_set_item(archive.get(), "$archiver", plist_new_string(kArchiver));
    plist_dict_set_item(archive.get(), "$top", top);
    // Setting an item passes the node to its dictionary, so top and the object list are released
    // together with archive.
    plist_dict_set_item(archive.get(), "$objects", encoder.takeObjects());

    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(archive.get(), &bytes, &length);
    // bytes is still null if libplist could not write the list, and the caller then gets an empty
    // array.
    if (!bytes)
        return QByteArray();
    // Copied, because the buffer belongs to libplist and goes back through its own free function.
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return result;
}

} // namespace platform
