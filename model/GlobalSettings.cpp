/*
 * Keeps a dictionary of archived values in memory and maps plain Qt types onto it. The constructor
 * that takes a path loads the dictionary from that file, and synchronize writes it back whole. The
 * typed getters go through objectForKey and give nullopt for a missing key or an unsuitable value.
 * The typed setters wrap their value and go through setObject, which changes memory only, so a
 * change reaches the file with the next synchronize.
 */
#include "model/GlobalSettings.h"

#include "model/AppPaths.h"
#include "model/ArchiveFiles.h"
#include "model/UnreadableFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimeZone>

using platform::ArchiveValue;

namespace {

// 2001-01-01 00:00:00 UTC, the origin of archived dates.
QDateTime referenceDate()
{
    // The zone is given explicitly so that archived offsets do not depend on the machine's local
    // time.
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
}

// The name the dictionary is filed under inside the archive. Reading and writing must use the same
// one.
QString storeRootKey()
{
    return GlobalSettings::appName() + QStringLiteral(".settings");
}

} // namespace

QString GlobalSettings::appName()
{
    // The executable's own name, as the process is called, so a caller that
    // sets an application name for its windows does not move the store.
    static const QString name = [] {
        // applicationFilePath needs an application object; before there is one, the link in /proc
        // gives the executable.
        const QString executable = QCoreApplication::instance()
                                       ? QCoreApplication::applicationFilePath()
                                       : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        return QFileInfo(executable).fileName();
    }();
    return name;
}

QString GlobalSettings::savePath()
{
    static const QString path = preferencePanesFolder() + QLatin1Char('/') + appName() + QStringLiteral(".settings");
    return path;
}

QSet<QString> GlobalSettings::allowedClasses()
{
    QSet<QString> classes;
    for (const QStringList* names :
         {&platform::archive_classes::dictionaries, &platform::archive_classes::arrays,
          &platform::archive_classes::strings, &platform::archive_classes::dates, &platform::archive_classes::values})
        for (const QString& name : *names)
            classes.insert(name);
    return classes;
}

GlobalSettings* GlobalSettings::standardUserDefaults()
{
    // Created, and its file read, on the first call. It is not deleted here, so it stays usable
    // while other statics are destroyed at exit.
    static GlobalSettings* const instance = new GlobalSettings(savePath(), storeRootKey());
    return instance;
}

// Points at the standard store without reading it, so synchronize on such an object writes only
// the keys set on it.
GlobalSettings::GlobalSettings() : path_(savePath()), rootKey_(storeRootKey()), dicData_(ArchiveValue::dictionary())
{
}

GlobalSettings::GlobalSettings(const QString& path, const QString& rootKey)
    : path_(path), rootKey_(rootKey), dicData_(ArchiveValue::dictionary())
{
    const std::optional<ArchiveValue> stored = unarchiveObjectFromFile(rootKey_, path_, allowedClasses());
    // A root of another kind is treated like a failed read: the store keeps the empty dictionary
    // from the initializer list.
    if (stored && stored->kind() == ArchiveValue::Kind::Dictionary)
        dicData_ = *stored;
    else
        // The next synchronize would replace it with what this run knows.
        setAsideUnreadableFile(path_);
}

std::optional<ArchiveValue> GlobalSettings::objectForKey(const QString& key) const
{
    for (const ArchiveValue::Entry& entry : dicData_.entries())
        if (entry.first == key)
            return entry.second;
    return std::nullopt;
}

void GlobalSettings::setObject(const ArchiveValue& value, const QString& key)
{
    dicData_.insert(key, value);
}

bool GlobalSettings::synchronize()
{
    return archiveObjectToFile(dicData_, rootKey_, path_);
}

std::optional<QString> GlobalSettings::stringForKey(const QString& key) const
{
    const std::optional<ArchiveValue> value = objectForKey(key);
    if (!value || value->kind() != ArchiveValue::Kind::String)
        return std::nullopt;
    return value->toString();
}

std::optional<qint64> GlobalSettings::integerForKey(const QString& key) const
{
    const std::optional<ArchiveValue> value = objectForKey(key);
    if (!value || !value->isNumber())
        return std::nullopt;
    return value->toInt();
}

std::optional<bool> GlobalSettings::boolForKey(const QString& key) const
{
    const std::optional<ArchiveValue> value = objectForKey(key);
    // Accepts numbers in general rather than booleans alone, so an entry written by setInteger
    // passes too.
    if (!value || !value->isNumber())
        return std::nullopt;
    return value->toBool();
}

std::optional<QStringList> GlobalSettings::stringArrayForKey(const QString& key) const
{
    const std::optional<ArchiveValue> value = objectForKey(key);
    if (!value || value->kind() != ArchiveValue::Kind::Array)
        return std::nullopt;
    QStringList strings;
    for (const ArchiveValue& item : value->items()) {
        // One item that is not a string rejects the whole array, while an empty array gives an
        // empty list rather than nullopt.
        if (item.kind() != ArchiveValue::Kind::String)
            return std::nullopt;
        strings.append(item.toString());
    }
    return strings;
}

std::optional<QDateTime> GlobalSettings::dateForKey(const QString& key) const
{
    const std::optional<ArchiveValue> value = objectForKey(key);
    if (!value || value->kind() != ArchiveValue::Kind::Date)
        return std::nullopt;
    // Archived dates are seconds with a fraction: 1.5 becomes 1500 ms and so 2001-01-01
    // 00:00:01.500 UTC. The cast drops anything finer than a millisecond.
    return referenceDate().addMSecs(qint64(value->toDate() * 1000.0));
}

std::optional<QRectF> GlobalSettings::rectForKey(const QString& key) const
{
    const std::optional<ArchiveValue> value = objectForKey(key);
    if (!value)
        return std::nullopt;
    // The kind is not tested here; unarchiveRect decides whether the value is a rectangle.
    return platform::unarchiveRect(*value);
}

void GlobalSettings::setString(const QString& value, const QString& key)
{
    setObject(ArchiveValue::fromString(value), key);
}

void GlobalSettings::setInteger(qint64 value, const QString& key)
{
    setObject(ArchiveValue::fromInt(value), key);
}

void GlobalSettings::setBool(bool value, const QString& key)
{
    setObject(ArchiveValue::fromBool(value), key);
}

void GlobalSettings::setStringArray(const QStringList& value, const QString& key)
{
    setObject(archiveStringArray(value), key);
}

void GlobalSettings::setDate(const QDateTime& value, const QString& key)
{
    // The reverse of dateForKey: one minute and 250 ms after the origin is 60250 ms, stored as
    // 60.25. Earlier dates give negative numbers. An invalid date counts as 0 ms, so it reads back
    // as the origin itself.
    setObject(ArchiveValue::fromDate(double(referenceDate().msecsTo(value)) / 1000.0), key);
}

void GlobalSettings::setRect(const QRectF& value, const QString& key)
{
    setObject(platform::archiveRect(value), key);
}
