/*
 * Holds the user's settings, converts them to and from a keyed archive, and keeps a few
 * process-wide values read from GlobalSettings. Loading sets plain defaults, decodes the archive
 * into temporary fields, regains folder access and finally fills in whatever the archive lacked; a
 * file that cannot be used gives a fresh default object instead. Saving builds an archive object
 * under the same keys and root key that loading expects. The four text settings are shared under
 * stringLock_, while the process-wide values are set up once, before the first regular Settings
 * object is made. The default hotkey table has its own file and root key.
 */
#include "model/Settings.h"

#include "model/ArchiveFiles.h"
#include "model/FolderAccess.h"
#include "model/GlobalSettings.h"
#include "platform/DefaultApps.h"
#include "platform/KeyedArchive.h"
#include "util/PathHelpers.h"

#include <QDir>
#include <QMutexLocker>
#include <mutex>

using platform::ArchiveValue;

namespace {

// Reading and writing both use this key, so changing it makes existing settings files unreadable
// and loadSettings falls back to defaults.
const QString kRootKey = QStringLiteral("_Settings");
const QString kDefaultPreviewOpenTypes = QStringLiteral(
    "jpg;jpeg;png;gif;tif;tiff;bmp;ico;icns;cur;xbm;psd;ai;eps;heic;svg;mov;mp4;m4v;mp3;m4a;txt;rtf;");
const QString kFallbackTextEditor = QStringLiteral("/usr/share/applications/org.gnome.TextEditor.desktop");
constexpr quint64 kMiB = 1024 * 1024;
// This equals the size for index 1 in copyBufferBytesForIndex, and it stays in force when the
// store holds no usable index.
constexpr quint64 kDefaultCopyBufferBytes = 4 * kMiB;

// Asks the desktop for its plain-text application, so it must not run during static start-up; the
// pre-startup constructor uses the fallback path directly.
QString defaultTextEditorPath()
{
    const QString path = platform::defaultApplicationFileForType(QStringLiteral("text/plain"));
    return path.isEmpty() ? kFallbackTextEditor : path;
}

// A record class's archive object: its class, then NSObject.
template <class Record>
ArchiveValue archiveRecord(const Record& record, const QString& className)
{
    ArchiveValue object = ArchiveValue::object({className, QStringLiteral("NSObject")});
    record.encodeWithCoder(object);
    return object;
}

// Keeps the order of the records, and an empty list becomes an empty array rather than nothing, so
// it reads back as empty and not as missing.
template <class Record>
ArchiveValue archiveRecords(const QList<Record>& records, const QString& className)
{
    ArchiveValue array = ArchiveValue::array();
    for (const Record& record : records)
        array.append(archiveRecord(record, className));
    return array;
}

// The values set up with the settings type.
std::once_flag g_setUpOnce;
// Atomic, so the size can be read and replaced from different threads without a lock.
std::atomic<quint64> g_copyBufferBytes{kDefaultCopyBufferBytes};
QStringList g_frequentApps;
QString g_currentFileJobAniImage = QStringLiteral("running_man");

// Before start-up: the defaults, made without the desktop's look-ups (which
// must not run before main() sets up the process).
Settings g_preStartupSettings{Settings::PreStartupTag{}};

} // namespace

// Constant-initialised, so it is never null even during static start-up.
Settings* appSettings = &g_preStartupSettings;

// A null coder means there is no archive: the object takes its defaults and then the values
// fillAbsent supplies, including the desktop's text editor.
Settings::Settings()
{
    setUpSettingsType();
    initWithCoderSafe(nullptr);
}

// Fills by hand what fillAbsent would otherwise supply, with each pane opened on the home folder.
// The strings are set without the lock because no other thread can know the object yet.
Settings::Settings(PreStartupTag)
{
    setDefaults();
    leftPaneViews_ = {FileViewSetting(QDir::homePath())};
    rightPaneViews_ = {FileViewSetting(QDir::homePath())};
    textEditorPath_ = kFallbackTextEditor;
    compressCommand_ = QStringLiteral("compress");
    uncompressCommand_ = QStringLiteral("uncompress");
}

// Resets every field to a value that needs no look-up. The lists, the editor path and the two
// commands are left empty here and get their real defaults afterwards, from fillAbsent or the
// pre-startup constructor.
void Settings::setDefaults()
{
    leftPaneViews_.clear();
    rightPaneViews_.clear();
    filters_.clear();
    bookmarks_.clear();
    locations_.clear();
    hotKeys_.reset();
    bookmarkLocations_.clear();
    {
        // The inner block releases the lock as soon as the strings are set; the remaining fields
        // are not guarded by it.
        QMutexLocker lock(&stringLock_);
        textEditorPath_.clear();
        compressCommand_.clear();
        uncompressCommand_.clear();
        previewOpenTypes_ = kDefaultPreviewOpenTypes.toLower();
    }
    isShowingHiddenItems_ = false;
    isThumbnailLoad_ = true;
    isShowingTree_ = false;
    isSmallTool_ = false;
    isCalcPkgSize_ = true;
    justAddedFirst_ = true;
    leftSelTab_ = 0;
    rightSelTab_ = 0;
    initLeft_ = true;
    // The three default widths add up to 100: 42 + 16 + 42.
    leftWidth_ = 42;
    centerWidth_ = 16;
    rightWidth_ = 42;
    isThumbnailViewAuto_ = false;
    sizeOfThumbnail_ = 0.333;
}

bool Settings::initWithCoder(const ArchiveValue& coder)
{
    return initWithCoderSafe(&coder);
}

// Holds the decoded lists and strings between decode and fillAbsent. An empty optional means the
// archive gave no value, which differs from a value that is present but empty.
struct Settings::ObjectFields {
    std::optional<QList<FileViewSetting>> leftPaneViews;
    std::optional<QList<FileViewSetting>> rightPaneViews;
    std::optional<QStringList> filters;
    std::optional<QList<Bookmark>> bookmarks;
    std::optional<QStringList> locations;
    std::optional<QList<Hotkey>> hotKeys;
    std::optional<QString> textEditorPath;
    std::optional<QString> compressCommand;
    std::optional<QString> uncompressCommand;
    std::optional<QList<QByteArray>> bookmarkLocations;
};

// The steps depend on their order: defaults first, because decode overwrites only some of them,
// and fillAbsent last, because it needs the outcome of decode. Even when the archive is refused
// the object ends complete and usable, and only the return value tells the caller.
bool Settings::initWithCoderSafe(const ArchiveValue* coder)
{
    setDefaults();
    ObjectFields objects;
    const bool accepted = !coder || decode(*coder, objects);
    if (!accepted) {
        setDefaults();
        // Emptying the fields makes fillAbsent treat a refused archive exactly like a missing one.
        objects = ObjectFields();
    }
    // Regains the folders granted in the sandboxed edition.
    startAccessingBookmarks(objects.bookmarkLocations ? &*objects.bookmarkLocations : nullptr);
    fillAbsent(objects);
    return accepted;
}

std::unique_ptr<Settings> Settings::fromCoder(const ArchiveValue& coder)
{
    setUpSettingsType();
    // initWithCoder sets every default itself; the cheap constructor spares
    // a second round of the desktop's look-ups.
    std::unique_ptr<Settings> settings(new Settings(PreStartupTag{}));
    // A refused archive discards the new object, so the caller gets either settings read from the
    // archive or null, not defaults passed off as saved settings.
    if (!settings->initWithCoder(coder))
        return nullptr;
    return settings;
}

// Reads every key first and changes the object only when the whole record
// is accepted, so a refused archive leaves no half-read state behind.
bool Settings::decode(const ArchiveValue& coder, ObjectFields& objects)
{
    ArchiveFieldReader in(coder);
    ObjectFields read;
    const QString tabClass = QStringLiteral("FileViewSetting");
    read.leftPaneViews = in.objectArray<FileViewSetting>(QStringLiteral("leftPaneViews"), tabClass);
    read.rightPaneViews = in.objectArray<FileViewSetting>(QStringLiteral("rightPaneViews"), tabClass);
    read.filters = in.stringArray(QStringLiteral("filters"));
    read.bookmarks = in.objectArray<Bookmark>(QStringLiteral("bookmarks"), QStringLiteral("Bookmark"));
    read.locations = in.stringArray(QStringLiteral("locations"));
    // Older releases stored another format under "hotKeys"; it is not read.
    read.hotKeys = in.objectArray<Hotkey>(QStringLiteral("hotKeys_Ver.5"), QStringLiteral("Hotkey"));
    read.textEditorPath = in.string(QStringLiteral("textEditorPath"));
    read.compressCommand = in.string(QStringLiteral("compressCommand"));
    read.uncompressCommand = in.string(QStringLiteral("uncompressCommand"));
    // From here to rightWidth the results are assigned unconditionally once the archive is
    // accepted, so the values from setDefaults do not survive for these fields. A new key needs
    // the contains() check used further down if older archives are to keep its default.
    const bool showingHidden = in.boolean(QStringLiteral("isShowingHiddenItems"));
    const bool showingTree = in.boolean(QStringLiteral("isShowingTree"));
    const bool smallTool = in.boolean(QStringLiteral("isSmallTool"));
    const bool calcPkgSize = in.boolean(QStringLiteral("isCalcPkgSize"));
    const qint64 leftSelTab = in.integer(QStringLiteral("leftSelTab"));
    const qint64 rightSelTab = in.integer(QStringLiteral("rightSelTab"));
    const bool initLeft = in.boolean(QStringLiteral("initLeft"));
    const qint64 leftWidth = in.integer(QStringLiteral("leftWidth"));
    const qint64 centerWidth = in.integer(QStringLiteral("centerWidth"));
    const qint64 rightWidth = in.integer(QStringLiteral("rightWidth"));
    read.bookmarkLocations = in.dataArray(QStringLiteral("bookmarkLocations"));

    // Keys added by later releases keep their defaults when an older
    // archive lacks them.
    std::optional<QString> previewOpenTypes;
    if (in.contains(QStringLiteral("previewOpenTypes_Ver.5")))
        previewOpenTypes = in.string(QStringLiteral("previewOpenTypes_Ver.5"));
    std::optional<bool> thumbnailViewAuto;
    if (in.contains(QStringLiteral("isThumbnailViewAuto_Ver.5.6")))
        thumbnailViewAuto = in.boolean(QStringLiteral("isThumbnailViewAuto_Ver.5.6"));
    std::optional<bool> thumbnailLoad;
    if (in.contains(QStringLiteral("isThumbnailLoad")))
        thumbnailLoad = in.boolean(QStringLiteral("isThumbnailLoad"));
    std::optional<double> sizeOfThumbnail;
    // Narrowed to single precision just as encodeWithCoder does when writing, so a saved size
    // reads back as the same number.
    if (in.contains(QStringLiteral("sizeOfThumbnail")))
        sizeOfThumbnail = double(float(in.real(QStringLiteral("sizeOfThumbnail"))));
    std::optional<bool> justAdded;
    if (in.contains(QStringLiteral("justAddedFirst")))
        justAdded = in.boolean(QStringLiteral("justAddedFirst"));

    // One check covers all the reads above. Nothing in this object has changed up to this point,
    // so returning here leaves it as it was.
    if (!in.ok())
        return false;

    objects = std::move(read);
    if (previewOpenTypes) {
        // The lock is held only for this assignment; the other strings travel through objects and
        // are stored by fillAbsent.
        QMutexLocker lock(&stringLock_);
        previewOpenTypes_ = *previewOpenTypes;
    }
    isShowingHiddenItems_ = showingHidden;
    isShowingTree_ = showingTree;
    isSmallTool_ = smallTool;
    isCalcPkgSize_ = calcPkgSize;
    leftSelTab_ = leftSelTab;
    rightSelTab_ = rightSelTab;
    initLeft_ = initLeft;
    leftWidth_ = leftWidth;
    centerWidth_ = centerWidth;
    rightWidth_ = rightWidth;
    if (thumbnailViewAuto)
        isThumbnailViewAuto_ = *thumbnailViewAuto;
    if (thumbnailLoad)
        isThumbnailLoad_ = *thumbnailLoad;
    if (sizeOfThumbnail)
        sizeOfThumbnail_ = *sizeOfThumbnail;
    if (justAdded)
        justAddedFirst_ = *justAdded;
    return true;
}

// An empty list read from the archive is kept; only a missing one takes the
// default. hotKeys stays absent: the shell then installs the default table.
void Settings::fillAbsent(ObjectFields& objects)
{
    // A missing pane list becomes one default tab, whereas a list that was saved empty stays
    // empty.
    leftPaneViews_ = objects.leftPaneViews.value_or(QList<FileViewSetting>{FileViewSetting()});
    rightPaneViews_ = objects.rightPaneViews.value_or(QList<FileViewSetting>{FileViewSetting()});
    filters_ = objects.filters.value_or(QStringList());
    bookmarks_ = objects.bookmarks.value_or(QList<Bookmark>());
    locations_ = objects.locations.value_or(QStringList());
    hotKeys_ = objects.hotKeys;
    bookmarkLocations_ = objects.bookmarkLocations.value_or(QList<QByteArray>());
    QMutexLocker lock(&stringLock_);
    // Written as a conditional rather than value_or, whose argument would be evaluated every time,
    // so the desktop is asked only when no path was stored.
    textEditorPath_ = objects.textEditorPath ? *objects.textEditorPath : defaultTextEditorPath();
    compressCommand_ = objects.compressCommand.value_or(QStringLiteral("compress"));
    uncompressCommand_ = objects.uncompressCommand.value_or(QStringLiteral("uncompress"));
}

// Every key must match the one decode reads, including the version suffixes. The text settings go
// through their getters, which take stringLock_ one string at a time, so this method must not hold
// the lock itself.
void Settings::encodeWithCoder(ArchiveValue& coder) const
{
    coder.set(QStringLiteral("leftPaneViews"), archiveRecords(leftPaneViews_, QStringLiteral("FileViewSetting")));
    coder.set(QStringLiteral("rightPaneViews"), archiveRecords(rightPaneViews_, QStringLiteral("FileViewSetting")));
    coder.set(QStringLiteral("filters"), archiveStringArray(filters_));
    coder.set(QStringLiteral("bookmarks"), archiveRecords(bookmarks_, QStringLiteral("Bookmark")));
    coder.set(QStringLiteral("locations"), archiveStringArray(locations_));
    // An absent table is not written, so it reads back as absent.
    if (hotKeys_)
        coder.set(QStringLiteral("hotKeys_Ver.5"), archiveRecords(*hotKeys_, QStringLiteral("Hotkey")));
    coder.set(QStringLiteral("textEditorPath"), ArchiveValue::fromString(textEditorPath()));
    coder.set(QStringLiteral("compressCommand"), ArchiveValue::fromString(compressCommand()));
    coder.set(QStringLiteral("uncompressCommand"), ArchiveValue::fromString(uncompressCommand()));
    coder.set(QStringLiteral("isShowingHiddenItems"), ArchiveValue::fromBool(isShowingHiddenItems()));
    coder.set(QStringLiteral("isThumbnailLoad"), ArchiveValue::fromBool(isThumbnailLoad()));
    coder.set(QStringLiteral("isShowingTree"), ArchiveValue::fromBool(isShowingTree()));
    coder.set(QStringLiteral("isSmallTool"), ArchiveValue::fromBool(isSmallTool()));
    coder.set(QStringLiteral("isCalcPkgSize"), ArchiveValue::fromBool(isCalcPkgSize()));
    coder.set(QStringLiteral("justAddedFirst"), ArchiveValue::fromBool(justAddedFirst()));
    coder.set(QStringLiteral("previewOpenTypes_Ver.5"), ArchiveValue::fromString(previewOpenTypes()));
    coder.set(QStringLiteral("leftSelTab"), ArchiveValue::fromInt(leftSelTab()));
    coder.set(QStringLiteral("rightSelTab"), ArchiveValue::fromInt(rightSelTab()));
    coder.set(QStringLiteral("initLeft"), ArchiveValue::fromBool(initLeft()));
    coder.set(QStringLiteral("leftWidth"), ArchiveValue::fromInt(leftWidth()));
    coder.set(QStringLiteral("centerWidth"), ArchiveValue::fromInt(centerWidth()));
    coder.set(QStringLiteral("rightWidth"), ArchiveValue::fromInt(rightWidth()));
    coder.set(QStringLiteral("bookmarkLocations"), archiveDataArray(bookmarkLocations_));
    coder.set(QStringLiteral("isThumbnailViewAuto_Ver.5.6"), ArchiveValue::fromBool(isThumbnailViewAuto()));
    // Stored in single precision.
    coder.set(QStringLiteral("sizeOfThumbnail"), ArchiveValue::fromReal(double(float(sizeOfThumbnail()))));
}

// Returns a copy made under the lock, so the caller's string is unaffected by a later change from
// another thread. The other text getters work the same way.
QString Settings::textEditorPath() const
{
    QMutexLocker lock(&stringLock_);
    return textEditorPath_;
}

void Settings::setTextEditorPath(const QString& value)
{
    QMutexLocker lock(&stringLock_);
    textEditorPath_ = value;
}

QString Settings::compressCommand() const
{
    QMutexLocker lock(&stringLock_);
    return compressCommand_;
}

void Settings::setCompressCommand(const QString& value)
{
    QMutexLocker lock(&stringLock_);
    compressCommand_ = value;
}

QString Settings::uncompressCommand() const
{
    QMutexLocker lock(&stringLock_);
    return uncompressCommand_;
}

void Settings::setUncompressCommand(const QString& value)
{
    QMutexLocker lock(&stringLock_);
    uncompressCommand_ = value;
}

QString Settings::previewOpenTypes() const
{
    QMutexLocker lock(&stringLock_);
    return previewOpenTypes_;
}

void Settings::setPreviewOpenTypes(const QString& value)
{
    QMutexLocker lock(&stringLock_);
    previewOpenTypes_ = value;
}

// Lists the record classes that encodeWithCoder writes, plus the platform's array, string and data
// classes. A new kind of record in the settings has to be added here as well, because this set is
// what readSettingsFile passes to the unarchiver.
QSet<QString> settingsArchiveClasses()
{
    QSet<QString> classes{QStringLiteral("Settings"), QStringLiteral("FileViewSetting"), QStringLiteral("Bookmark"),
                          QStringLiteral("Hotkey")};
    for (const QStringList* names : {&platform::archive_classes::arrays, &platform::archive_classes::strings,
                                     &platform::archive_classes::data})
        for (const QString& name : *names)
            classes.insert(name);
    return classes;
}

std::unique_ptr<Settings> readSettingsFile(const QString& path)
{
    setUpSettingsType();
    const std::optional<ArchiveValue> root = unarchiveObjectFromFile(kRootKey, path, settingsArchiveClasses());
    // The root must be an object of class Settings; another kind of value under the same key is
    // treated like an unreadable file and gives null.
    if (root && root->kind() == ArchiveValue::Kind::Object && root->className() == QStringLiteral("Settings"))
        return Settings::fromCoder(*root);
    return nullptr;
}

// Does not return null, and does not tell the caller whether the settings came from the file or
// are defaults; readSettingsFile makes that difference visible.
std::unique_ptr<Settings> loadSettings(const QString& path)
{
    if (std::unique_ptr<Settings> settings = readSettingsFile(path))
        return settings;
    return std::make_unique<Settings>();
}

// The class chain written here starts with "Settings", the name readSettingsFile compares with the
// root's class on loading.
bool saveSettings(const Settings& settings, const QString& path)
{
    ArchiveValue root = ArchiveValue::object({QStringLiteral("Settings"), QStringLiteral("NSObject")});
    settings.encodeWithCoder(root);
    return archiveObjectToFile(root, kRootKey, path);
}

namespace {

const QString kDefaultHotkeysRootKey = QStringLiteral("DefaultHotkeys");

// Narrower than the set for the settings file: a hotkey table needs only hotkeys, arrays and
// strings.
QSet<QString> defaultHotkeysClasses()
{
    QSet<QString> classes{QStringLiteral("Hotkey")};
    for (const QStringList* names : {&platform::archive_classes::arrays, &platform::archive_classes::strings})
        for (const QString& name : *names)
            classes.insert(name);
    return classes;
}

} // namespace

bool writeDefaultHotkeys(const QList<Hotkey>& hotkeys, const QString& path)
{
    // The root is the array itself, without an enclosing object, and readDefaultHotkeys decodes it
    // in that form.
    return archiveObjectToFile(archiveRecords(hotkeys, QStringLiteral("Hotkey")), kDefaultHotkeysRootKey, path);
}

std::optional<QList<Hotkey>> readDefaultHotkeys(const QString& path)
{
    const std::optional<ArchiveValue> root =
        unarchiveObjectFromFile(kDefaultHotkeysRootKey, path, defaultHotkeysClasses());
    if (!root)
        return std::nullopt;
    return decodeRecordArray<Hotkey>(*root, QStringLiteral("Hotkey"));
}

void setUpSettingsType()
{
    // Later calls return without reading the store again, so each function that needs these values
    // can simply call this first. GlobalSettings belongs to the main thread, so the first call has
    // to come from there.
    std::call_once(g_setUpOnce, [] { setUpSettingsTypeFrom(*GlobalSettings::standardUserDefaults()); });
}

// Each value is replaced only when the store has one of the right type; otherwise the current one
// stays. An index of 7, for example, yields no size and leaves the buffer as it was.
void setUpSettingsTypeFrom(const GlobalSettings& store)
{
    if (const std::optional<QStringList> apps = store.stringArrayForKey(QStringLiteral("_openWithFrequentApps")))
        g_frequentApps = *apps;
    // Only an index the preferences offer sizes the buffer: the value comes
    // from a file and drives a shift and two allocations of that size.
    if (const std::optional<qint64> index = store.integerForKey(QStringLiteral("copyBufferSize")))
        if (const std::optional<quint64> bytes = copyBufferBytesForIndex(*index))
            g_copyBufferBytes = *bytes;
    if (const std::optional<QString> name = store.stringForKey(QStringLiteral("_fileJobAniImage")))
        g_currentFileJobAniImage = *name;
}

// Returns the list itself, so callers change it in place; nothing here writes it back to the
// store.
QStringList& frequentApps()
{
    setUpSettingsType();
    return g_frequentApps;
}

// Does not trigger the set-up, so until that has run it gives 4 MiB or whatever setCopyBufferBytes
// stored.
quint64 copyBufferBytes()
{
    return g_copyBufferBytes.load();
}

void setCopyBufferBytes(quint64 bytes)
{
    g_copyBufferBytes = bytes;
}

std::optional<quint64> copyBufferBytesForIndex(qint64 index)
{
    if (index < 0 || index > 4)
        return std::nullopt;
    // Each step doubles the size: index 0 gives 2 MiB, 1 gives 4 MiB and 4 gives 32 MiB. The range
    // check above also keeps the shift count between 1 and 5.
    return (quint64(1) << (index + 1)) * kMiB;
}

QString currentFileJobAniImage()
{
    setUpSettingsType();
    return g_currentFileJobAniImage;
}

void setCurrentFileJobAniImage(const QString& name)
{
    // The set-up must come first; if it ran later, the name from the store would overwrite the one
    // set here.
    setUpSettingsType();
    g_currentFileJobAniImage = name;
}
