/*
 * Tests the keyed archive reader and writer and the binary property list check, from values in
 * memory down to single bytes. Valid values go out through encodeKeyedArchive() and come back
 * through decode(), whose empty result means that the input was refused. For other input, keyed()
 * builds a libplist tree that binary() turns into bytes, while RawPlist writes the bytes itself
 * and can give false counts, offsets and references. Ownership of libplist nodes runs one way: a
 * node belongs to the container it is put in, and binary() frees the whole tree, so a node must be
 * used once and not touched afterwards.
 */
#include "platform/KeyedArchive.h"
#include "platform/PlistBinaryCheck.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using platform::ArchiveValue;
using Kind = ArchiveValue::Kind;

namespace {

const QString kRoot = QStringLiteral("root");

// The default list of permitted classes: the two record classes used here and the names the
// archive code has for arrays, dictionaries, strings, data, dates and values. Tests of a refusal
// take a name off it or use a class outside it, such as "Evil".
QSet<QString> allClasses()
{
    QSet<QString> classes{QStringLiteral("Settings"), QStringLiteral("FileViewSetting")};
    // Pointers are listed because an initializer list of the string lists themselves would copy
    // each one.
    for (const QStringList* list : {&platform::archive_classes::arrays, &platform::archive_classes::dictionaries,
                                    &platform::archive_classes::strings, &platform::archive_classes::data,
                                    &platform::archive_classes::dates, &platform::archive_classes::values})
        for (const QString& name : *list)
            classes.insert(name);
    return classes;
}

std::optional<ArchiveValue> decode(const QByteArray& bytes, const QSet<QString>& classes = allClasses())
{
    return platform::decodeKeyedArchive(bytes, kRoot, classes);
}

std::optional<ArchiveValue> roundTrip(const ArchiveValue& value)
{
    return decode(platform::encodeKeyedArchive(kRoot, value));
}

ArchiveValue record(const QString& className)
{
    return ArchiveValue::object({className, QStringLiteral("NSObject")});
}

// The common sample for the round trips and for the damage tests. It mixes nested records, text
// outside ASCII, a negative number, a null field, a real and raw data, so cut or flipped bytes
// fall on many kinds of object.
ArchiveValue sampleSettings()
{
    ArchiveValue view = record(QStringLiteral("FileViewSetting"));
    view.set(QStringLiteral("path"), ArchiveValue::fromString(QStringLiteral("/home/ünï/Ärger 😀")));
    view.set(QStringLiteral("sortBy"), ArchiveValue::fromString(QStringLiteral("Name")));
    view.set(QStringLiteral("sortByNameAccending"), ArchiveValue::fromInt(1));
    view.set(QStringLiteral("NameColumnWidth"), ArchiveValue::fromInt(-250));
    ArchiveValue settings = record(QStringLiteral("Settings"));
    settings.set(QStringLiteral("leftPaneViews"), ArchiveValue::array({view}));
    settings.set(QStringLiteral("filters"),
                 ArchiveValue::array({ArchiveValue::fromString(QStringLiteral("*.txt")),
                                      ArchiveValue::fromString(QStringLiteral("Name"))}));
    settings.set(QStringLiteral("hotKeys_Ver.5"), ArchiveValue());
    settings.set(QStringLiteral("isShowingHiddenItems"), ArchiveValue::fromBool(true));
    settings.set(QStringLiteral("leftWidth"), ArchiveValue::fromInt(42));
    settings.set(QStringLiteral("sizeOfThumbnail"), ArchiveValue::fromReal(0.333));
    // The explicit length keeps the data from ending at its first byte, which is zero.
    settings.set(QStringLiteral("bookmarkLocations"),
                 ArchiveValue::array({ArchiveValue::fromData(QByteArray("\0\1\2\xff", 4))}));
    return settings;
}

// --- Building archives by hand, as another writer (or an attacker) would ---

plist_t str(const char* text) { return plist_new_string(text); }
// A uid is a reference by position in $objects, and a type of its own: an integer of the same
// value does not count as one.
plist_t uid(quint64 value) { return plist_new_uid(value); }
// A negative value would be stored as a huge unsigned one; the callers here pass none below zero.
plist_t integer(qint64 value) { return plist_new_uint(quint64(value)); }

plist_t dict(std::initializer_list<std::pair<const char*, plist_t>> items)
{
    plist_t node = plist_new_dict();
    // The dictionary takes over each value, so the caller must not free it or put it into a second
    // container.
    for (const auto& [key, value] : items)
        plist_dict_set_item(node, key, value);
    return node;
}

plist_t list(std::initializer_list<plist_t> items)
{
    plist_t node = plist_new_array();
    for (plist_t item : items)
        plist_array_append_item(node, item);
    return node;
}

// The chain must not be empty, as its first name is read without a check. That name becomes
// $classname and also the first entry of $classes. It gets a separate node in each place, because
// a node can have only one parent.
plist_t classRecord(std::initializer_list<const char*> chain)
{
    plist_t names = plist_new_array();
    for (const char* name : chain)
        plist_array_append_item(names, str(name));
    return dict({{"$classname", str(*chain.begin())}, {"$classes", names}});
}

// Uses up the tree it is given. The bytes are copied into the result before libplist's buffer is
// released with libplist's own function, and then the root is freed with everything below it.
QByteArray binary(plist_t root)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    plist_free(root);
    return result;
}

// The archive's top dictionary around the given $objects ("$null" first is
// added here); `change` may damage it before it is written.
QByteArray keyed(std::vector<plist_t> objects, const std::function<void(plist_t)>& change = {})
{
    // "$null" takes position 0, so the first object passed in is uid 1, the second uid 2 and so
    // on. $top points at uid 1, which makes the first object the root unless `change` says
    // otherwise.
    plist_t all = list({str("$null")});
    for (plist_t object : objects)
        plist_array_append_item(all, object);
    plist_t archive = dict({{"$version", integer(100000)},
                            {"$archiver", str("NSKeyedArchiver")},
                            {"$top", dict({{"root", uid(1)}})},
                            {"$objects", all}});
    // The damage is done to a complete, valid archive. Setting a key that exists replaces the old
    // node and frees it.
    if (change)
        change(archive);
    return binary(archive);
}

// A binary property list laid out byte by byte, for damage that libplist's
// writer cannot produce: shared or cyclic references, lying counts and offsets.
struct RawPlist {
    explicit RawPlist(QList<QByteArray> objects = {}) : objects(std::move(objects)) {}

    // Each entry is one encoded object with its marker byte. Its position in the list is the
    // number by which other objects refer to it.
    QList<QByteArray> objects;
    quint64 top = 0;
    // This only fills the field in the trailer. The references inside `objects` are written by
    // hand and have to use the same width.
    int refSize = 1;
    // Two bytes reach offsets up to 65535; a larger offset would lose its high bytes in
    // bigEndian().
    int offsetSize = 2;
    // When left unset, this and the table offset take their true values, so a test sets only the
    // field it wants to be false.
    std::optional<quint64> count;
    std::optional<quint64> tableOffset;

    QByteArray bytes() const
    {
        QByteArray out("bplist00");
        QList<quint64> offsets;
        for (const QByteArray& object : objects) {
            // The offset is taken before the object is added. The header is eight bytes long, so
            // the first object has offset 8.
            offsets.append(quint64(out.size()));
            out += object;
        }
        const quint64 table = quint64(out.size());
        for (quint64 offset : offsets)
            out += bigEndian(offset, offsetSize);
        // The trailer is always the last 32 bytes: six zero bytes, two size bytes and three
        // numbers of eight bytes each.
        out += QByteArray(6, '\0');
        out += char(offsetSize);
        out += char(refSize);
        out += bigEndian(count.value_or(quint64(objects.size())), 8);
        out += bigEndian(top, 8);
        out += bigEndian(tableOffset.value_or(table), 8);
        return out;
    }

    static QByteArray bigEndian(quint64 value, int width)
    {
        QByteArray out(width, '\0');
        // Fills from the last byte backwards, taking the low eight bits each time. 256 in two
        // bytes gives 01 00; in one byte the high part is dropped and 00 remains.
        for (int i = width - 1; i >= 0; --i, value >>= 8)
            out[i] = char(value & 0xff);
        return out;
    }
};

// Taking int lets the tests write values such as 0xAF in braces, which would be a narrowing error
// where char is signed. Each value is cut to one byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// Arrays nested `levels` deep in $objects, each holding the next; the last is empty.
std::vector<plist_t> nestedArrays(int levels, quint64 classUid)
{
    // The arrays take uids 1 to `levels` and the class record comes last, so `classUid` has to be
    // `levels` + 1. With 64 levels, uid 64 is the empty array and uid 65 the class.
    std::vector<plist_t> objects;
    for (int i = 1; i <= levels; ++i) {
        plist_t items = i < levels ? list({uid(quint64(i) + 1)}) : list({});
        objects.push_back(dict({{"$class", uid(classUid)}, {"NS.objects", items}}));
    }
    objects.push_back(classRecord({"NSArray", "NSObject"}));
    return objects;
}

// --- Values ---

TEST(ArchiveValue, NumbersConvertAsNumbersDo)
{
    const double big = 1e300;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The expected results when toBool(), toInt() and toReal() are given the fallbacks true, 99
    // and 5.5.
    struct Row {
        ArchiveValue value;
        bool asBool;
        qint64 asInt;
        double asReal;
    };
    // Reals are cut towards zero, so -2.9 gives -2, and values beyond the 64-bit range stop at its
    // ends. NaN has no integer value and gives the fallback 99, yet toReal() returns it unchanged.
    // The string "1" is not parsed: all three calls return their fallbacks.
    const std::vector<Row> rows{
        {ArchiveValue::fromBool(true), true, 1, 1.0},
        {ArchiveValue::fromInt(-7), true, -7, -7.0},
        {ArchiveValue::fromInt(0), false, 0, 0.0},
        {ArchiveValue::fromReal(-2.9), true, -2, -2.9},
        {ArchiveValue::fromReal(big), true, std::numeric_limits<qint64>::max(), big},
        {ArchiveValue::fromReal(-big), true, std::numeric_limits<qint64>::min(), -big},
        {ArchiveValue::fromReal(nan), true, 99, nan},
        {ArchiveValue::fromString(QStringLiteral("1")), true, 99, 5.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.asReal);
        EXPECT_EQ(row.value.toBool(true), row.asBool);
        EXPECT_EQ(row.value.toInt(99), row.asInt);
        const double real = row.value.toReal(5.5);
        // NaN is not equal to itself, so it needs a test of its own.
        EXPECT_TRUE(real == row.asReal || (std::isnan(real) && std::isnan(row.asReal)));
    }
    EXPECT_FALSE(ArchiveValue::fromString(QStringLiteral("1")).isNumber());
    EXPECT_EQ(ArchiveValue::fromInt(3).toString(), QString());
}

TEST(ArchiveValue, CopiesAreIndependentAndKeysStayUnique)
{
    ArchiveValue original = ArchiveValue::dictionary({{QStringLiteral("a"), ArchiveValue::fromInt(1)},
                                                      {QStringLiteral("b"), ArchiveValue::fromInt(2)},
                                                      {QStringLiteral("a"), ArchiveValue::fromInt(3)}});
    // The second "a" replaces the value of the first but keeps its place: the result is a = 3
    // followed by b = 2.
    ASSERT_EQ(original.entries().size(), 2);
    EXPECT_EQ(original.entries()[0].first, QStringLiteral("a"));
    EXPECT_EQ(original.entries()[0].second.toInt(), 3);

    ArchiveValue copy = original;
    // A copy keeps the identity of its source until one of them changes. The insert below must
    // alter the copy only.
    EXPECT_EQ(copy.identity(), original.identity());
    copy.insert(QStringLiteral("c"), ArchiveValue::fromInt(4));
    EXPECT_EQ(original.entries().size(), 2);
    EXPECT_EQ(copy.entries().size(), 3);
    EXPECT_NE(copy, original);

    ArchiveValue object = record(QStringLiteral("Settings"));
    object.set(QStringLiteral("x"), ArchiveValue::fromInt(1));
    object.set(QStringLiteral("y"), ArchiveValue::fromInt(2));
    object.set(QStringLiteral("x"), ArchiveValue::fromInt(5));
    // set() follows the same rule as the dictionary: x takes the new value 5 and stays ahead of y.
    ASSERT_EQ(object.fields().size(), 2);
    EXPECT_EQ(object.fields()[0].first, QStringLiteral("x"));
    EXPECT_EQ(object.field(QStringLiteral("x")).toInt(), 5);
    // A missing field reads as null, so has() is the call that tells whether the field is there at
    // all.
    EXPECT_TRUE(object.field(QStringLiteral("missing")).isNull());
    EXPECT_FALSE(object.has(QStringLiteral("missing")));
    // Collection calls on the wrong kind change nothing.
    object.append(ArchiveValue::fromInt(1));
    object.insert(QStringLiteral("z"), ArchiveValue::fromInt(1));
    EXPECT_TRUE(object.items().isEmpty());
    EXPECT_TRUE(object.entries().isEmpty());
    EXPECT_EQ(object.fields().size(), 2);
}

// --- Round trips ---

TEST(KeyedArchive, EveryKindRoundTripsAsRootFieldAndItem)
{
    // The second argument names the class, in place of the default that the plain call uses for
    // the inner array.
    ArchiveValue nested = ArchiveValue::array({ArchiveValue::array(), ArchiveValue::fromInt(1)}, QStringLiteral("NSArray"));
    // The values lie at the edges of their kinds: both ends of the 64-bit range, the smallest
    // double above zero, an infinity, and empty strings and data. Some could be mistaken for the
    // format itself, such as text with "$null" in it, data that contains "bplist00" and a
    // dictionary key named "$class".
    const std::vector<std::pair<const char*, ArchiveValue>> rows{
        {"false", ArchiveValue::fromBool(false)},
        {"true", ArchiveValue::fromBool(true)},
        {"zero", ArchiveValue::fromInt(0)},
        {"negative", ArchiveValue::fromInt(-1)},
        {"int64 min", ArchiveValue::fromInt(std::numeric_limits<qint64>::min())},
        {"int64 max", ArchiveValue::fromInt(std::numeric_limits<qint64>::max())},
        {"real", ArchiveValue::fromReal(0.333)},
        {"tiny real", ArchiveValue::fromReal(5e-324)},
        {"infinite real", ArchiveValue::fromReal(-std::numeric_limits<double>::infinity())},
        {"empty string", ArchiveValue::fromString(QString())},
        {"text", ArchiveValue::fromString(QStringLiteral("Grüße, 世界 😀 \"quoted\" $null"))},
        {"empty data", ArchiveValue::fromData(QByteArray())},
        {"data", ArchiveValue::fromData(QByteArray("\0bplist00\xff\xfe", 11))},
        {"date", ArchiveValue::fromDate(-978307200.5)},
        {"empty array", ArchiveValue::array()},
        {"nested NSArray", nested},
        {"dictionary", ArchiveValue::dictionary({{QStringLiteral("ключ"), ArchiveValue::fromReal(1.5)},
                                                 {QString(), ArchiveValue()},
                                                 {QStringLiteral("$class"), nested}},
                                                QStringLiteral("NSDictionary"))},
        {"rect", platform::archiveRect(QRectF(-1.5, 2, 1e20, 0.1))},
        {"record", sampleSettings()},
    };
    for (const auto& [name, value] : rows) {
        SCOPED_TRACE(name);
        // Each value is tried as the root, as a field and as an array item. The field named
        // "$dollar" adds the escaped form of a key, and the array holds the value twice to cover
        // sharing.
        ArchiveValue holder = record(QStringLiteral("Settings"));
        holder.set(QStringLiteral("value"), value);
        holder.set(QStringLiteral("$dollar"), value);
        for (const ArchiveValue& form : {value, holder, ArchiveValue::array({value, value})}) {
            const std::optional<ArchiveValue> back = roundTrip(form);
            ASSERT_TRUE(back);
            EXPECT_EQ(*back, form);
        }
    }
}

TEST(KeyedArchive, NullRootAndMissingRootKeyReadAsNothing)
{
    // A null root can be written, but it reads back as no value, just like a root key that is not
    // there.
    EXPECT_FALSE(roundTrip(ArchiveValue()));
    const QByteArray archive = platform::encodeKeyedArchive(QStringLiteral("_Settings"), sampleSettings());
    EXPECT_TRUE(platform::decodeKeyedArchive(archive, QStringLiteral("_Settings"), allClasses()));
    // The archive is valid and only the key is wrong, so the refusal comes from the lookup.
    EXPECT_FALSE(platform::decodeKeyedArchive(archive, QStringLiteral("_colorFont"), allClasses()));
}

TEST(KeyedArchive, SharedValuesAreStoredAndReadOnce)
{
    ArchiveValue view = record(QStringLiteral("FileViewSetting"));
    view.set(QStringLiteral("path"), ArchiveValue::fromString(QStringLiteral("/tmp")));
    ArchiveValue level = ArchiveValue::array({view, view});
    // Twelve levels of two references each: 4096 paths to the one record.
    for (int i = 0; i < 12; ++i)
        level = ArchiveValue::array({level, level});
    const QByteArray archive = platform::encodeKeyedArchive(kRoot, level);
    // Each round of the loop doubles the number of paths but adds just one array. If shared arrays
    // were written out at each reference, the size would double each time and go far beyond this
    // limit.
    EXPECT_LT(archive.size(), 2000);

    const std::optional<ArchiveValue> back = decode(archive);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, level);
    const QList<ArchiveValue>& halves = back->items();
    ASSERT_EQ(halves.size(), 2);
    // The comparison above would also accept two equal copies. Equal identities show that the
    // shared half was read once.
    EXPECT_EQ(halves[0].identity(), halves[1].identity());
}

// The forms the platform's archiver writes that ours does not.
TEST(KeyedArchive, ReadsThePlatformsOtherForms)
{
    // Counting from 1, the odd uids up to 9 are the record, the count and the name, data and date
    // objects. The even ones are class records, except uid 4, which is the flag. The name is a
    // string wrapped in a record, and the date holds its time as an integer.
    const QByteArray archive = keyed({
        dict({{"$class", uid(2)},
              {"count", uid(3)},
              {"flag", uid(4)},
              {"name", uid(5)},
              {"bytes", uid(7)},
              {"when", uid(9)},
              {"$$raw", integer(7)},
              {"$hidden", integer(1)}}),
        classRecord({"Settings", "NSObject"}),
        integer(12),
        plist_new_bool(1),
        dict({{"$class", uid(6)}, {"NS.string", str("mutable")}}),
        classRecord({"NSMutableString", "NSString", "NSObject"}),
        dict({{"$class", uid(8)}, {"NS.bytes", plist_new_data("ab", 2)}}),
        classRecord({"NSMutableData", "NSData", "NSObject"}),
        dict({{"$class", uid(10)}, {"NS.time", integer(60)}}),
        classRecord({"NSDate", "NSObject"}),
    });
    const std::optional<ArchiveValue> back = decode(archive);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->field(QStringLiteral("count")).toInt(), 12);
    EXPECT_TRUE(back->field(QStringLiteral("flag")).toBool());
    // The wrapped mutable string comes back equal to an ordinary string value, so callers need not
    // know which form was stored.
    EXPECT_EQ(back->field(QStringLiteral("name")), ArchiveValue::fromString(QStringLiteral("mutable")));
    EXPECT_EQ(back->field(QStringLiteral("bytes")), ArchiveValue::fromData("ab"));
    EXPECT_EQ(back->field(QStringLiteral("when")), ArchiveValue::fromDate(60));
    // "$$raw" loses one dollar sign on reading, and its number stands in the record itself rather
    // than behind a uid. A key with a single dollar sign, such as "$hidden", belongs to the
    // archive and is not shown as a field.
    EXPECT_EQ(back->field(QStringLiteral("$raw")).toInt(), 7);
    EXPECT_FALSE(back->has(QStringLiteral("$hidden")));
    EXPECT_FALSE(back->has(QStringLiteral("$class")));

    QSet<QString> withoutStrings = allClasses();
    withoutStrings.remove(QStringLiteral("NSMutableString"));
    // The class of the wrapped string is checked too, even though the caller would only see a
    // plain string.
    EXPECT_FALSE(decode(archive, withoutStrings));
}

// --- Refusals ---

TEST(KeyedArchive, RefusesDamagedAndHostileArchives)
{
    // Each archive row is sound apart from the damage that its label names, so that the refusal
    // has one cause. In most of them uid 1 is the root and uid 2 its class record. The reader must
    // answer with an empty result and must not loop on the objects that hold each other.
    std::vector<std::pair<const char*, QByteArray>> rows{
        {"empty", QByteArray()},
        {"text", QByteArray("just some text that is not a property list")},
        {"xml plist", QByteArray("<?xml version=\"1.0\"?><plist><dict/></plist>")},
        {"plain array plist", binary(list({str("$null")}))},
        {"root uid out of range", keyed({integer(1)}, [](plist_t a) {
             // $objects has "$null" at 0 and the number at 1, so 2 is the first position past the
             // end.
             plist_dict_set_item(a, "$top", dict({{"root", uid(2)}}));
         })},
        {"root reference not a uid", keyed({integer(1)}, [](plist_t a) {
             // 1 is the right position here, but it is stored as an integer and not as a uid.
             plist_dict_set_item(a, "$top", dict({{"root", integer(1)}}));
         })},
        {"field uid out of range",
         keyed({dict({{"$class", uid(2)}, {"x", uid(99)}}), classRecord({"Settings", "NSObject"})})},
        {"array holds itself",
         keyed({dict({{"$class", uid(2)}, {"NS.objects", list({uid(1)})}}), classRecord({"NSArray", "NSObject"})})},
        {"two records hold each other",
         keyed({dict({{"$class", uid(3)}, {"next", uid(2)}}), dict({{"$class", uid(3)}, {"next", uid(1)}}),
                classRecord({"Settings", "NSObject"})})},
        {"$class is a string", keyed({dict({{"$class", str("Settings")}})})},
        {"$class missing", keyed({dict({{"x", integer(1)}})})},
        {"$class refers to a string", keyed({dict({{"$class", uid(2)}}), str("Settings")})},
        {"$class refers to itself", keyed({dict({{"$class", uid(1)}})})},
        {"$classes missing", keyed({dict({{"$class", uid(2)}}), dict({{"$classname", str("Settings")}})})},
        {"$classes holds a number",
         keyed({dict({{"$class", uid(2)}}),
                dict({{"$classname", str("Settings")}, {"$classes", list({str("Settings"), integer(3)})}})})},
        {"$classname differs from $classes",
         keyed({dict({{"$class", uid(2)}}),
                dict({{"$classname", str("Settings")}, {"$classes", list({str("Evil"), str("NSObject")})}})})},
        {"class not allowed", keyed({dict({{"$class", uid(2)}}), classRecord({"Evil", "NSObject"})})},
        {"class not allowed deep inside",
         keyed({dict({{"$class", uid(2)}, {"NS.objects", list({uid(3)})}}), classRecord({"NSArray", "NSObject"}),
                dict({{"$class", uid(4)}}), classRecord({"NSSet", "NSObject"})})},
        {"array without NS.objects", keyed({dict({{"$class", uid(2)}}), classRecord({"NSArray", "NSObject"})})},
        {"array item in place",
         keyed({dict({{"$class", uid(2)}, {"NS.objects", list({integer(5)})}}), classRecord({"NSArray", "NSObject"})})},
        {"dictionary counts differ",
         keyed({dict({{"$class", uid(2)}, {"NS.keys", list({uid(3)})}, {"NS.objects", list({})}}),
                classRecord({"NSDictionary", "NSObject"}), str("k")})},
        {"dictionary key is a number",
         keyed({dict({{"$class", uid(2)}, {"NS.keys", list({uid(3)})}, {"NS.objects", list({uid(3)})}}),
                classRecord({"NSDictionary", "NSObject"}), integer(4)})},
        {"date without time", keyed({dict({{"$class", uid(2)}}), classRecord({"NSDate", "NSObject"})})},
        {"string record holding a number",
         keyed({dict({{"$class", uid(2)}, {"NS.string", integer(1)}}), classRecord({"NSString", "NSObject"})})},
        {"field holds an array in place",
         keyed({dict({{"$class", uid(2)}, {"x", list({})}}), classRecord({"Settings", "NSObject"})})},
        {"$objects item is a uid", keyed({uid(0)})},
        {"wrong archiver", keyed({integer(1)}, [](plist_t a) { plist_dict_set_item(a, "$archiver", str("Other")); })},
        {"wrong version", keyed({integer(1)}, [](plist_t a) { plist_dict_set_item(a, "$version", integer(99)); })},
        {"$top not a dictionary", keyed({integer(1)}, [](plist_t a) { plist_dict_set_item(a, "$top", list({})); })},
        {"$objects not an array",
         keyed({integer(1)}, [](plist_t a) { plist_dict_set_item(a, "$objects", dict({})); })},
        {"$objects without $null", keyed({integer(1)}, [](plist_t a) {
             // Position 1 still holds a readable number, so only the missing "$null" at position 0
             // is wrong.
             plist_dict_set_item(a, "$objects", list({str("first"), integer(1)}));
         })},
        {"65 nested arrays", keyed(nestedArrays(65, 66))},
        // Level 1 (the root) holds a long chain and, at level 30, the same
        // chain again: read once, it would be 30 levels too deep there.
        {"shared chain too deep where referenced again", [] {
             // The root (level 1) holds a chain of 50 (uids 4..53) and a path of
             // 31 (uids 2, 54..83) that ends in the same chain, at level 33.
             std::vector<plist_t> objects{
                 dict({{"$class", uid(3)}, {"NS.objects", list({uid(4), uid(2)})}}),
                 dict({{"$class", uid(3)}, {"NS.objects", list({uid(54)})}}),
                 classRecord({"NSArray", "NSObject"})};
             // Makes an array that refers to one other array, or an empty one for 0. Uid 0 is
             // "$null", so it is free to serve as the end mark.
             const auto link = [](quint64 next) {
                 return dict({{"$class", uid(3)}, {"NS.objects", next ? list({uid(next)}) : list({})}});
             };
             // The objects must be added in the order of their uids, because the position alone
             // gives the number; the three entries above are uids 1 to 3. Reached straight from
             // the root, this chain fills levels 2 to 51 and is within the limit.
             for (quint64 u = 4; u <= 53; ++u)
                 objects.push_back(link(u < 53 ? u + 1 : 0));
             // Uid 2 and these 30 arrays fill levels 2 to 32, so the chain starts again at level
             // 33 and ends at 82, past the limit of 64. The root lists the short way first, so a
             // reader that keeps finished objects must also remember how deep each one reaches.
             for (quint64 u = 54; u <= 83; ++u)
                 objects.push_back(link(u < 83 ? u + 1 : 4));
             return keyed(objects);
         }()},
        {"exponential sharing", [] {
             // Uids 2 to 41 are arrays and uid 42 is the number, which 2^40 paths reach. Forty
             // levels are within the nesting limit, so the refusal has to come from how much the
             // archive expands to. The class record sits at uid 1 here, which is why $top is
             // pointed at uid 2.
             std::vector<plist_t> objects{classRecord({"NSArray", "NSObject"})};
             for (int i = 0; i < 40; ++i) // uid 2+i holds uid 3+i twice
                 objects.push_back(dict({{"$class", uid(1)}, {"NS.objects", list({uid(quint64(i) + 3), uid(quint64(i) + 3)})}}));
             objects.push_back(integer(1));
             return keyed(objects, [](plist_t a) { plist_dict_set_item(a, "$top", dict({{"root", uid(2)}})); });
         }()},
    };
    for (const auto& [name, archive] : rows) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(decode(archive));
    }
    // The nesting limit refuses only what is deeper than it.
    EXPECT_TRUE(decode(keyed(nestedArrays(64, 65))));
}

TEST(KeyedArchive, EveryTruncationAndByteFlipIsSafe)
{
    const QByteArray archive = platform::encodeKeyedArchive(kRoot, sampleSettings());
    // Without this the refusals below would prove nothing, as the whole archive might be
    // unreadable.
    ASSERT_TRUE(decode(archive));
    for (qsizetype length = 0; length < archive.size(); ++length) {
        SCOPED_TRACE(length);
        // The trailer stands at the very end of the file, so even a cut of one byte leaves the
        // last 32 bytes misaligned.
        EXPECT_FALSE(decode(archive.left(length)));
    }
    // A flipped byte may still read (inside a string, say); it must only not crash.
    for (qsizetype at = 0; at < archive.size(); ++at) {
        // The masks flip the lowest bit, the highest bit and all eight, which turns markers,
        // counts and references into near and distant wrong values.
        for (const char mask : {char(0x01), char(0x80), char(0xff)}) {
            QByteArray damaged = archive;
            damaged[at] = char(damaged[at] ^ mask);
            const std::optional<ArchiveValue> back = decode(damaged);
            if (back) {
                // Encoding walks through the whole value, so a damaged one that was accepted must
                // still be complete enough to write.
                EXPECT_FALSE(platform::encodeKeyedArchive(kRoot, *back).isEmpty());
            }
        }
    }
}

// --- The property list under the archive ---

TEST(PlistBinaryCheck, AcceptsEveryFormWritersUse)
{
    // The root is object 0. Its low half byte F says that the count follows as an integer, here
    // 17, and then come one-byte references to objects 1 to 17. These cover integers, reals, a
    // date, data, both string forms and uids of one, two, four and eight bytes. The dictionary at
    // 15 uses string 9 as key and integer 1 as value, and the last array holds object 16 twice. A
    // zero byte is fine in data, and the UTF-16 string ends in a complete surrogate pair.
    RawPlist all({bytes({0xAF, 0x10, 17, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}),
                  bytes({0x10, 0x05}),
                  bytes({0x11, 0x01, 0x00}),
                  bytes({0x12, 0xff, 0xff, 0xff, 0xff}),
                  bytes({0x13, 0x80, 0, 0, 0, 0, 0, 0, 0}),
                  bytes({0x22, 0x3f, 0x80, 0, 0}),
                  bytes({0x23, 0x3f, 0xf0, 0, 0, 0, 0, 0, 0}),
                  bytes({0x33, 0x41, 0xc0, 0, 0, 0, 0, 0, 0}),
                  bytes({0x42, 'a', 0}),
                  bytes({0x53, 'a', 'b', 'c'}),
                  bytes({0x63, 0x00, 0xe9, 0xd8, 0x3d, 0xde, 0x00}),
                  bytes({0x80, 0x01}),
                  bytes({0x81, 0x01, 0x00}),
                  bytes({0x83, 0, 0, 0x01, 0x00}),
                  bytes({0x87, 0, 0, 0, 0, 0, 0, 0x01, 0x00}),
                  bytes({0xD1, 9, 1}),
                  bytes({0x09}),
                  bytes({0xA2, 16, 16})});
    EXPECT_TRUE(platform::isSafeBinaryPlist(all.bytes()));
    // The objects end at byte 110, so even one-byte offsets can reach all of them.
    for (int width : {1, 4, 8}) {
        SCOPED_TRACE(width);
        RawPlist wide = all;
        wide.offsetSize = width;
        EXPECT_TRUE(platform::isSafeBinaryPlist(wide.bytes()));
    }
    // The bytes 00 01 are one reference to object 1. Read with a width of one byte, they would
    // begin with a reference to object 0, the array itself.
    RawPlist twoByteRefs({bytes({0xA1, 0x00, 0x01}), bytes({0x08})});
    twoByteRefs.refSize = 2;
    EXPECT_TRUE(platform::isSafeBinaryPlist(twoByteRefs.bytes()));
}

TEST(PlistBinaryCheck, CountsASharedObjectAtEveryReference)
{
    // The root holds one three-item array twice: libplist builds 1 + 2 * 4 nodes.
    const QByteArray shared =
        RawPlist({bytes({0xA2, 1, 1}), bytes({0xA3, 2, 2, 2}), bytes({0x09})}).bytes();
    platform::BinaryPlistLimits limits;
    // The limit is inclusive: nine nodes pass a limit of nine and fail a limit of eight.
    limits.maxExpandedNodes = 9;
    EXPECT_TRUE(platform::isSafeBinaryPlist(shared, limits));
    limits.maxExpandedNodes = 8;
    EXPECT_FALSE(platform::isSafeBinaryPlist(shared, limits));
    limits = {};
    // The depth counts the root as level 1, the inner array as 2 and the boolean as 3.
    limits.maxDepth = 3;
    EXPECT_TRUE(platform::isSafeBinaryPlist(shared, limits));
    limits.maxDepth = 2;
    EXPECT_FALSE(platform::isSafeBinaryPlist(shared, limits));
}

TEST(PlistBinaryCheck, RefusesDamagedPropertyLists)
{
    // These lists break the format itself, below the level of archives. In the duplicate key row,
    // D2 is a dictionary of two entries: the references 1 and 1 are the keys, both "a", and 2 and
    // 2 the values. The lone surrogate is the first half of a pair with nothing after it. The zero
    // byte that is allowed in data is refused in a string.
    const std::vector<std::pair<const char*, QByteArray>> rows{
        {"shared references expand libplist's tree", [] {
             // Object i refers to object i + 1 twice, so 41 small objects stand for more than 2^40
             // nodes once they are expanded.
             RawPlist raw;
             for (int i = 0; i < 40; ++i)
                 raw.objects.append(bytes({0xA2, i + 1, i + 1}));
             raw.objects.append(bytes({0x09}));
             return raw.bytes();
         }()},
        {"property list refers to itself", RawPlist({bytes({0xA1, 0x00})}).bytes()},
        {"20 nested property list arrays", [] {
             // With the empty array at the end this makes 21 levels, each used once, so depth
             // alone is at stake. An archive can still nest 64 arrays, because its uids link
             // objects in a flat list and do not nest the property list.
             RawPlist raw;
             for (int i = 0; i < 20; ++i)
                 raw.objects.append(bytes({0xA1, i + 1}));
             raw.objects.append(bytes({0xA0}));
             return raw.bytes();
         }()},
        {"array count beyond the file", RawPlist({bytes({0xAF, 0x13, 0x40, 0, 0, 0, 0, 0, 0, 0, 0x00})}).bytes()},
        {"data length beyond the file", RawPlist({bytes({0x4F, 0x12, 0x7f, 0xff, 0xff, 0xff})}).bytes()},
        {"object count beyond the table", [] {
             RawPlist raw({bytes({0x09})});
             // 2^62 offsets of two bytes each come to 2^63 bytes, which no longer fits in a signed
             // 64-bit number. A check that multiplies the two in that type would overflow.
             raw.count = quint64(1) << 62;
             return raw.bytes();
         }()},
        {"table beyond the file", [] {
             RawPlist raw({bytes({0x09})});
             // The trailer is well formed but places the table 2^30 bytes into a file that is far
             // shorter.
             raw.tableOffset = 1u << 30;
             return raw.bytes();
         }()},
        {"top object beyond the table", [] {
             RawPlist raw({bytes({0x09})});
             // There is one object, so 0 is the only valid position for the top.
             raw.top = 5;
             return raw.bytes();
         }()},
        {"reference beyond the table", RawPlist({bytes({0xA1, 0x07})}).bytes()},
        {"three-byte references", [] {
             RawPlist raw({bytes({0xA0})});
             // The array is empty and holds no references, so only the width given in the trailer
             // is wrong.
             raw.refSize = 3;
             return raw.bytes();
         }()},
        {"sixteen-byte integer", RawPlist({bytes({0x14, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}).bytes()},
        {"dictionary key not a string", RawPlist({bytes({0xD1, 0x01, 0x01}), bytes({0x10, 0x05})}).bytes()},
        {"duplicate dictionary keys",
         RawPlist({bytes({0xD2, 0x01, 0x01, 0x02, 0x02}), bytes({0x51, 'a'}), bytes({0x09})}).bytes()},
        {"lone surrogate", RawPlist({bytes({0x61, 0xD8, 0x00})}).bytes()},
        {"NUL in a string", RawPlist({bytes({0x52, 'a', 0})}).bytes()},
        {"set", RawPlist({bytes({0xC0})}).bytes()},
    };
    // Each row goes through the check by itself and through the full decode, and both must refuse
    // it. The name `bytes` hides the helper function inside this loop.
    for (const auto& [name, bytes] : rows) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(platform::isSafeBinaryPlist(bytes));
        EXPECT_FALSE(decode(bytes));
    }
}

// --- Rectangles ---

TEST(KeyedArchive, RectanglesUseThePlatformsText)
{
    // The fractions -20.5 and 0.25 are exact in binary, so the text stays short and the rectangle
    // read back can be compared for equality.
    const ArchiveValue value = platform::archiveRect(QRectF(10, -20.5, 300, 0.25));
    EXPECT_EQ(value.className(), QStringLiteral("NSValue"));
    EXPECT_EQ(value.field(QStringLiteral("NS.rectval")).toString(), QStringLiteral("{{10, -20.5}, {300, 0.25}}"));
    EXPECT_EQ(platform::unarchiveRect(value), QRectF(10, -20.5, 300, 0.25));

    // Wraps any text in a record of the right class and field, so that in the cases built with it
    // only the text decides.
    const auto withText = [](const QString& text) {
        ArchiveValue v = record(QStringLiteral("NSValue"));
        v.set(QStringLiteral("NS.rectval"), ArchiveValue::fromString(text));
        return v;
    };
    // The reader is freer than the writer about numbers: it takes an exponent, a missing leading
    // zero, a plus sign and a negative zero, which compares equal to 0.
    EXPECT_EQ(platform::unarchiveRect(withText(QStringLiteral("{{1e3, .5}, {+2, -0}}"))), QRectF(1000, 0.5, 2, 0));
    // The layout is strict: a missing space after a comma, a trailing space or an extra brace is
    // refused. So are values that are not finite, including 1e999, which is too large for a
    // double. The last text has an Arabic digit, which is a digit in Unicode but not in ASCII.
    for (const char* text : {"", "{{1, 2}, {3}}", "{{1, 2}, {3, 4}} ", "{{1,2},{3,4}}", "{{a, 2}, {3, 4}}",
                             "{{nan, 2}, {3, 4}}", "{{inf, 2}, {3, 4}}", "{{1e999, 2}, {3, 4}}", "{{1, 2}, {3, 4}}}",
                             "{{١, 2}, {3, 4}}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(platform::unarchiveRect(withText(QString::fromUtf8(text))));
    }
    ArchiveValue numberText = record(QStringLiteral("NSValue"));
    numberText.set(QStringLiteral("NS.rectval"), ArchiveValue::fromInt(1));
    // The field has to hold a string; a number is not converted to text.
    EXPECT_FALSE(platform::unarchiveRect(numberText));
    EXPECT_TRUE(platform::unarchiveRect(withText(QStringLiteral("{{1, 2}, {3, 4}}"))));
    // The text and the field name are right here, so the class alone causes the refusal. A bare
    // string with the same text is refused as well, since it is not a record.
    ArchiveValue otherClass = record(QStringLiteral("Settings"));
    otherClass.set(QStringLiteral("NS.rectval"), ArchiveValue::fromString(QStringLiteral("{{1, 2}, {3, 4}}")));
    EXPECT_FALSE(platform::unarchiveRect(otherClass));
    EXPECT_FALSE(platform::unarchiveRect(ArchiveValue::fromString(QStringLiteral("{{1, 2}, {3, 4}}"))));
}

} // namespace
