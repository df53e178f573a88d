/*
 * Exercises a settings store that keeps its values in memory and writes them to an archive file
 * only on synchronize(). The usual path is to fill one store, synchronize it, and open a second
 * one on the same path and root key to see what reached the disk. A file that does not hold the
 * expected dictionary must be moved aside before anything is written in its place, and a failed
 * write must leave the former file as it was. All tests but the last pass their own path and root
 * key inside a temporary folder; the last goes through the shared store of the process.
 */
#include "model/AppPaths.h"
#include "model/ArchiveFiles.h"
#include "model/GlobalSettings.h"
#include "support/TempTree.h"
#include "model/UnreadableFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using platform::ArchiveValue;

namespace {

// A store finds its values only under the root key they were written with, so writer and reader in
// a test must use the same one.
const QString kRoot = QStringLiteral("tool.settings");

// The keys the program's parts keep in the store.
const QStringList kKnownKeys{"mainwindow.frame",         "_openWithFrequentApps",  "copyBufferSize",
                             "_fileJobAniImage",         "_skipCheckAndShowAdPanel", "_lastTimeShowAdPanel",
                             "_closeConsolePanelWhenSuccess"};

// Sets all seven known keys, using every typed setter. The values are picked to expose losses:
// 800.5 and the 500 milliseconds would show rounding, é would show a wrong encoding, and the
// stored false must stay distinct from an absent key.
void fill(GlobalSettings& store)
{
    store.setRect(QRectF(10, 20, 800.5, 600), QStringLiteral("mainwindow.frame"));
    store.setStringArray({QStringLiteral("/usr/share/applications/b.desktop"), QStringLiteral("é")},
                         QStringLiteral("_openWithFrequentApps"));
    store.setInteger(3, QStringLiteral("copyBufferSize"));
    store.setString(QStringLiteral("mario"), QStringLiteral("_fileJobAniImage"));
    store.setBool(true, QStringLiteral("_skipCheckAndShowAdPanel"));
    store.setDate(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 500), QTimeZone::utc()),
                  QStringLiteral("_lastTimeShowAdPanel"));
    store.setBool(false, QStringLiteral("_closeConsolePanelWhenSuccess"));
}

} // namespace

TEST(GlobalSettings, WithoutAFileEveryKeyIsAbsent)
{
    TempTree tree;
    GlobalSettings store(tree.path(QStringLiteral("none.settings")), kRoot);
    // A missing file is no error: the store opens and simply has no object under any key.
    for (const QString& key : kKnownKeys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(store.objectForKey(key));
    }
    EXPECT_FALSE(store.boolForKey(QStringLiteral("_closeConsolePanelWhenSuccess")));
}

TEST(GlobalSettings, SynchronizeStoresEveryKindOfValue)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("tool.settings"));
    GlobalSettings store(path, kRoot);
    fill(store);
    // Replacing a value keeps one entry under the key.
    store.setInteger(2, QStringLiteral("copyBufferSize"));
    ASSERT_TRUE(store.synchronize());

    GlobalSettings read(path, kRoot);
    EXPECT_EQ(read.dicData(), store.dicData());
    // The stores could be equal and still both hold a duplicate. Seven keys were filled and one of
    // them set twice, so a count of seven rules out a second entry for copyBufferSize.
    EXPECT_EQ(read.dicData().entries().size(), kKnownKeys.size());
    EXPECT_EQ(read.rectForKey(QStringLiteral("mainwindow.frame")), QRectF(10, 20, 800.5, 600));
    EXPECT_EQ(read.stringArrayForKey(QStringLiteral("_openWithFrequentApps")),
              (QStringList{QStringLiteral("/usr/share/applications/b.desktop"), QStringLiteral("é")}));
    EXPECT_EQ(read.integerForKey(QStringLiteral("copyBufferSize")), 2);
    EXPECT_EQ(read.stringForKey(QStringLiteral("_fileJobAniImage")), QStringLiteral("mario"));
    EXPECT_EQ(read.boolForKey(QStringLiteral("_skipCheckAndShowAdPanel")), true);
    EXPECT_EQ(read.dateForKey(QStringLiteral("_lastTimeShowAdPanel")),
              QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 500), QTimeZone::utc()));
    EXPECT_EQ(read.boolForKey(QStringLiteral("_closeConsolePanelWhenSuccess")), false);

    // Typed reads of another type give nothing rather than a converted value.
    EXPECT_FALSE(read.stringForKey(QStringLiteral("copyBufferSize")));
    // The stored "mario" must not come out as a fallback number such as 0; the caller has to be
    // able to tell that there is no integer.
    EXPECT_FALSE(read.integerForKey(QStringLiteral("_fileJobAniImage")));
    EXPECT_FALSE(read.rectForKey(QStringLiteral("_fileJobAniImage")));
    EXPECT_FALSE(read.stringArrayForKey(QStringLiteral("mainwindow.frame")));
}

TEST(GlobalSettings, NothingReachesTheFileBeforeSynchronize)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("tool.settings"));
    {
        // The inner scope destroys the store before the file is read again, so a write made by its
        // destructor would be noticed too.
        GlobalSettings store(path, kRoot);
        store.setString(QStringLiteral("sonic"), QStringLiteral("_fileJobAniImage"));
        ASSERT_TRUE(store.synchronize());
        // The console panel's option is set without a synchronize and the
        // process ends: the change is lost.
        store.setBool(false, QStringLiteral("_closeConsolePanelWhenSuccess"));
    }
    GlobalSettings read(path, kRoot);
    EXPECT_EQ(read.stringForKey(QStringLiteral("_fileJobAniImage")), QStringLiteral("sonic"));
    // Only the later change is missing; the value set before synchronize() was found just above.
    EXPECT_FALSE(read.objectForKey(QStringLiteral("_closeConsolePanelWhenSuccess")));
}

// The file name and the root key both follow the process name.
TEST(GlobalSettings, AnotherProcessNamesStoreIsNotFound)
{
    TempTree tree;
    // The same text serves as file name and root key. The cases below first change both, then the
    // root key alone.
    GlobalSettings first(tree.path(QStringLiteral("first.settings")), QStringLiteral("first.settings"));
    fill(first);
    ASSERT_TRUE(first.synchronize());

    GlobalSettings second(tree.path(QStringLiteral("second.settings")), QStringLiteral("second.settings"));
    EXPECT_FALSE(second.objectForKey(QStringLiteral("_fileJobAniImage")));
    // Even the same file under another root key holds nothing for us, and
    // the store stays usable.
    GlobalSettings renamed(tree.path(QStringLiteral("first.settings")), QStringLiteral("second.settings"));
    EXPECT_TRUE(renamed.dicData().entries().isEmpty());
    renamed.setInteger(1, QStringLiteral("copyBufferSize"));
    ASSERT_TRUE(renamed.synchronize());
    // Reading the 1 through a fresh store shows that synchronize() wrote under the second root
    // key, even though the file had been written under the first.
    EXPECT_EQ(GlobalSettings(tree.path(QStringLiteral("first.settings")), QStringLiteral("second.settings"))
                  .integerForKey(QStringLiteral("copyBufferSize")),
              1);
}

TEST(GlobalSettings, DamagedOrForeignFilesStartEmptyAndStayUsable)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("tool.settings"));
    GlobalSettings good(path, kRoot);
    fill(good);
    ASSERT_TRUE(good.synchronize());
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The raw bytes of a good archive are kept so that the truncated case can write back their
    // first half.
    const QByteArray archive = source.readAll();
    source.close();

    // The root is a dictionary, as the store expects, so the object of class "Settings" under x is
    // the sole reason to turn this file down.
    ArchiveValue withRecord = ArchiveValue::dictionary();
    withRecord.insert(QStringLiteral("x"),
                      ArchiveValue::object({QStringLiteral("Settings"), QStringLiteral("NSObject")}));
    // The functions run later, one per round of the loop, and all write to the same path. An
    // ASSERT inside one of them leaves that function only, not the test.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"garbage", [&] { tree.file(QStringLiteral("tool.settings"), "garbage bytes"); }},
        {"truncated", [&] { tree.file(QStringLiteral("tool.settings"), archive.left(archive.size() / 2)); }},
        {"an array at the root",
         [&] { ASSERT_TRUE(archiveObjectToFile(ArchiveValue::array(), kRoot, path)); }},
        {"a class outside the store's list", [&] { ASSERT_TRUE(archiveObjectToFile(withRecord, kRoot, path)); }},
    };
    // Taking the list also empties it. Entries left from before would otherwise break the count of
    // one in the first round.
    takeSetAsideFiles();
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        damage();
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
        // The bytes must be read before the store is opened, because opening and reading it moves
        // the file away.
        const QByteArray bytes = damaged.readAll();
        damaged.close();
        GlobalSettings store(path, kRoot);
        EXPECT_TRUE(store.dicData().entries().isEmpty());
        // The damaged file went aside, whole, before anything could replace it.
        const QList<SetAsideFile> aside = takeSetAsideFiles();
        // ASSERT and not EXPECT, because first() must not be called on an empty list.
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(aside.first().original, path);
        // The file is renamed, not copied: the old path is free, and the bytes compared below are
        // found under the new name.
        EXPECT_FALSE(QFileInfo::exists(path));
        QFile kept(aside.first().renamed);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        // An empty start is not read-only: the store takes a new value and writes a fresh file,
        // which the next round damages again.
        store.setString(QStringLiteral("megaman"), QStringLiteral("_fileJobAniImage"));
        ASSERT_TRUE(store.synchronize());
        EXPECT_EQ(GlobalSettings(path, kRoot).stringForKey(QStringLiteral("_fileJobAniImage")),
                  QStringLiteral("megaman"));
    }
}

TEST(GlobalSettings, AFailedSynchronizeKeepsThePreviousFile)
{
    TempTree tree;
    // A folder of its own lets the test take away write permission without touching the rest of
    // the tree.
    const QString folder = tree.folder(QStringLiteral("state"));
    const QString path = folder + QStringLiteral("/tool.settings");
    GlobalSettings store(path, kRoot);
    store.setInteger(1, QStringLiteral("copyBufferSize"));
    ASSERT_TRUE(store.synchronize());
    // Permission bits do not stop root, so the write meant to fail would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    // The folder can still be entered and the file itself stays writable. The test therefore
    // counts on synchronize() having to create an entry in the folder and not writing straight
    // into the old file.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    store.setInteger(4, QStringLiteral("copyBufferSize"));
    EXPECT_FALSE(store.synchronize());
    // Write permission comes back before the last check, so that the temporary tree can be removed
    // whatever the check finds.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The store in memory holds 4 by now, but the disk must still have the 1 from the last write
    // that worked.
    EXPECT_EQ(GlobalSettings(path, kRoot).integerForKey(QStringLiteral("copyBufferSize")), 1);
}

// The only test that touches the process's own store, so it holds in a run
// of the whole binary as well as alone.
TEST(GlobalSettings, TheStandardStoreIsNamedAfterTheProcess)
{
    // Ties the test to the name of its binary: renaming the target breaks this line and the
    // expected path below.
    EXPECT_EQ(GlobalSettings::appName(), QStringLiteral("model_GlobalSettings_test"));
    // The run must set XDG_STATE_HOME; if it were unset, the expected path would start at
    // "/Fernhollow".
    const QString expected = qEnvironmentVariable("XDG_STATE_HOME")
                             + QStringLiteral("/Fernhollow/model_GlobalSettings_test.settings");
    EXPECT_EQ(GlobalSettings::savePath(), expected);
    EXPECT_FALSE(GlobalSettings::savePath().startsWith(preferencesFolder()));

    // A file left by an earlier run of this process is read at first use.
    GlobalSettings earlier(expected, QStringLiteral("model_GlobalSettings_test.settings"));
    earlier.setString(QStringLiteral("lumox"), QStringLiteral("_fileJobAniImage"));
    ASSERT_TRUE(earlier.synchronize());

    GlobalSettings* store = GlobalSettings::standardUserDefaults();
    // Both calls must return the same object, or two parts of the program would each keep their
    // own unsaved values.
    ASSERT_EQ(store, GlobalSettings::standardUserDefaults());
    EXPECT_EQ(store->stringForKey(QStringLiteral("_fileJobAniImage")), QStringLiteral("lumox"));
    // Zero is a real value and must be written like any other, not treated as absent.
    store->setInteger(0, QStringLiteral("copyBufferSize"));
    ASSERT_TRUE(store->synchronize());
    EXPECT_EQ(GlobalSettings(expected, QStringLiteral("model_GlobalSettings_test.settings"))
                  .integerForKey(QStringLiteral("copyBufferSize")),
              0);
}
