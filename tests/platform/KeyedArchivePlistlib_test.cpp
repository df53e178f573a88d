// Python's plistlib, an independent reader and writer of binary property
// lists, must agree with the keyed archive in both directions. The Python
// side is tests/scripts/plistlib_roundtrip.py; it holds the same sample.
#include "platform/KeyedArchive.h"

#include "support/TempTree.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using platform::ArchiveValue;

namespace {

// The script is not told this key, so it has to use the same one for its root object.
const QString kRoot = QStringLiteral("root");

QString python()
{
    // The result is empty when python3 is not on the search path, which SetUp() checks before a
    // test body runs.
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Runs the script; gives its exit code (-1 when it did not finish) and output.
int runScript(const QStringList& arguments, QString& output)
{
    QProcess process;
    // Error output is merged in, so a Python traceback shows up in the failure message of the
    // test.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python(),
                  QStringList{QStringLiteral(FH_SOURCE_DIR "/tests/scripts/plistlib_roundtrip.py")} + arguments);
    // This is false after 60 seconds and also when the process could not start. The exit code
    // means something only after a normal exit, so a crash gives -1 as well.
    const bool finished = process.waitForFinished(60000);
    output = QString::fromUtf8(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The class chain starts with the object's own class and ends with its base.
ArchiveValue record(const QString& className)
{
    return ArchiveValue::object({className, QStringLiteral("NSObject")});
}

// The sample that the script holds as EXPECTED, in the same field order.
ArchiveValue sample()
{
    ArchiveValue view = record(QStringLiteral("FileViewSetting"));
    view.set(QStringLiteral("path"), ArchiveValue::fromString(QStringLiteral("/tmp/shared")));
    // 300 different strings push the object count above 256, so one byte no longer suffices for a
    // reference and both sides must handle two-byte ones.
    ArchiveValue many = ArchiveValue::array();
    for (int i = 0; i < 300; ++i)
        many.append(ArchiveValue::fromString(QStringLiteral("s%1").arg(i)));

    ArchiveValue settings = record(QStringLiteral("Settings"));
    // The text mixes accented letters, Chinese characters and an emoji outside the basic plane,
    // which takes two UTF-16 units in a property list.
    settings.set(QStringLiteral("name"), ArchiveValue::fromString(QStringLiteral("Grüße, 世界 😀")));
    settings.set(QStringLiteral("count"), ArchiveValue::fromInt(42));
    settings.set(QStringLiteral("negative"), ArchiveValue::fromInt(-7));
    settings.set(QStringLiteral("flag"), ArchiveValue::fromBool(true));
    settings.set(QStringLiteral("ratio"), ArchiveValue::fromReal(0.333));
    settings.set(QStringLiteral("none"), ArchiveValue());
    // The length is given because the first byte is zero; without it the data would end there and
    // be empty.
    settings.set(QStringLiteral("bytes"), ArchiveValue::fromData(QByteArray("\x00\x01\xfe", 3)));
    settings.set(QStringLiteral("when"), ArchiveValue::fromDate(12.5));
    settings.set(QStringLiteral("frame"), platform::archiveRect(QRectF(1, 2, 3.5, 4)));
    settings.set(QStringLiteral("items"),
                 ArchiveValue::array({ArchiveValue::fromString(QStringLiteral("a")), ArchiveValue::fromInt(1),
                                      ArchiveValue::fromReal(2.5), ArchiveValue::fromBool(false)}));
    settings.set(QStringLiteral("table"),
                 ArchiveValue::dictionary({{QStringLiteral("ключ"), ArchiveValue::fromString(QStringLiteral("value"))},
                                           {QStringLiteral("n"), ArchiveValue::fromInt(3)}}));
    // The same record is put in twice, so that the reading test can check that it is still one
    // object afterwards.
    settings.set(QStringLiteral("shared"), ArchiveValue::array({view, view}));
    settings.set(QStringLiteral("many"), many);
    // A leading dollar sign is reserved for the archive's own keys, so this field name has to be
    // escaped on writing and restored on reading.
    settings.set(QStringLiteral("$dollar"), ArchiveValue::fromString(QStringLiteral("escaped")));
    return settings;
}

class KeyedArchivePlistlib : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The suite's script test sets FH_REQUIRE_PYTHON, so CI cannot skip silently.
        if (python().isEmpty()) {
            // Only the presence of the variable counts, not its value. Without it a machine that
            // lacks Python skips these tests instead of failing them.
            if (qEnvironmentVariableIsSet("FH_REQUIRE_PYTHON"))
                FAIL() << "python3 is missing";
            GTEST_SKIP() << "python3 is missing";
        }
    }

    TempTree tree_;
};

TEST_F(KeyedArchivePlistlib, PlistlibReadsWhatWeWrite)
{
    const QString path = tree_.file(QStringLiteral("ours.plist"), platform::encodeKeyedArchive(kRoot, sample()));
    QString output;
    // The script does the comparing and reports through its exit code; its output is printed only
    // on failure.
    EXPECT_EQ(runScript({QStringLiteral("check"), path}, output), 0) << output.toStdString();
}

TEST_F(KeyedArchivePlistlib, WeReadWhatPlistlibWrites)
{
    const QString path = tree_.path(QStringLiteral("theirs.plist"));
    QString output;
    // This has to be an ASSERT, since the rest of the test reads the file that the script leaves
    // behind.
    ASSERT_EQ(runScript({QStringLiteral("write"), path}, output), 0) << output.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // The reader accepts only objects whose class the caller names. NSObject, the base in the
    // chains above, is not listed.
    QSet<QString> classes{QStringLiteral("Settings"), QStringLiteral("FileViewSetting"), QStringLiteral("NSValue"),
                          QStringLiteral("NSDate"), QStringLiteral("NSMutableArray"),
                          QStringLiteral("NSMutableDictionary")};
    const std::optional<ArchiveValue> back = platform::decodeKeyedArchive(bytes, kRoot, classes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, sample());
    const QList<ArchiveValue>& shared = back->field(QStringLiteral("shared")).items();
    ASSERT_EQ(shared.size(), 2);
    // Two equal copies would pass the comparison above. Equal identities show that the shared
    // record was read as one object.
    EXPECT_EQ(shared[0].identity(), shared[1].identity());

    // The same file with one class taken off the caller's list is refused.
    classes.remove(QStringLiteral("FileViewSetting"));
    // These bytes were accepted a moment ago, so the shorter list alone causes the refusal. The
    // class belongs to nested records and not to the root, which shows that the list applies below
    // the root too.
    EXPECT_FALSE(platform::decodeKeyedArchive(bytes, kRoot, classes));
}

} // namespace
