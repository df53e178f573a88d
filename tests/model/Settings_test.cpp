#include "model/AppPaths.h"
#include "model/ArchiveFiles.h"
#include "model/GlobalSettings.h"
#include "model/Settings.h"
#include "platform/DefaultApps.h"
#include "support/TempTree.h"
#include "platform/NativeName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using platform::ArchiveValue;

namespace {

const QString kDefaultPreviewTypes = QStringLiteral(
    "jpg;jpeg;png;gif;tif;tiff;bmp;ico;icns;cur;xbm;psd;ai;eps;heic;svg;mov;mp4;m4v;mp3;m4a;txt;rtf;");

QString expectedDefaultEditor()
{
    const QString desktop = platform::defaultApplicationFileForType(QStringLiteral("text/plain"));
    return desktop.isEmpty() ? QStringLiteral("/usr/share/applications/org.gnome.TextEditor.desktop") : desktop;
}

// Every field away from its default, so a field that is not stored or not
// read shows up in the round trip.
void fillNonDefault(Settings& s)
{
    FileViewSetting tab(QStringLiteral("/tmp/links ä"));
    tab.setSortBy(QStringLiteral("Size"));
    tab.setSortByNameAccending(false);
    tab.setSortByExtAccending(true);
    tab.setSortBySizeAccending(true);
    tab.setSortByDateAccending(true);
    tab.setSortByKindAccending(true);
    tab.setNameColumnWidth(310);
    tab.setExtColumnWidth(41);
    tab.setSizeColumnWidth(-1);
    tab.setDateColumnWidth(std::numeric_limits<qint64>::max());
    tab.setKindColumnWidth(7);
    s.setLeftPaneViews({tab, FileViewSetting(QStringLiteral("/"))});
    s.setRightPaneViews({FileViewSetting(QStringLiteral("/usr"))});
    s.setFilters({QStringLiteral("*.txt"), QStringLiteral("日本*.jpg")});
    s.setBookmarks({Bookmark(QStringLiteral("Home"), QStringLiteral("/home/x")), Bookmark()});
    s.setLocations({QStringLiteral("/srv")});
    s.setHotKeys(QList<Hotkey>{Hotkey(QStringLiteral("cmdCopyTo:"), QStringLiteral("Copy To…"),
                                      QString(QChar(0xF704)), 0x100000 | 0x20000, 12)});
    s.setTextEditorPath(QStringLiteral("/opt/editor.desktop"));
    s.setCompressCommand(QStringLiteral("zip"));
    s.setUncompressCommand(QStringLiteral("unzip"));
    s.setIsShowingHiddenItems(true);
    s.setIsThumbnailLoad(false);
    s.setIsShowingTree(true);
    s.setIsSmallTool(true);
    s.setIsCalcPkgSize(false);
    s.setJustAddedFirst(false);
    s.setPreviewOpenTypes(QStringLiteral("png;"));
    s.setLeftSelTab(1);
    s.setRightSelTab(3);
    s.setInitLeft(false);
    s.setLeftWidth(30);
    s.setCenterWidth(20);
    s.setRightWidth(50);
    s.setBookmarkLocations({QByteArray("\x00\x01bookmark", 10), QByteArray()});
    s.setIsThumbnailViewAuto(true);
    s.setSizeOfThumbnail(0.75);
}

void expectSameSettings(const Settings& a, const Settings& b)
{
    EXPECT_EQ(a.leftPaneViews(), b.leftPaneViews());
    EXPECT_EQ(a.rightPaneViews(), b.rightPaneViews());
    EXPECT_EQ(a.filters(), b.filters());
    EXPECT_EQ(a.bookmarks(), b.bookmarks());
    EXPECT_EQ(a.locations(), b.locations());
    EXPECT_EQ(a.hotKeys(), b.hotKeys());
    EXPECT_EQ(a.textEditorPath(), b.textEditorPath());
    EXPECT_EQ(a.compressCommand(), b.compressCommand());
    EXPECT_EQ(a.uncompressCommand(), b.uncompressCommand());
    EXPECT_EQ(a.isShowingHiddenItems(), b.isShowingHiddenItems());
    EXPECT_EQ(a.isThumbnailLoad(), b.isThumbnailLoad());
    EXPECT_EQ(a.isShowingTree(), b.isShowingTree());
    EXPECT_EQ(a.isSmallTool(), b.isSmallTool());
    EXPECT_EQ(a.isCalcPkgSize(), b.isCalcPkgSize());
    EXPECT_EQ(a.justAddedFirst(), b.justAddedFirst());
    EXPECT_EQ(a.previewOpenTypes(), b.previewOpenTypes());
    EXPECT_EQ(a.leftSelTab(), b.leftSelTab());
    EXPECT_EQ(a.rightSelTab(), b.rightSelTab());
    EXPECT_EQ(a.initLeft(), b.initLeft());
    EXPECT_EQ(a.leftWidth(), b.leftWidth());
    EXPECT_EQ(a.centerWidth(), b.centerWidth());
    EXPECT_EQ(a.rightWidth(), b.rightWidth());
    EXPECT_EQ(a.bookmarkLocations(), b.bookmarkLocations());
    EXPECT_EQ(a.isThumbnailViewAuto(), b.isThumbnailViewAuto());
    EXPECT_EQ(a.sizeOfThumbnail(), b.sizeOfThumbnail());
}

void expectDefaults(const Settings& s)
{
    ASSERT_EQ(s.leftPaneViews().size(), 1);
    ASSERT_EQ(s.rightPaneViews().size(), 1);
    for (const FileViewSetting& tab : {s.leftPaneViews().first(), s.rightPaneViews().first()}) {
        EXPECT_EQ(tab.path(), QDir::homePath());
        EXPECT_EQ(tab.sortBy(), QStringLiteral("Name"));
        EXPECT_TRUE(tab.sortByNameAccending());
        EXPECT_FALSE(tab.sortByExtAccending() || tab.sortBySizeAccending() || tab.sortByDateAccending()
                     || tab.sortByKindAccending());
        EXPECT_EQ(tab.NameColumnWidth() | tab.ExtColumnWidth() | tab.SizeColumnWidth() | tab.DateColumnWidth()
                      | tab.KindColumnWidth(),
                  0);
    }
    EXPECT_TRUE(s.filters().isEmpty());
    EXPECT_TRUE(s.bookmarks().isEmpty());
    EXPECT_TRUE(s.locations().isEmpty());
    EXPECT_FALSE(s.hotKeys().has_value());
    EXPECT_TRUE(s.bookmarkLocations().isEmpty());
    EXPECT_EQ(s.textEditorPath(), expectedDefaultEditor());
    EXPECT_EQ(s.compressCommand(), QStringLiteral("compress"));
    EXPECT_EQ(s.uncompressCommand(), QStringLiteral("uncompress"));
    EXPECT_FALSE(s.isShowingHiddenItems());
    EXPECT_TRUE(s.isThumbnailLoad());
    EXPECT_FALSE(s.isShowingTree());
    EXPECT_FALSE(s.isSmallTool());
    EXPECT_TRUE(s.isCalcPkgSize());
    EXPECT_TRUE(s.justAddedFirst());
    EXPECT_EQ(s.previewOpenTypes(), kDefaultPreviewTypes);
    EXPECT_EQ(s.leftSelTab(), 0);
    EXPECT_EQ(s.rightSelTab(), 0);
    EXPECT_TRUE(s.initLeft());
    EXPECT_EQ(s.leftWidth(), 42);
    EXPECT_EQ(s.centerWidth(), 16);
    EXPECT_EQ(s.rightWidth(), 42);
    EXPECT_FALSE(s.isThumbnailViewAuto());
    EXPECT_DOUBLE_EQ(s.sizeOfThumbnail(), 0.333);
}

ArchiveValue encoded(const Settings& s)
{
    ArchiveValue root = ArchiveValue::object({QStringLiteral("Settings"), QStringLiteral("NSObject")});
    s.encodeWithCoder(root);
    return root;
}

// A copy of an archived record without some keys and with others replaced or added.
ArchiveValue edited(const ArchiveValue& from, const QStringList& drop, const QList<ArchiveValue::Entry>& put = {})
{
    ArchiveValue to = ArchiveValue::object(from.classes());
    for (const ArchiveValue::Entry& field : from.fields())
        if (!drop.contains(field.first))
            to.set(field.first, field.second);
    for (const ArchiveValue::Entry& field : put)
        to.set(field.first, field.second);
    return to;
}

std::unique_ptr<Settings> loadArchived(const TempTree& tree, const ArchiveValue& root,
                                       const QString& rootKey = QStringLiteral("_Settings"))
{
    const QString path = tree.path(QStringLiteral("Fernhollow.settings"));
    EXPECT_TRUE(archiveObjectToFile(root, rootKey, path));
    return loadSettings(path);
}

ArchiveValue record(const QString& className, const QList<ArchiveValue::Entry>& fields = {})
{
    ArchiveValue object = ArchiveValue::object({className, QStringLiteral("NSObject")});
    for (const ArchiveValue::Entry& field : fields)
        object.set(field.first, field.second);
    return object;
}

} // namespace

TEST(Settings, NewSettingsHoldTheDefaults)
{
    Settings s;
    expectDefaults(s);
}

TEST(Settings, AppSettingsIsNeverNull)
{
    ASSERT_NE(appSettings, nullptr);
    EXPECT_EQ(appSettings->leftPaneViews().size(), 1);
    EXPECT_EQ(appSettings->leftWidth(), 42);
}

TEST(Settings, EveryFieldSurvivesAFileRoundTrip)
{
    TempTree tree;
    Settings original;
    fillNonDefault(original);
    const QString path = tree.path(QStringLiteral("Fernhollow.settings"));
    ASSERT_TRUE(saveSettings(original, path));
    const std::unique_ptr<Settings> loaded = loadSettings(path);
    ASSERT_TRUE(loaded);
    expectSameSettings(*loaded, original);
}

// A folder whose name is not UTF-8 has no string form: its path is kept as
// its bytes, and comes back the same.
TEST(Settings, PathsThatAreNotUtf8SurviveAFileRoundTrip)
{
    TempTree tree;
    const QString odd = platform::fromNative(QByteArray("/home/u/caf\xe9/\xff"));
    Settings original;
    original.leftPaneViews() = {FileViewSetting(odd), FileViewSetting(QStringLiteral("/plain"))};
    original.bookmarks().append(Bookmark(QStringLiteral("Odd"), odd));
    const QString path = tree.path(QStringLiteral("Fernhollow.settings"));
    ASSERT_TRUE(saveSettings(original, path));

    const std::optional<ArchiveValue> root = unarchiveObjectFromFile(QStringLiteral("_Settings"), path, settingsArchiveClasses());
    ASSERT_TRUE(root);
    const ArchiveValue tabs = root->field(QStringLiteral("leftPaneViews"));
    ASSERT_EQ(tabs.items().size(), 2);
    EXPECT_EQ(tabs.items().at(0).field(QStringLiteral("path")).kind(), ArchiveValue::Kind::Data);
    EXPECT_EQ(tabs.items().at(1).field(QStringLiteral("path")).kind(), ArchiveValue::Kind::String);

    const std::unique_ptr<Settings> loaded = loadSettings(path);
    ASSERT_EQ(loaded->leftPaneViews().size(), 2);
    EXPECT_EQ(platform::toNative(loaded->leftPaneViews().at(0).path()), QByteArray("/home/u/caf\xe9/\xff"));
    EXPECT_EQ(loaded->leftPaneViews().at(1).path(), QStringLiteral("/plain"));
    ASSERT_EQ(loaded->bookmarks().size(), 1);
    EXPECT_EQ(platform::toNative(loaded->bookmarks().at(0).Path()), QByteArray("/home/u/caf\xe9/\xff"));
}

TEST(Settings, SizeOfThumbnailIsStoredInSinglePrecision)
{
    TempTree tree;
    Settings original;
    original.setSizeOfThumbnail(0.333);
    const QString path = tree.path(QStringLiteral("s.settings"));
    ASSERT_TRUE(saveSettings(original, path));
    const double loaded = loadSettings(path)->sizeOfThumbnail();
    EXPECT_EQ(loaded, double(float(0.333)));
    EXPECT_NE(loaded, 0.333);

    // A double written by someone else is rounded the same way on reading.
    const auto fromDouble =
        loadArchived(tree, edited(encoded(original), {}, {{"sizeOfThumbnail", ArchiveValue::fromReal(0.1)}}));
    EXPECT_EQ(fromDouble->sizeOfThumbnail(), double(float(0.1)));
}

// An older archive, or one missing keys, as the release that wrote it left it.
TEST(Settings, MissingKeysGiveDefaultsOrNothingByKind)
{
    TempTree tree;
    Settings full;
    fillNonDefault(full);
    const ArchiveValue archived = encoded(full);

    struct Case {
        const char* name;
        QStringList drop;
        QList<ArchiveValue::Entry> put;
        std::function<void(const Settings&)> check;
    };
    const Case cases[] = {
        {"keys read only when present keep their defaults",
         {"justAddedFirst", "isThumbnailLoad", "sizeOfThumbnail", "previewOpenTypes_Ver.5",
          "isThumbnailViewAuto_Ver.5.6"},
         {},
         [](const Settings& s) {
             EXPECT_TRUE(s.justAddedFirst());
             EXPECT_TRUE(s.isThumbnailLoad());
             EXPECT_DOUBLE_EQ(s.sizeOfThumbnail(), 0.333);
             EXPECT_EQ(s.previewOpenTypes(), kDefaultPreviewTypes);
             EXPECT_FALSE(s.isThumbnailViewAuto());
             EXPECT_EQ(s.leftWidth(), 30); // the rest is read
         }},
        {"always-read numbers give NO or 0",
         {"isCalcPkgSize", "initLeft", "leftWidth", "rightSelTab"},
         {},
         [](const Settings& s) {
             EXPECT_FALSE(s.isCalcPkgSize());
             EXPECT_FALSE(s.initLeft());
             EXPECT_EQ(s.leftWidth(), 0);
             EXPECT_EQ(s.rightSelTab(), 0);
             EXPECT_EQ(s.centerWidth(), 20);
         }},
        {"always-read objects take the filled-in defaults",
         {"leftPaneViews", "filters", "textEditorPath", "compressCommand", "bookmarkLocations"},
         {},
         [](const Settings& s) {
             ASSERT_EQ(s.leftPaneViews().size(), 1);
             EXPECT_EQ(s.leftPaneViews().first(), FileViewSetting(QDir::homePath()));
             EXPECT_TRUE(s.filters().isEmpty());
             EXPECT_EQ(s.textEditorPath(), expectedDefaultEditor());
             EXPECT_EQ(s.compressCommand(), QStringLiteral("compress"));
             EXPECT_EQ(s.uncompressCommand(), QStringLiteral("unzip"));
             EXPECT_TRUE(s.bookmarkLocations().isEmpty());
         }},
        {"only an older hotKeys key leaves hotKeys absent",
         {"hotKeys_Ver.5"},
         {{"hotKeys", archived.field(QStringLiteral("hotKeys_Ver.5"))}},
         [](const Settings& s) { EXPECT_FALSE(s.hotKeys().has_value()); }},
        {"empty tab lists are kept",
         {},
         {{"leftPaneViews", ArchiveValue::array()}, {"hotKeys_Ver.5", ArchiveValue::array()}},
         [](const Settings& s) {
             EXPECT_TRUE(s.leftPaneViews().isEmpty());
             EXPECT_EQ(s.rightPaneViews().size(), 1);
             ASSERT_TRUE(s.hotKeys().has_value());
             EXPECT_TRUE(s.hotKeys()->isEmpty());
         }},
        {"a stored null counts as missing",
         {},
         {{"previewOpenTypes_Ver.5", ArchiveValue()}, {"rightPaneViews", ArchiveValue()}},
         [](const Settings& s) {
             EXPECT_EQ(s.previewOpenTypes(), kDefaultPreviewTypes);
             EXPECT_EQ(s.rightPaneViews().size(), 1);
             EXPECT_EQ(s.rightPaneViews().first().path(), QDir::homePath());
         }},
        {"a tab without keys reads empty, NO and 0",
         {},
         {{"rightPaneViews", ArchiveValue::array({record(QStringLiteral("FileViewSetting"))})}},
         [](const Settings& s) {
             ASSERT_EQ(s.rightPaneViews().size(), 1);
             const FileViewSetting& tab = s.rightPaneViews().first();
             EXPECT_EQ(tab.path(), QString());
             EXPECT_EQ(tab.sortBy(), QString());
             EXPECT_FALSE(tab.sortByNameAccending());
             EXPECT_EQ(tab.NameColumnWidth(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Settings> s = loadArchived(tree, edited(archived, c.drop, c.put));
        ASSERT_TRUE(s);
        c.check(*s);
    }
}

// A key of the wrong type, or a list element of another class, refuses the
// whole file: it then loads as defaults, not as a half-read mix.
TEST(Settings, WronglyTypedArchivesLoadAsDefaults)
{
    TempTree tree;
    Settings full;
    fillNonDefault(full);
    const ArchiveValue archived = encoded(full);
    const ArchiveValue goodTab = archived.field(QStringLiteral("leftPaneViews")).items().first();

    const std::pair<const char*, QList<ArchiveValue::Entry>> cases[] = {
        {"string for a boolean", {{"isShowingHiddenItems", ArchiveValue::fromString("YES")}}},
        {"string for an integer", {{"leftWidth", ArchiveValue::fromString("30")}}},
        {"number for a string", {{"textEditorPath", ArchiveValue::fromInt(1)}}},
        {"string for an optional real", {{"sizeOfThumbnail", ArchiveValue::fromString("0.5")}}},
        {"string for a list", {{"filters", ArchiveValue::fromString("*.txt")}}},
        {"number in a string list", {{"locations", ArchiveValue::array({ArchiveValue::fromInt(3)})}}},
        {"string in a data list", {{"bookmarkLocations", ArchiveValue::array({ArchiveValue::fromString("x")})}}},
        {"bookmark among the tabs",
         {{"leftPaneViews", ArchiveValue::array({goodTab, record(QStringLiteral("Bookmark"))})}}},
        {"string among the hotkeys", {{"hotKeys_Ver.5", ArchiveValue::array({ArchiveValue::fromString("x")})}}},
        {"tab with a numeric path",
         {{"rightPaneViews",
           ArchiveValue::array({record(QStringLiteral("FileViewSetting"), {{"path", ArchiveValue::fromInt(5)}})})}}},
        {"hotkey with a string mask",
         {{"hotKeys_Ver.5",
           ArchiveValue::array({record(QStringLiteral("Hotkey"), {{"mask", ArchiveValue::fromString("cmd")}})})}}},
        {"bookmark with a data name",
         {{"bookmarks",
           ArchiveValue::array({record(QStringLiteral("Bookmark"), {{"Name", ArchiveValue::fromData("n")}})})}}},
        // Outside the class list of the format: the decoder itself refuses it.
        {"dictionary for a list", {{"filters", ArchiveValue::dictionary({{"a", ArchiveValue::fromString("b")}})}}},
        {"date for a string", {{"compressCommand", ArchiveValue::fromDate(1.0)}}},
    };
    for (const auto& [name, put] : cases) {
        SCOPED_TRACE(name);
        const std::unique_ptr<Settings> s = loadArchived(tree, edited(archived, {}, put));
        ASSERT_TRUE(s);
        expectDefaults(*s);
    }
}

TEST(Settings, ForeignOrDamagedFilesLoadAsDefaults)
{
    TempTree tree;
    Settings full;
    fillNonDefault(full);

    SCOPED_TRACE("missing file");
    expectDefaults(*loadSettings(tree.path(QStringLiteral("none.settings"))));
    {
        SCOPED_TRACE("theme root key");
        expectDefaults(*loadArchived(tree, encoded(full), QStringLiteral("_colorFont")));
    }
    {
        SCOPED_TRACE("another class under the root key");
        expectDefaults(*loadArchived(tree, ArchiveValue::array({ArchiveValue::fromString("x")})));
        expectDefaults(*loadArchived(tree, record(QStringLiteral("Hotkey"))));
    }
    const std::pair<const char*, QByteArray> files[] = {
        {"not an archive", QByteArray("this is no property list\n")},
        {"empty file", QByteArray()},
        {"truncated archive", platform::encodeKeyedArchive(QStringLiteral("_Settings"), encoded(full)).left(120)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        expectDefaults(*loadSettings(tree.file(QStringLiteral("bad.settings"), bytes)));
    }
    {
        SCOPED_TRACE("a folder under the file's name");
        expectDefaults(*loadSettings(tree.folder(QStringLiteral("dir.settings"))));
    }
}

TEST(Settings, CopyBufferTakesOnlyTheOfferedIndexes)
{
    const std::pair<qint64, quint64> cases[] = {
        {-1, 4}, {0, 2}, {1, 4}, {4, 32}, {5, 4}, {63, 4}, {64, 4}, {std::numeric_limits<qint64>::max(), 4},
        {std::numeric_limits<qint64>::min(), 4},
    };
    for (const auto& [index, mib] : cases) {
        SCOPED_TRACE(index);
        setCopyBufferBytes(4 * 1024 * 1024);
        GlobalSettings store(QStringLiteral("/nonexistent/store"), QStringLiteral("x.settings"));
        store.setInteger(index, QStringLiteral("copyBufferSize"));
        setUpSettingsTypeFrom(store);
        EXPECT_EQ(copyBufferBytes(), mib * 1024 * 1024);
        EXPECT_EQ(copyBufferBytesForIndex(index).has_value(), index >= 0 && index <= 4);
    }
    setCopyBufferBytes(4 * 1024 * 1024);
    GlobalSettings wrongType(QStringLiteral("/nonexistent/store"), QStringLiteral("x.settings"));
    wrongType.setString(QStringLiteral("2"), QStringLiteral("copyBufferSize"));
    setUpSettingsTypeFrom(wrongType);
    EXPECT_EQ(copyBufferBytes(), 4u * 1024 * 1024);
}

TEST(Settings, ProcessValuesComeFromTheStore)
{
    GlobalSettings empty(QStringLiteral("/nonexistent/store"), QStringLiteral("x.settings"));
    setUpSettingsTypeFrom(empty);
    EXPECT_EQ(currentFileJobAniImage(), QStringLiteral("running_man"));
    EXPECT_TRUE(frequentApps().isEmpty());

    GlobalSettings store(QStringLiteral("/nonexistent/store"), QStringLiteral("x.settings"));
    store.setStringArray({QStringLiteral("/usr/share/applications/a.desktop")},
                         QStringLiteral("_openWithFrequentApps"));
    store.setString(QStringLiteral("sonic"), QStringLiteral("_fileJobAniImage"));
    setUpSettingsTypeFrom(store);
    EXPECT_EQ(frequentApps(), QStringList{QStringLiteral("/usr/share/applications/a.desktop")});
    EXPECT_EQ(currentFileJobAniImage(), QStringLiteral("sonic"));
}

TEST(Settings, DefaultHotkeyTableRoundTripsAndRefusesStrangers)
{
    TempTree tree;
    const QList<Hotkey> table{
        Hotkey(QStringLiteral("cmdCopy:"), QStringLiteral("Copy"), QStringLiteral("c"), 0x100000, 0),
        Hotkey(QStringLiteral("cmdDelete:"), QStringLiteral("Delete"), QString(QChar(0xF728)), 0, 3)};
    const QString path = tree.path(QStringLiteral("Fernhollow.defaulthotkeys"));
    ASSERT_TRUE(writeDefaultHotkeys(table, path));
    EXPECT_EQ(readDefaultHotkeys(path), table);

    EXPECT_FALSE(readDefaultHotkeys(tree.path(QStringLiteral("missing"))));
    // Settings is not among this format's classes.
    ASSERT_TRUE(archiveObjectToFile(ArchiveValue::array({record(QStringLiteral("Settings"))}),
                                    QStringLiteral("DefaultHotkeys"), path));
    EXPECT_FALSE(readDefaultHotkeys(path));
    ASSERT_TRUE(archiveObjectToFile(ArchiveValue::array({record(QStringLiteral("Hotkey"),
                                                                {{"tag", ArchiveValue::fromString("1")}})}),
                                    QStringLiteral("DefaultHotkeys"), path));
    EXPECT_FALSE(readDefaultHotkeys(path));
    ASSERT_TRUE(writeDefaultHotkeys(table, path));
    ASSERT_TRUE(QFile::rename(path, tree.path(QStringLiteral("other"))));
    ASSERT_TRUE(archiveObjectToFile(record(QStringLiteral("Hotkey")), QStringLiteral("DefaultHotkeys"), path));
    EXPECT_FALSE(readDefaultHotkeys(path));
}

TEST(ArchiveFiles, AFailedWriteKeepsThePreviousFile)
{
    TempTree tree;
    const QString folder = tree.folder(QStringLiteral("prefs"));
    const QString path = folder + QStringLiteral("/Fernhollow.settings");
    Settings first;
    first.setLeftWidth(11);
    ASSERT_TRUE(saveSettings(first, path));
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("Fernhollow.settings")});

    EXPECT_FALSE(saveSettings(first, tree.path(QStringLiteral("no/such/folder/x.settings"))));

    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    Settings second;
    second.setLeftWidth(22);
    EXPECT_FALSE(saveSettings(second, path));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(loadSettings(path)->leftWidth(), 11);
}

TEST(AppPaths, FoldersFollowTheXdgVariables)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    ASSERT_FALSE(config.isEmpty());
    ASSERT_FALSE(state.isEmpty());
    QDir(config + QStringLiteral("/Fernhollow")).removeRecursively();

    EXPECT_EQ(preferencesFolder(), config + QStringLiteral("/Fernhollow"));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(preferencesFolder()).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(preferencePanesFolder(), state + QStringLiteral("/Fernhollow"));
    EXPECT_NE(preferencesFolder(), preferencePanesFolder());

    const QString prefs = config + QStringLiteral("/Fernhollow/");
    EXPECT_EQ(settingsFilePath(), prefs + QStringLiteral("Fernhollow.settings"));
    EXPECT_EQ(userDefaultsFilePath(), prefs + QStringLiteral("com.pelmarsh.Fernhollow.plist"));
    EXPECT_EQ(colorFontFilePath(), prefs + QStringLiteral("Fernhollow.colorFont"));
    EXPECT_EQ(defaultHotkeysFilePath(), prefs + QStringLiteral("Fernhollow.defaulthotkeys"));
}

// What we write must stay an ordinary keyed archive that other readers of
// the format understand.
TEST(Settings, PythonPlistlibReadsTheArchive)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    TempTree tree;
    Settings s;
    fillNonDefault(s);
    const QString path = tree.path(QStringLiteral("Fernhollow.settings"));
    ASSERT_TRUE(saveSettings(s, path));

    const char* script = R"PY(
import json, plistlib, sys
with open(sys.argv[1], 'rb') as f:
    a = plistlib.load(f)
objs = a['$objects']
def deref(v):
    return objs[v.data] if isinstance(v, plistlib.UID) else v
def cls(o):
    return deref(o['$class'])['$classname']
root = deref(a['$top']['_Settings'])
def tabs(key):
    arr = deref(root[key])
    return [deref(deref(t)['path']) for t in arr['NS.objects']]
first_tab = deref(deref(root['leftPaneViews'])['NS.objects'][0])
out = {
    'archiver': a['$archiver'], 'rootClass': cls(root),
    'left': tabs('leftPaneViews'), 'right': tabs('rightPaneViews'),
    'tabClass': cls(first_tab),
    'flagIsInt': type(first_tab['sortByExtAccending']) is int,
    'hiddenIsBool': type(root['isShowingHiddenItems']) is bool,
    'widthIsInt': type(root['leftWidth']) is int,
    'thumbIsFloat': type(root['sizeOfThumbnail']) is float,
    'locationsAreData': all(type(deref(d)) is bytes for d in deref(root['bookmarkLocations'])['NS.objects']),
    'hotkeyName': deref(deref(deref(root['hotKeys_Ver.5'])['NS.objects'][0])['name']),
}
print(json.dumps(out))
)PY";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonObject out = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_EQ(out.value("archiver").toString(), QStringLiteral("NSKeyedArchiver"));
    EXPECT_EQ(out.value("rootClass").toString(), QStringLiteral("Settings"));
    EXPECT_EQ(out.value("tabClass").toString(), QStringLiteral("FileViewSetting"));
    EXPECT_EQ(out.value("left").toVariant().toStringList(),
              (QStringList{QStringLiteral("/tmp/links ä"), QStringLiteral("/")}));
    EXPECT_EQ(out.value("right").toVariant().toStringList(), QStringList{QStringLiteral("/usr")});
    EXPECT_TRUE(out.value("flagIsInt").toBool());
    EXPECT_TRUE(out.value("hiddenIsBool").toBool());
    EXPECT_TRUE(out.value("widthIsInt").toBool());
    EXPECT_TRUE(out.value("thumbIsFloat").toBool());
    EXPECT_TRUE(out.value("locationsAreData").toBool());
    EXPECT_EQ(out.value("hotkeyName").toString(), QStringLiteral("cmdCopyTo:"));
}
