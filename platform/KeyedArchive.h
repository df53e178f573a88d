#pragma once
// The keyed archive: one object graph stored as a binary property list
// ("bplist00") in the keyed-archiver form ($archiver "NSKeyedArchiver",
// $version 100000, $top, $objects with "$null" first, UID references, and
// $class records naming $classname and $classes).
//
// Records (settings, themes, hotkeys) encode themselves into an
// ArchiveValue tree; encodeKeyedArchive flattens the tree into $objects.
// decodeKeyedArchive rebuilds the tree and refuses anything it cannot trust:
// a bad UID, count, length or nesting depth, a cycle, or any class outside
// the caller's list. A refused archive reads as nothing.
#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

class ArchiveValue {
public:
    enum class Kind { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary, Object };
    using Entry = std::pair<QString, ArchiveValue>;

    ArchiveValue(); // Null

    static ArchiveValue fromBool(bool value);
    static ArchiveValue fromInt(qint64 value);
    static ArchiveValue fromReal(double value);
    static ArchiveValue fromString(const QString& value);
    static ArchiveValue fromData(const QByteArray& value);
    // Seconds since 2001-01-01 00:00:00 UTC, stored as an "NSDate" with "NS.time".
    static ArchiveValue fromDate(double secondsSince2001);
    // Arrays are stored as "NS.objects" of the given class.
    static ArchiveValue array(const QList<ArchiveValue>& items = {},
                              const QString& className = QStringLiteral("NSMutableArray"));
    // Dictionaries with string keys are stored as "NS.keys" and "NS.objects".
    static ArchiveValue dictionary(const QList<Entry>& entries = {},
                                   const QString& className = QStringLiteral("NSMutableDictionary"));
    // An object of a record class; classes lists the class chain, most derived
    // first ({"Settings", "NSObject"}). Fields are added with set().
    static ArchiveValue object(const QStringList& classes);

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }

    // Scalars. Numbers convert among themselves as NSNumber does (a boolean
    // reads as 0 or 1, a real truncates toward zero for toInt); other kinds
    // give the fallback.
    bool isNumber() const; // Bool, Integer or Real
    bool toBool(bool fallback = false) const;
    qint64 toInt(qint64 fallback = 0) const;
    double toReal(double fallback = 0.0) const;
    QString toString() const;    // "" unless String
    QByteArray toData() const;   // empty unless Data
    double toDate() const;       // 0 unless Date

    // Array items; empty unless Array (or a decoded "NS.objects").
    const QList<ArchiveValue>& items() const;
    void append(const ArchiveValue& item);
    // Dictionary entries in stored order; empty unless Dictionary.
    const QList<Entry>& entries() const;
    void insert(const QString& key, const ArchiveValue& value); // replaces an equal key

    // The $classname of an Array, Dictionary or Object ("" otherwise), and the
    // whole $classes chain.
    QString className() const;
    QStringList classes() const;

    // Object fields, in the order they were set (the encode order).
    void set(const QString& key, const ArchiveValue& value);
    bool has(const QString& key) const;
    // The field's value, or a Null value when the field is missing.
    ArchiveValue field(const QString& key) const;
    const QList<Entry>& fields() const;

    // Deep equality (kind, class chain, values, order of fields and entries).
    bool operator==(const ArchiveValue& other) const;
    bool operator!=(const ArchiveValue& other) const { return !(*this == other); }

    // Copies share their storage until one of them changes; values that share
    // it have the same identity. The archive stores such a value once, and a
    // decoded value referenced from several places shares one storage.
    const void* identity() const { return d_.get(); }

private:
    friend struct ArchiveValueAccess;
    struct Data;
    std::shared_ptr<Data> d_;
    void detach();
    void setEntry(const QString& key, const ArchiveValue& value);
};

// Builds the whole archive: root stored under rootKey in $top. A record's own
// booleans, integers and reals are stored in place, everything else by UID,
// a Null field as UID 0; values that share storage are stored once. Text is
// stored up to its first NUL character, which property-list strings cannot hold.
QByteArray encodeKeyedArchive(const QString& rootKey, const ArchiveValue& root);

// Reads an archive made by encodeKeyedArchive or by the platform's archiver.
// allowedClasses names every $classname that may occur ("NSMutableArray",
// "Settings", ...); plain strings, numbers, booleans and data need no entry.
// Returns nothing for anything damaged, foreign, refused, without rootKey or
// with $null as its root. The file may hold at most 64 MiB and the decoded
// tree at most 64 levels and 262144 values (a value referenced from several
// places counts at each); a value referenced again is shared, not copied.
std::optional<ArchiveValue> decodeKeyedArchive(const QByteArray& bytes, const QString& rootKey,
                                               const QSet<QString>& allowedClasses);

// Class names of the platform's collection and value classes, for the lists
// that callers pass to decodeKeyedArchive.
namespace archive_classes {
inline const QStringList arrays{QStringLiteral("NSArray"), QStringLiteral("NSMutableArray")};
inline const QStringList dictionaries{QStringLiteral("NSDictionary"), QStringLiteral("NSMutableDictionary")};
inline const QStringList strings{QStringLiteral("NSString"), QStringLiteral("NSMutableString")};
inline const QStringList data{QStringLiteral("NSData"), QStringLiteral("NSMutableData")};
inline const QStringList dates{QStringLiteral("NSDate")};
inline const QStringList values{QStringLiteral("NSValue")};
} // namespace archive_classes

// A rectangle as the platform stores it: an "NSValue" whose "NS.rectval" is
// "{{x, y}, {w, h}}" (shortest exact numbers) and whose "NS.special" is 3, the
// platform's code for a rectangle. unarchiveRect takes exactly that text with
// four finite numbers and gives nothing for anything else.
ArchiveValue archiveRect(const QRectF& rect);
std::optional<QRectF> unarchiveRect(const ArchiveValue& value);

} // namespace platform
