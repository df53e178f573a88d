/*
 * Turns the bytes of a keyed archive in binary property list form into a tree of ArchiveValue, or
 * into nothing at the first thing it does not accept. decodeKeyedArchive has the raw bytes
 * checked, lets libplist parse them, tests the archive's own entries and hands the object list to
 * a Decoder. The Decoder starts at the root UID and follows references recursively, with one memo
 * slot per object to share results and notice cycles. Heights and sizes travel up with the values,
 * so the limits hold without walking the finished tree. The nodes are borrowed from the parsed
 * archive, which must outlive the Decoder.
 */
#include "platform/KeyedArchive.h"

#include "platform/PlistArchiveAccess.h"
#include "platform/PlistBinaryCheck.h"

#include <QHash>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

using namespace plist_archive;

// The root is level 1, so 64 nested levels pass and a 65th is refused.
constexpr int kMaxDepth = 64;
// Values in the decoded tree, a shared value counted at every place it
// appears, so that no walk over the tree can take long.
constexpr qint64 kMaxValues = qint64(1) << 18;

// Gives null for a null or non-dictionary node as well as for an absent key, so callers can look
// up first and test just the type of the result.
plist_t dictItem(plist_t dict, const char* key)
{
    return dict && plist_get_node_type(dict) == PLIST_DICT ? plist_dict_get_item(dict, key) : nullptr;
}

bool isType(plist_t node, plist_type type)
{
    return node && plist_get_node_type(node) == type;
}

// The text pointer belongs to the node; fromUtf8 copies it, so the string outlives the parsed
// archive.
QString stringOf(plist_t node)
{
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text ? QString::fromUtf8(text, qsizetype(length)) : QString();
}

QByteArray dataOf(plist_t node)
{
    uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(node, &length);
    return bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
}

// Callers test for PLIST_UID first, because an untouched 0 would read as the null object.
quint64 uidOf(plist_t node)
{
    uint64_t value = 0;
    plist_get_uid_val(node, &value);
    return value;
}

// The nodes in the vector stay owned by the array; the iterator is allocated by libplist for the
// caller and has to be freed.
std::vector<plist_t> arrayItems(plist_t array)
{
    std::vector<plist_t> items;
    items.reserve(plist_array_get_size(array));
    plist_array_iter iter = nullptr;
    plist_array_new_iter(array, &iter);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(array, iter, &item);
        if (!item)
            break;
        items.push_back(item);
    }
    std::free(iter);
    return items;
}

// A dictionary's entries in stored order.
std::vector<std::pair<QString, plist_t>> dictEntries(plist_t dict)
{
    std::vector<std::pair<QString, plist_t>> entries;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dict, &iter);
    for (;;) {
        // libplist allocates the key for the caller, while the value stays owned by the
        // dictionary. A null value marks the end.
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, iter, &key, &value);
        if (!value) {
            std::free(key);
            break;
        }
        entries.emplace_back(QString::fromUtf8(key), value);
        std::free(key);
    }
    std::free(iter);
    return entries;
}

// A scalar stored in place: in $objects, or as a record's own field.
std::optional<ArchiveValue> inlineScalar(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return ArchiveValue::fromBool(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Eight bytes of 0xFF arrive as 2^64 - 1, and the cast turns them into -1.
        return ArchiveValue::fromInt(qint64(value)); // the file stores it signed
    }
    case PLIST_REAL: {
        double value = 0.0;
        plist_get_real_val(node, &value);
        return ArchiveValue::fromReal(value);
    }
    case PLIST_STRING: return ArchiveValue::fromString(stringOf(node));
    case PLIST_DATA: return ArchiveValue::fromData(dataOf(node));
    // A UID, an array or a dictionary is no scalar, and the callers refuse the archive on nullopt.
    default: return std::nullopt;
    }
}

class Decoder {
public:
    // memo_ takes its size from objects_, as the parameter has been moved from by then; this
    // relies on objects_ being declared before memo_. The set of allowed classes is kept by
    // reference and must outlive the Decoder.
    Decoder(std::vector<plist_t> objects, const QSet<QString>& allowedClasses)
        : objects_(std::move(objects)), allowed_(allowedClasses), memo_(objects_.size())
    {
    }

    std::optional<ArchiveValue> decodeRoot(plist_t reference)
    {
        Decoded root;
        // A root stored as $null is no object either.
        if (!isType(reference, PLIST_UID) || !decode(uidOf(reference), 1, root) || root.value.isNull())
            return std::nullopt;
        return root.value;
    }

private:
    struct Decoded {
        ArchiveValue value;
        int height = 1;      // levels of the tree below and including the value
        qint64 size = 1;     // values in the tree, shared ones counted each time
    };
    struct Memo {
        enum : quint8 { Unseen, Active, Done } state = Unseen;
        Decoded decoded;
    };
    // checked is set before the record is examined, so a malformed class record is refused later
    // without a second look. valid turns true once the whole record has passed.
    struct ClassRecord {
        bool checked = false;
        bool valid = false;
        QStringList chain;
    };

    // Every value is decoded once; later references share it, as long as
    // the tree stays within the depth limit where it is referenced again.
    bool decode(quint64 uid, int depth, Decoded& out)
    {
        // The range test comes first, since the UID is read from the file and indexes memo_ and
        // objects_ below.
        if (uid >= objects_.size() || depth > kMaxDepth)
            return false;
        // Slot 0 holds the "$null" string, as decodeKeyedArchive has verified, and means no object
        // rather than that text. It still counts as one value of height 1.
        if (uid == 0) {
            out = Decoded();
            return true;
        }
        // The reference survives the recursion below because memo_ keeps its size after
        // construction.
        Memo& memo = memo_[uid];
        if (memo.state == Memo::Active)
            return false; // a cycle
        if (memo.state == Memo::Done) {
            // The stored height replaces another walk over the shared subtree: a value 3 levels
            // high may be referenced at depth 62, as 62 + 3 - 1 = 64, but not at depth 63.
            if (depth + memo.decoded.height - 1 > kMaxDepth)
                return false;
            out = memo.decoded;
            return true;
        }
        // A failure below leaves the slot Active. That has no effect, because callers pass the
        // failure straight up to decodeRoot.
        memo.state = Memo::Active;
        Decoded decoded;
        plist_t node = objects_[uid];
        if (isType(node, PLIST_DICT)) {
            if (!decodeRecord(node, depth, decoded))
                return false;
        } else {
            std::optional<ArchiveValue> scalar = inlineScalar(node);
            if (!scalar)
                return false;
            decoded.value = *scalar;
        }
        memo.decoded = decoded;
        memo.state = Memo::Done;
        out = decoded;
        return true;
    }

    // A value that a record holds by reference, counted into its parent.
    bool decodeChild(plist_t reference, int depth, Decoded& parent, ArchiveValue& out)
    {
        Decoded child;
        // Array items, dictionary keys and dictionary values have to be UIDs; a scalar stored in
        // place there fails this test.
        if (!isType(reference, PLIST_UID) || !decode(uidOf(reference), depth + 1, child))
            return false;
        return adopt(child, parent, out);
    }

    // Adds a finished child to its parent's totals. A parent starts at height 1 and size 1, so
    // after two references to one value of height 2 and size 5 it has height 3 and size 11.
    // Testing after each addition keeps both summands within kMaxValues, so the sum cannot
    // overflow.
    bool adopt(const Decoded& child, Decoded& parent, ArchiveValue& out)
    {
        parent.height = std::max(parent.height, child.height + 1);
        parent.size += child.size;
        if (parent.size > kMaxValues)
            return false;
        out = child.value;
        return true;
    }

    // Finds the class record behind a "$class" reference and parses it on first use. The pointer
    // leads into classes_, where a later call may insert and move entries, so callers must be done
    // with it before they decode children.
    const ClassRecord* classRecord(plist_t reference)
    {
        if (!isType(reference, PLIST_UID))
            return nullptr;
        const quint64 uid = uidOf(reference);
        if (uid >= objects_.size())
            return nullptr;
        ClassRecord& record = classes_[uid];
        if (!record.checked) {
            record.checked = true;
            plist_t node = objects_[uid];
            plist_t name = dictItem(node, "$classname");
            plist_t chain = dictItem(node, "$classes");
            if (!isType(name, PLIST_STRING) || !isType(chain, PLIST_ARRAY))
                return nullptr;
            for (plist_t item : arrayItems(chain)) {
                if (!isType(item, PLIST_STRING))
                    return nullptr;
                record.chain.append(stringOf(item));
            }
            // The object's own class heads the chain, and "$classname" has to agree with it.
            record.valid = !record.chain.isEmpty() && record.chain.first() == stringOf(name);
        }
        return record.valid ? &record : nullptr;
    }

    // Chooses the decoding by the first name in the chain; an allowed name that fits none of the
    // archive_classes lists becomes a generic object. The allowed set is asked before that choice,
    // so arrays, dictionaries, dates and wrapped strings or data need their class names in it too.
    bool decodeRecord(plist_t node, int depth, Decoded& out)
    {
        const ClassRecord* record = classRecord(dictItem(node, "$class"));
        if (!record)
            return false;
        const QString& name = record->chain.first();
        if (!allowed_.contains(name))
            return false;
        if (archive_classes::arrays.contains(name))
            return decodeArray(node, record->chain, depth, out);
        if (archive_classes::dictionaries.contains(name))
            return decodeDictionary(node, record->chain, depth, out);
        if (archive_classes::dates.contains(name)) {
            // The time has to sit in the record itself: a UID gives no inline scalar and is
            // refused like a missing entry.
            plist_t time = dictItem(node, "NS.time");
            std::optional<ArchiveValue> seconds = time ? inlineScalar(time) : std::nullopt;
            if (!seconds || !seconds->isNumber())
                return false;
            out.value = ArchiveValue::fromDate(seconds->toReal());
            return true;
        }
        if (archive_classes::strings.contains(name))
            return decodeWrapped(node, "NS.string", ArchiveValue::Kind::String, depth, out);
        if (archive_classes::data.contains(name))
            return decodeWrapped(node, "NS.bytes", ArchiveValue::Kind::Data, depth, out);
        return decodeObject(node, record->chain, depth, out);
    }

    bool decodeArray(plist_t node, const QStringList& chain, int depth, Decoded& out)
    {
        plist_t list = dictItem(node, "NS.objects");
        if (!isType(list, PLIST_ARRAY))
            return false;
        // chain refers into classes_, which decoding the items may grow, so it is used up here,
        // before the first item. The items reference holds through the loop, as decodeChild
        // changes just the height and size of out.
        out.value = ArchiveValueAccess::make(ArchiveValue::Kind::Array, chain);
        QList<ArchiveValue>& items = ArchiveValueAccess::data(out.value).items;
        const std::vector<plist_t> references = arrayItems(list);
        items.reserve(qsizetype(references.size()));
        for (plist_t reference : references) {
            ArchiveValue item;
            if (!decodeChild(reference, depth, out, item))
                return false;
            items.append(item);
        }
        return true;
    }

    bool decodeDictionary(plist_t node, const QStringList& chain, int depth, Decoded& out)
    {
        plist_t keys = dictItem(node, "NS.keys");
        plist_t values = dictItem(node, "NS.objects");
        if (!isType(keys, PLIST_ARRAY) || !isType(values, PLIST_ARRAY))
            return false;
        const std::vector<plist_t> keyRefs = arrayItems(keys);
        const std::vector<plist_t> valueRefs = arrayItems(values);
        // Key i belongs to value i, so lists of unequal length cannot be paired.
        if (keyRefs.size() != valueRefs.size())
            return false;
        out.value = ArchiveValueAccess::make(ArchiveValue::Kind::Dictionary, chain);
        QList<ArchiveValue::Entry>& entries = ArchiveValueAccess::data(out.value).entries;
        // Maps a key to its index in entries, which spares a search through the list for each
        // pair. With the keys a, b, a the third pair overwrites the value at index 0 and the list
        // stays two long, though the replaced value still counts in out.size.
        QHash<QString, qsizetype> positions;
        for (size_t i = 0; i < keyRefs.size(); ++i) {
            ArchiveValue key, value;
            if (!decodeChild(keyRefs[i], depth, out, key) || key.kind() != ArchiveValue::Kind::String
                || !decodeChild(valueRefs[i], depth, out, value))
                return false;
            // A repeated key keeps its first place and its last value, as insert() does.
            const auto known = positions.constFind(key.toString());
            if (known != positions.constEnd()) {
                entries[*known].second = value;
            } else {
                positions.insert(key.toString(), entries.size());
                entries.append({key.toString(), value});
            }
        }
        return true;
    }

    // NSMutableString's "NS.string" and NSMutableData's "NS.bytes": the
    // wrapped value in place or by reference.
    bool decodeWrapped(plist_t node, const char* key, ArchiveValue::Kind kind, int depth, Decoded& out)
    {
        plist_t item = dictItem(node, key);
        if (!item)
            return false;
        if (isType(item, PLIST_UID)) {
            // The wrapped value takes the place of its record and the record's class chain is
            // dropped, but the record still counts as a level. A plain string by reference leaves
            // out at height 2 and size 2, one in place at 1 and 1.
            if (!decodeChild(item, depth, out, out.value))
                return false;
        } else {
            std::optional<ArchiveValue> scalar = inlineScalar(item);
            if (!scalar)
                return false;
            out.value = *scalar;
        }
        // Tested last for both ways of storing, so a number or a null object under "NS.string" is
        // refused.
        return out.value.kind() == kind;
    }

    bool decodeObject(plist_t node, const QStringList& chain, int depth, Decoded& out)
    {
        // As in decodeArray, chain has to be used before a child is decoded.
        out.value = ArchiveValueAccess::make(ArchiveValue::Kind::Object, chain);
        QList<ArchiveValue::Entry>& fields = ArchiveValueAccess::data(out.value).entries;
        for (const auto& [storedKey, item] : dictEntries(node)) {
            // "$class" and any other key of the archiver's own; "$$key" is a
            // field key that begins with "$".
            QString key = storedKey;
            if (key.startsWith(QLatin1Char('$'))) {
                if (!key.startsWith(QLatin1String("$$")))
                    continue;
                // Drops one "$": a stored "$$ref" becomes the field "$ref", which undoes
                // escapedKey() in the writer.
                key.remove(0, 1);
            }
            ArchiveValue value;
            if (isType(item, PLIST_UID)) {
                if (!decodeChild(item, depth, out, value))
                    return false;
            } else {
                // A field stored in place is a level of its own, as one stored by UID.
                std::optional<ArchiveValue> scalar = inlineScalar(item);
                // Decoded{*scalar} has height 1 and size 1, so adopt() counts the field like a
                // referenced scalar; the depth test is the one decode() would make for a
                // reference.
                if (!scalar || depth + 1 > kMaxDepth || !adopt(Decoded{*scalar}, out, value))
                    return false;
            }
            fields.append({key, value});
        }
        return true;
    }

    std::vector<plist_t> objects_;
    const QSet<QString>& allowed_;
    std::vector<Memo> memo_;
    QHash<quint64, ClassRecord> classes_;
};

} // namespace

std::optional<ArchiveValue> decodeKeyedArchive(const QByteArray& bytes, const QString& rootKey,
                                               const QSet<QString>& allowedClasses)
{
    // Has to come before the parser, so that libplist is given just bytes whose structure, nesting
    // and expanded size have passed the check.
    if (!isSafeBinaryPlist(bytes))
        return std::nullopt;
    plist_t parsed = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &parsed);
    if (!parsed)
        return std::nullopt;
    // Owns the tree from here on, so the early returns below release it.
    PlistPtr archive(parsed);

    plist_t archiver = dictItem(parsed, "$archiver");
    plist_t version = dictItem(parsed, "$version");
    plist_t top = dictItem(parsed, "$top");
    plist_t objects = dictItem(parsed, "$objects");
    if (!isType(archiver, PLIST_STRING) || stringOf(archiver) != QLatin1String(kArchiver)
        || !isType(version, PLIST_UINT) || !isType(top, PLIST_DICT) || !isType(objects, PLIST_ARRAY))
        return std::nullopt;
    uint64_t versionNumber = 0;
    plist_get_uint_val(version, &versionNumber);
    if (versionNumber != kArchiveVersion)
        return std::nullopt;

    std::vector<plist_t> list = arrayItems(objects);
    // This entry is what lets decode() treat UID 0 as no object.
    if (list.empty() || !isType(list.front(), PLIST_STRING) || stringOf(list.front()) != QLatin1String("$null"))
        return std::nullopt;
    plist_t rootReference = dictItem(top, rootKey.toUtf8().constData());
    if (!rootReference)
        return std::nullopt;
    // Strings and data were copied out of the nodes, so the result stays usable after archive
    // frees them.
    return Decoder(std::move(list), allowedClasses).decodeRoot(rootReference);
}

} // namespace platform
