/*
 * Implements a tree of tagged values with copy-on-write storage, and a rectangle format built on
 * top of it. A value is a shared pointer to one record, with a null pointer standing for Null, and
 * the readers test the kind before they touch the record. Copies share the record until append,
 * insert or set changes one of them; these call detach first, so the other copies keep their
 * contents. Setters called on the wrong kind do nothing, and readers then give a fallback or
 * something empty.
 */
#include "platform/KeyedArchive.h"

#include "platform/PlistArchiveAccess.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace platform {

namespace {

// items() returns a reference, so a value of another kind needs an empty list that outlives the
// call.
const QList<ArchiveValue>& noItems()
{
    static const QList<ArchiveValue> empty;
    return empty;
}

const QList<ArchiveValue::Entry>& noEntries()
{
    static const QList<ArchiveValue::Entry> empty;
    return empty;
}

// The class chains the platform stores for its own classes.
QStringList classChain(const QString& name)
{
    static const QHash<QString, QStringList> chains{
        {QStringLiteral("NSArray"), {QStringLiteral("NSArray"), QStringLiteral("NSObject")}},
        {QStringLiteral("NSMutableArray"),
         {QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"), QStringLiteral("NSObject")}},
        {QStringLiteral("NSDictionary"), {QStringLiteral("NSDictionary"), QStringLiteral("NSObject")}},
        {QStringLiteral("NSMutableDictionary"),
         {QStringLiteral("NSMutableDictionary"), QStringLiteral("NSDictionary"), QStringLiteral("NSObject")}},
    };
    const auto it = chains.constFind(name);
    if (it != chains.constEnd())
        return *it;
    // Any other name is taken to derive directly from NSObject: "Settings" gives {"Settings",
    // "NSObject"}.
    return {name, QStringLiteral("NSObject")};
}

// NaN differs from itself under ==, which would make a value holding one unequal to its own deep
// copy.
bool sameReal(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

ArchiveValue::ArchiveValue() = default;

ArchiveValue ArchiveValue::fromBool(bool value)
{
    ArchiveValue v = ArchiveValueAccess::make(Kind::Bool);
    v.d_->boolean = value;
    return v;
}

ArchiveValue ArchiveValue::fromInt(qint64 value)
{
    ArchiveValue v = ArchiveValueAccess::make(Kind::Integer);
    v.d_->integer = value;
    return v;
}

ArchiveValue ArchiveValue::fromReal(double value)
{
    ArchiveValue v = ArchiveValueAccess::make(Kind::Real);
    v.d_->real = value;
    return v;
}

ArchiveValue ArchiveValue::fromString(const QString& value)
{
    ArchiveValue v = ArchiveValueAccess::make(Kind::String);
    v.d_->string = value;
    return v;
}

ArchiveValue ArchiveValue::fromData(const QByteArray& value)
{
    ArchiveValue v = ArchiveValueAccess::make(Kind::Data);
    v.d_->bytes = value;
    return v;
}

ArchiveValue ArchiveValue::fromDate(double secondsSince2001)
{
    // A date keeps its seconds in the same member as a real; only the kind separates them, so
    // toReal gives its fallback for a date.
    ArchiveValue v = ArchiveValueAccess::make(Kind::Date, {QStringLiteral("NSDate"), QStringLiteral("NSObject")});
    v.d_->real = secondsSince2001;
    return v;
}

ArchiveValue ArchiveValue::array(const QList<ArchiveValue>& items, const QString& className)
{
    ArchiveValue v = ArchiveValueAccess::make(Kind::Array, classChain(className));
    v.d_->items = items;
    return v;
}

ArchiveValue ArchiveValue::dictionary(const QList<Entry>& entries, const QString& className)
{
    ArchiveValue v = ArchiveValueAccess::make(Kind::Dictionary, classChain(className));
    // Going through insert merges duplicate keys: a=1, b=2, a=3 ends as a=3, b=2.
    for (const Entry& entry : entries)
        v.insert(entry.first, entry.second);
    return v;
}

ArchiveValue ArchiveValue::object(const QStringList& classes)
{
    return ArchiveValueAccess::make(Kind::Object, classes.isEmpty() ? QStringList{QStringLiteral("NSObject")} : classes);
}

ArchiveValue::Kind ArchiveValue::kind() const
{
    return d_ ? d_->kind : Kind::Null;
}

bool ArchiveValue::isNumber() const
{
    const Kind k = kind();
    return k == Kind::Bool || k == Kind::Integer || k == Kind::Real;
}

// Text is not parsed: the string "1" gives the fallback, as does Null.
bool ArchiveValue::toBool(bool fallback) const
{
    switch (kind()) {
    case Kind::Bool: return d_->boolean;
    case Kind::Integer: return d_->integer != 0;
    case Kind::Real: return d_->real != 0.0;
    default: return fallback;
    }
}

qint64 ArchiveValue::toInt(qint64 fallback) const
{
    switch (kind()) {
    case Kind::Bool: return d_->boolean ? 1 : 0;
    case Kind::Integer: return d_->integer;
    case Kind::Real: {
        // Converting a real outside the range is undefined; a file may hold any.
        const double r = std::trunc(d_->real);
        // NaN fails both range tests below, so it has to be caught before the cast.
        if (std::isnan(r))
            return fallback;
        // The bound is 2^63, which a double holds exactly while the largest qint64 is not
        // representable, hence >= here. 1e19 gives 9223372036854775807.
        if (r >= 9223372036854775808.0)
            return std::numeric_limits<qint64>::max();
        // Here the test is strict, because -2^63 is itself a valid qint64 and converts exactly.
        if (r < -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(r);
    }
    default: return fallback;
    }
}

double ArchiveValue::toReal(double fallback) const
{
    switch (kind()) {
    case Kind::Bool: return d_->boolean ? 1.0 : 0.0;
    // Beyond 2^53 neighbouring integers can merge: 9007199254740993 reads as 9007199254740992.
    case Kind::Integer: return double(d_->integer);
    case Kind::Real: return d_->real;
    default: return fallback;
    }
}

QString ArchiveValue::toString() const
{
    return kind() == Kind::String ? d_->string : QString();
}

QByteArray ArchiveValue::toData() const
{
    return kind() == Kind::Data ? d_->bytes : QByteArray();
}

double ArchiveValue::toDate() const
{
    return kind() == Kind::Date ? d_->real : 0.0;
}

const QList<ArchiveValue>& ArchiveValue::items() const
{
    return kind() == Kind::Array ? d_->items : noItems();
}

void ArchiveValue::append(const ArchiveValue& item)
{
    if (kind() != Kind::Array)
        return;
    detach();
    d_->items.append(item);
}

const QList<ArchiveValue::Entry>& ArchiveValue::entries() const
{
    return kind() == Kind::Dictionary ? d_->entries : noEntries();
}

// Entries and fields live in the same list, so the kind test here and in set() keeps each setter
// to its own kind of value.
void ArchiveValue::insert(const QString& key, const ArchiveValue& value)
{
    if (kind() == Kind::Dictionary)
        setEntry(key, value);
}

// A date also has a class chain, but its name is visible through classes() only.
QString ArchiveValue::className() const
{
    const Kind k = kind();
    if (k != Kind::Array && k != Kind::Dictionary && k != Kind::Object)
        return QString();
    return d_->classes.value(0);
}

QStringList ArchiveValue::classes() const
{
    return d_ ? d_->classes : QStringList();
}

void ArchiveValue::set(const QString& key, const ArchiveValue& value)
{
    if (kind() == Kind::Object)
        setEntry(key, value);
}

// Dictionary entries and object fields share one list: an equal key is
// replaced in place, so the stored order stays the order of first setting.
void ArchiveValue::setEntry(const QString& key, const ArchiveValue& value)
{
    // This has to precede the loop: a reference taken into the shared record would change every
    // copy. After b = a, setting a key in b leaves a as it was.
    detach();
    for (Entry& entry : d_->entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    d_->entries.append({key, value});
}

bool ArchiveValue::has(const QString& key) const
{
    for (const Entry& entry : fields()) {
        if (entry.first == key)
            return true;
    }
    return false;
}

// A missing field and one stored as Null look the same here; has() tells them apart.
ArchiveValue ArchiveValue::field(const QString& key) const
{
    for (const Entry& entry : fields()) {
        if (entry.first == key)
            return entry.second;
    }
    return ArchiveValue();
}

const QList<ArchiveValue::Entry>& ArchiveValue::fields() const
{
    return kind() == Kind::Object ? d_->entries : noEntries();
}

bool ArchiveValue::operator==(const ArchiveValue& other) const
{
    // Shared storage is equal without a walk through the tree. Two values without a record also
    // end here, before the dereference below.
    if (d_ == other.d_)
        return true;
    // Numbers are not converted for comparison: Integer 1 and Real 1.0 are unequal.
    if (kind() != other.kind())
        return false;
    const Data& a = *d_;
    const Data& b = *other.d_;
    switch (a.kind) {
    case Kind::Null: return true;
    case Kind::Bool: return a.boolean == b.boolean;
    case Kind::Integer: return a.integer == b.integer;
    case Kind::Real:
    case Kind::Date: return sameReal(a.real, b.real);
    case Kind::String: return a.string == b.string;
    case Kind::Data: return a.bytes == b.bytes;
    // The class chain counts too, so an NSArray and an NSMutableArray with the same items differ.
    case Kind::Array: return a.classes == b.classes && a.items == b.items;
    case Kind::Dictionary:
    case Kind::Object: return a.classes == b.classes && a.entries == b.entries;
    }
    return false;
}

// The copy is one level deep: nested values go on sharing their records and keep their identity. A
// sole owner is changed in place and keeps its own identity as well.
void ArchiveValue::detach()
{
    if (d_ && d_.use_count() > 1)
        d_ = std::make_shared<Data>(*d_);
}


// Rectangles

namespace {

// The platform's code for a rectangle among the structures an NSValue holds.
constexpr qint64 kRectValueType = 3;

// The shortest digits that read back as the same double, so a rectangle survives the trip through
// text. Very large or small values take an exponent, which the pattern in unarchiveRect accepts.
QString rectNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

ArchiveValue archiveRect(const QRectF& rect)
{
    ArchiveValue value = ArchiveValue::object({QStringLiteral("NSValue"), QStringLiteral("NSObject")});
    // A rectangle at 12.5, 20 of size 64 by 48 becomes "{{12.5, 20}, {64, 48}}".
    value.set(QStringLiteral("NS.rectval"), ArchiveValue::fromString(QStringLiteral("{{%1, %2}, {%3, %4}}")
                                                                        .arg(rectNumber(rect.x()), rectNumber(rect.y()),
                                                                             rectNumber(rect.width()),
                                                                             rectNumber(rect.height()))));
    value.set(QStringLiteral("NS.special"), ArchiveValue::fromInt(kRectValueType));
    return value;
}

std::optional<QRectF> unarchiveRect(const ArchiveValue& value)
{
    // className() is the first name in the chain, so a class merely derived from NSValue is
    // refused.
    if (value.kind() != ArchiveValue::Kind::Object || value.className() != QLatin1String("NSValue"))
        return std::nullopt;
    const ArchiveValue text = value.field(QStringLiteral("NS.rectval"));
    if (text.kind() != ArchiveValue::Kind::String)
        return std::nullopt;
    // The single arg() fills all four places with one number pattern. Its inner groups do not
    // capture, so captures 1 to 4 are x, y, width and height.
    static const QRegularExpression form(QStringLiteral(
        "^\\{\\{(%1), (%1)\\}, \\{(%1), (%1)\\}\\}$").arg(QStringLiteral("[-+]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?")));
    const QRegularExpressionMatch match = form.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;
    double numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = match.captured(i + 1).toDouble(&ok);
        // The pattern already excludes "inf" and "nan", but a number such as 1e999 fits it and is
        // too large for a double.
        if (!ok || !std::isfinite(numbers[i]))
            return std::nullopt;
    }
    return QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

} // namespace platform
