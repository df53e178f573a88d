#pragma once
// The persistent user settings: one Settings object per process
// (appSettings), stored as the keyed archive "Fernhollow.settings" under the
// root key "_Settings".
//
// Threads: workers read the scalar and string fields (the folder loader reads
// isShowingHiddenItems, the size calculator isCalcPkgSize), so those accessors
// are atomic. The lists are changed in place, and only on the main thread.
#include "model/Bookmark.h"
#include "model/FileViewSetting.h"
#include "model/Hotkey.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>

namespace platform {
class ArchiveValue;
}

class Settings {
public:
    // The defaults only.
    Settings();
    // The defaults without the desktop's look-ups or the store, which must
    // not run before main(): the instance appSettings points to before
    // start-up, and the base that decoding overwrites.
    struct PreStartupTag {};
    explicit Settings(PreStartupTag);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Decoding. initWithCoderSafe sets the defaults, then (with a coder)
    // reads the archived keys and fills what is still absent. A key holding
    // the wrong type refuses the whole record: the result is false and this
    // object is left holding the defaults. initWithCoder is the same with a
    // coder that must be given.
    bool initWithCoderSafe(const platform::ArchiveValue* coder);
    bool initWithCoder(const platform::ArchiveValue& coder);
    // A new Settings decoded from an archived "Settings" object, or null when
    // the object is refused.
    static std::unique_ptr<Settings> fromCoder(const platform::ArchiveValue& coder);
    // Writes the archived keys into an object of class "Settings".
    void encodeWithCoder(platform::ArchiveValue& coder) const;

    // Lists (main thread only; callers change them in place).
    QList<FileViewSetting>& leftPaneViews() { return leftPaneViews_; }
    const QList<FileViewSetting>& leftPaneViews() const { return leftPaneViews_; }
    void setLeftPaneViews(const QList<FileViewSetting>& value) { leftPaneViews_ = value; }
    QList<FileViewSetting>& rightPaneViews() { return rightPaneViews_; }
    const QList<FileViewSetting>& rightPaneViews() const { return rightPaneViews_; }
    void setRightPaneViews(const QList<FileViewSetting>& value) { rightPaneViews_ = value; }
    QStringList& filters() { return filters_; }
    const QStringList& filters() const { return filters_; }
    void setFilters(const QStringList& value) { filters_ = value; }
    QList<Bookmark>& bookmarks() { return bookmarks_; }
    const QList<Bookmark>& bookmarks() const { return bookmarks_; }
    void setBookmarks(const QList<Bookmark>& value) { bookmarks_ = value; }
    QStringList& locations() { return locations_; }
    const QStringList& locations() const { return locations_; }
    void setLocations(const QStringList& value) { locations_ = value; }
    // Absent until the archive or the shell's default table provides one.
    std::optional<QList<Hotkey>>& hotKeys() { return hotKeys_; }
    const std::optional<QList<Hotkey>>& hotKeys() const { return hotKeys_; }
    void setHotKeys(const std::optional<QList<Hotkey>>& value) { hotKeys_ = value; }
    // Security-scoped bookmark data of the folders granted in the sandboxed edition.
    QList<QByteArray>& bookmarkLocations() { return bookmarkLocations_; }
    const QList<QByteArray>& bookmarkLocations() const { return bookmarkLocations_; }
    void setBookmarkLocations(const QList<QByteArray>& value) { bookmarkLocations_ = value; }

    // Strings (any thread).
    QString textEditorPath() const;
    void setTextEditorPath(const QString& value);
    QString compressCommand() const;
    void setCompressCommand(const QString& value);
    QString uncompressCommand() const;
    void setUncompressCommand(const QString& value);
    // ";"-separated lower-case extensions that open in the preview window.
    QString previewOpenTypes() const;
    void setPreviewOpenTypes(const QString& value);

    // Scalars (any thread).
    bool isShowingHiddenItems() const { return isShowingHiddenItems_.load(); }
    void setIsShowingHiddenItems(bool value) { isShowingHiddenItems_.store(value); }
    bool isThumbnailLoad() const { return isThumbnailLoad_.load(); }
    void setIsThumbnailLoad(bool value) { isThumbnailLoad_.store(value); }
    bool isShowingTree() const { return isShowingTree_.load(); }
    void setIsShowingTree(bool value) { isShowingTree_.store(value); }
    bool isSmallTool() const { return isSmallTool_.load(); }
    void setIsSmallTool(bool value) { isSmallTool_.store(value); }
    bool isCalcPkgSize() const { return isCalcPkgSize_.load(); }
    void setIsCalcPkgSize(bool value) { isCalcPkgSize_.store(value); }
    bool justAddedFirst() const { return justAddedFirst_.load(); }
    void setJustAddedFirst(bool value) { justAddedFirst_.store(value); }
    qint64 leftSelTab() const { return leftSelTab_.load(); }
    void setLeftSelTab(qint64 value) { leftSelTab_.store(value); }
    qint64 rightSelTab() const { return rightSelTab_.load(); }
    void setRightSelTab(qint64 value) { rightSelTab_.store(value); }
    bool initLeft() const { return initLeft_.load(); }
    void setInitLeft(bool value) { initLeft_.store(value); }
    // Pane and tree widths in percent of the window.
    qint64 leftWidth() const { return leftWidth_.load(); }
    void setLeftWidth(qint64 value) { leftWidth_.store(value); }
    qint64 centerWidth() const { return centerWidth_.load(); }
    void setCenterWidth(qint64 value) { centerWidth_.store(value); }
    qint64 rightWidth() const { return rightWidth_.load(); }
    void setRightWidth(qint64 value) { rightWidth_.store(value); }
    bool isThumbnailViewAuto() const { return isThumbnailViewAuto_.load(); }
    void setIsThumbnailViewAuto(bool value) { isThumbnailViewAuto_.store(value); }
    double sizeOfThumbnail() const { return sizeOfThumbnail_.load(); }
    void setSizeOfThumbnail(double value) { sizeOfThumbnail_.store(value); }

private:
    // The object fields as decoded, each absent until read.
    struct ObjectFields;
    void setDefaults();
    bool decode(const platform::ArchiveValue& coder, ObjectFields& objects);
    void fillAbsent(ObjectFields& objects);

    QList<FileViewSetting> leftPaneViews_;
    QList<FileViewSetting> rightPaneViews_;
    QStringList filters_;
    QList<Bookmark> bookmarks_;
    QStringList locations_;
    std::optional<QList<Hotkey>> hotKeys_;
    QList<QByteArray> bookmarkLocations_;

    mutable QMutex stringLock_;
    QString textEditorPath_;
    QString compressCommand_;
    QString uncompressCommand_;
    QString previewOpenTypes_;

    std::atomic<bool> isShowingHiddenItems_{false};
    std::atomic<bool> isThumbnailLoad_{true};
    std::atomic<bool> isShowingTree_{false};
    std::atomic<bool> isSmallTool_{false};
    std::atomic<bool> isCalcPkgSize_{true};
    std::atomic<bool> justAddedFirst_{true};
    std::atomic<qint64> leftSelTab_{0};
    std::atomic<qint64> rightSelTab_{0};
    std::atomic<bool> initLeft_{true};
    std::atomic<qint64> leftWidth_{42};
    std::atomic<qint64> centerWidth_{16};
    std::atomic<qint64> rightWidth_{42};
    std::atomic<bool> isThumbnailViewAuto_{false};
    std::atomic<double> sizeOfThumbnail_{0.333};
};

// The process's settings. Never null: until start-up installs the loaded
// settings it points to an instance holding the defaults.
extern Settings* appSettings;

// The classes a settings archive may hold.
QSet<QString> settingsArchiveClasses();

// The settings archive file: the object under "_Settings", or a new Settings
// with the defaults when the file is missing, damaged, foreign or refused.
std::unique_ptr<Settings> loadSettings(const QString& path);
// The same, but null when the file does not give a Settings.
std::unique_ptr<Settings> readSettingsFile(const QString& path);
// Writes the archive atomically; false (and the previous file kept) on failure.
bool saveSettings(const Settings& settings, const QString& path);

// The default hotkey table file: a mutable array of Hotkey under
// "DefaultHotkeys". Reading gives nothing for a missing or refused file.
bool writeDefaultHotkeys(const QList<Hotkey>& hotkeys, const QString& path);
std::optional<QList<Hotkey>> readDefaultHotkeys(const QString& path);

class GlobalSettings;
// Process-wide values taken from the GlobalSettings store when the settings
// type is first used (the first Settings made, loadSettings, or the first
// call of frequentApps or currentFileJobAniImage); main thread.
void setUpSettingsType();
// Takes the process-wide values from the given store; setUpSettingsType
// calls it once with the standard store. A value the store lacks (or holds
// with the wrong type) leaves the current one.
void setUpSettingsTypeFrom(const GlobalSettings& store);

// The Open With history, most recent first (main thread).
QStringList& frequentApps();
// The chunk size of file copies and compares: 2^(n+1) MiB for the stored
// index n of 0 to 4, else 4 MiB. Any thread; it never triggers the set-up.
quint64 copyBufferBytes();
void setCopyBufferBytes(quint64 bytes);
// 2^(n+1) MiB for an index of 0 to 4; nothing for any other index.
std::optional<quint64> copyBufferBytesForIndex(qint64 index);
// The name of the file-job animation set, "running_man" by default (main thread).
QString currentFileJobAniImage();
void setCurrentFileJobAniImage(const QString& name);
