#pragma once
// A small process-wide store of named values kept outside Settings (the
// main window's frame, the Open With history, the copy-buffer size index,
// the job animation's name, the console and recommendation panels' options).
// It survives the reset of all settings: its file lives in its own folder.
//
// Values live in memory; nothing reaches the file before synchronize(). The
// file "<process name>.settings" is a keyed archive whose root key is that
// same file name and whose root object is the dictionary of values.
// Main thread only; no lock.
#include "platform/KeyedArchive.h"

#include <QDateTime>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class GlobalSettings {
public:
    // The process's store, made on first use from the file at savePath().
    static GlobalSettings* standardUserDefaults();

    // The process name: the executable's base name ("fernhollow"), not the
    // application name a caller may have set.
    static QString appName();
    // preferencePanesFolder() joined with "<appName>.settings".
    static QString savePath();
    // The classes the store's file may hold.
    static QSet<QString> allowedClasses();

    // An empty store writing to savePath() under "<appName>.settings".
    GlobalSettings();
    // A store over another file and root key, read now; it starts empty when
    // the file is missing, damaged, foreign or holds no dictionary there.
    GlobalSettings(const QString& path, const QString& rootKey);

    std::optional<platform::ArchiveValue> objectForKey(const QString& key) const;
    // Stores or replaces the value, in memory only.
    void setObject(const platform::ArchiveValue& value, const QString& key);
    // Writes the whole dictionary atomically; false (the previous file kept)
    // when the write failed.
    bool synchronize();

    // Typed reads: nothing when the key is absent or holds another type.
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<qint64> integerForKey(const QString& key) const; // any number
    std::optional<bool> boolForKey(const QString& key) const;      // any number
    std::optional<QStringList> stringArrayForKey(const QString& key) const; // every item a string
    std::optional<QDateTime> dateForKey(const QString& key) const;
    std::optional<QRectF> rectForKey(const QString& key) const;

    void setString(const QString& value, const QString& key);
    void setInteger(qint64 value, const QString& key);
    void setBool(bool value, const QString& key);
    void setStringArray(const QStringList& value, const QString& key);
    void setDate(const QDateTime& value, const QString& key);
    void setRect(const QRectF& value, const QString& key);

    // The whole dictionary (a Dictionary value).
    const platform::ArchiveValue& dicData() const { return dicData_; }

private:
    QString path_;
    QString rootKey_;
    platform::ArchiveValue dicData_;
};
