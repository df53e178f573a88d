// The file side of rename, new folder and new document over real folders:
// what each answer does to the tree, names refused before any file call, a
// name taken between the check and the rename, letter-case changes on a
// case-sensitive file system and, through the file-system seam, on one that
// ignores case.
#include "app/ItemCommands.h"

#include "platform/FileOps.h"
#include "platform/NativeName.h"
#include "support/TempTree.h"
#include "util/PathComponents.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

// In the global namespace, where QString lives, so that the test library's lookup finds it and
// failures show text instead of raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using Tree = QMap<QString, QByteArray>;
using items::RenameError;

// The scripted reply to the replace question; rows that expect no question still have to give one.
enum class Answer { Yes, No };

// One row of the rename table. An empty result with RenameError::None means the user declined; an
// empty result with another error means the rename went wrong or the name was refused.
struct RenameCase {
    const char* name;
    // Maps relative paths to content, where the value "dir" stands for a folder. A file holding
    // just that word can't be described.
    Tree before;
    const char* oldName;
    const char* newName;
    Answer answer;
    std::optional<const char*> result; // the name the command answers
    RenameError error;
    // How often the replace question must come up; 0 also proves that a failure was found before
    // asking.
    int questions;
    Tree after;
};

// Shares the unnamed namespace with RenameCase so that lookup finds it; without it a failing row
// would be printed as bytes.
void PrintTo(const RenameCase& c, std::ostream* out) { *out << c.name; }

// The map is walked in key order, so a folder comes before what lies in it: "a" is made before
// "a/in-a".
void build(TempTree& tree, const Tree& entries)
{
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.value() == "dir")
            tree.folder(it.key());
        else
            tree.file(it.key(), it.value());
    }
}

class RenameTable : public ::testing::TestWithParam<RenameCase> {};

// Builds the row's tree, renames once, then compares the outcome, the number of questions and the
// whole tree.
TEST_P(RenameTable, LeavesTheTreeAsExpected)
{
    const RenameCase& c = GetParam();
    TempTree tree;
    build(tree, c.before);
    int asked = 0;
    items::RenameQuestions questions;
    questions.confirmReplace = [&] {
        ++asked;
        return c.answer == Answer::Yes;
    };
    // Running this is a failure in itself: the fallback is only for folders the user may not write
    // to.
    questions.privilegedMove = [](const QString&, const QString&) {
        ADD_FAILURE() << "a writable folder never needs the privileged rename";
        return false;
    };
    const items::RenameOutcome outcome = items::renameItem(tree.path(), QString::fromUtf8(c.oldName),
                                                           QString::fromUtf8(c.newName), questions);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.name, c.result ? std::optional<QString>(QString::fromUtf8(*c.result)) : std::nullopt);
    EXPECT_EQ(asked, c.questions);
    // The whole folder is compared, so a helper name left behind by a replacement would fail the
    // row as well.
    EXPECT_EQ(TempTree::snapshot(tree.path()), c.after);
}

// Clashes are asked about only when both items are of one kind; a file onto a folder fails with 0
// questions. Replacing a folder doesn't merge: b/in-b is gone afterwards and only b/in-a remains.
// The two letter-case rows need a file system that tells abc from Abc. The row with b-1.txt makes
// sure that a helper name used during the replacement doesn't overwrite a neighbour.
INSTANTIATE_TEST_SUITE_P(
    Rename, RenameTable,
    ::testing::Values(
        RenameCase{"plain", {{"notes.txt", "n"}}, "notes.txt", "plan.txt", Answer::No, "plan.txt",
                   RenameError::None, 0, {{"plan.txt", "n"}}},
        RenameCase{"same name asks and Yes fails", {{"notes.txt", "n"}}, "notes.txt", "notes.txt", Answer::Yes,
                   std::nullopt, RenameError::Failed, 1, {{"notes.txt", "n"}}},
        RenameCase{"same name answered No", {{"notes.txt", "n"}}, "notes.txt", "notes.txt", Answer::No,
                   std::nullopt, RenameError::None, 1, {{"notes.txt", "n"}}},
        RenameCase{"onto a file, Yes replaces it", {{"a.txt", "aaa"}, {"b.txt", "bbb"}}, "a.txt", "b.txt",
                   Answer::Yes, "b.txt", RenameError::None, 1, {{"b.txt", "aaa"}}},
        RenameCase{"onto a file, No keeps both", {{"a.txt", "aaa"}, {"b.txt", "bbb"}}, "a.txt", "b.txt",
                   Answer::No, std::nullopt, RenameError::None, 1, {{"a.txt", "aaa"}, {"b.txt", "bbb"}}},
        RenameCase{"onto a folder of another kind fails unasked", {{"a.txt", "aaa"}, {"b", "dir"}}, "a.txt", "b",
                   Answer::Yes, std::nullopt, RenameError::Failed, 0, {{"a.txt", "aaa"}, {"b", "dir"}}},
        RenameCase{"a folder onto a file fails unasked", {{"a", "dir"}, {"b", "bbb"}}, "a", "b", Answer::Yes,
                   std::nullopt, RenameError::Failed, 0, {{"a", "dir"}, {"b", "bbb"}}},
        RenameCase{"a folder onto a folder, Yes replaces it",
                   {{"a", "dir"}, {"a/in-a", "1"}, {"b", "dir"}, {"b/in-b", "2"}}, "a", "b", Answer::Yes, "b",
                   RenameError::None, 1, {{"b", "dir"}, {"b/in-a", "1"}}},
        RenameCase{"a numbered name beside is taken", {{"a.txt", "aaa"}, {"b.txt", "bbb"}, {"b-1.txt", "keep"}},
                   "a.txt", "b.txt", Answer::Yes, "b.txt", RenameError::None, 1,
                   {{"b.txt", "aaa"}, {"b-1.txt", "keep"}}},
        RenameCase{"a slash is refused", {{"x", "dir"}, {"y", "y"}}, "y", "x/y", Answer::Yes, std::nullopt,
                   RenameError::RefusedName, 0, {{"x", "dir"}, {"y", "y"}}},
        RenameCase{"dot dot is refused", {{"y", "y"}}, "y", "..", Answer::Yes, std::nullopt,
                   RenameError::RefusedName, 0, {{"y", "y"}}},
        RenameCase{"dot is refused", {{"y", "y"}}, "y", ".", Answer::Yes, std::nullopt, RenameError::RefusedName,
                   0, {{"y", "y"}}},
        RenameCase{"letter case only is a plain rename here", {{"abc", "1"}}, "abc", "Abc", Answer::No, "Abc",
                   RenameError::None, 0, {{"Abc", "1"}}},
        RenameCase{"letter case onto a distinct item is a real clash", {{"abc", "1"}, {"Abc", "2"}}, "abc", "Abc",
                   Answer::Yes, "Abc", RenameError::None, 1, {{"Abc", "1"}}},
        RenameCase{"a vanished item fails", {}, "gone.txt", "new.txt", Answer::Yes, std::nullopt,
                   RenameError::Failed, 0, {}}),
    [](const ::testing::TestParamInfo<RenameCase>& info) {
        std::string name = info.param.name;
        // Test names may hold only letters, digits and underscores, so "dot is refused" becomes
        // dot_is_refused. Rows must still differ after this. The cast is needed because isalnum is
        // undefined for negative char values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Names with a stray byte must survive in both directions, as the old name and as the new one, and
// in a new document.
TEST(RenameNames, NamesThatAreNotUtf8RoundTrip)
{
    TempTree tree;
    const QByteArray folder = QFile::encodeName(tree.path());
    const QByteArray odd = "caf\xff.txt";
    // Made with the system call so that the byte reaches the disk unconverted. If open fails it
    // gives -1, close(-1) fails too, and the assertion catches both.
    ASSERT_EQ(::close(::open((folder + '/' + odd).constData(), O_CREAT | O_WRONLY, 0644)), 0);
    items::RenameQuestions questions;
    // No clash is expected; were one found, this No would give an empty name and fail the
    // comparison.
    questions.confirmReplace = [] { return false; };

    // Away from such a name, and back to one with the same odd byte.
    const QString oddName = platform::fromNative(odd);
    EXPECT_EQ(items::renameItem(tree.path(), oddName, QStringLiteral("plain.txt"), questions).name,
              std::optional<QString>(QStringLiteral("plain.txt")));
    const QString back = platform::fromNative(QByteArray("b\xfe.txt"));
    EXPECT_EQ(items::renameItem(tree.path(), QStringLiteral("plain.txt"), back, questions).name, std::optional<QString>(back));
    // Asks the system with raw bytes. Going through the same conversion again could hide an error
    // that cancels itself out.
    EXPECT_EQ(::access((folder + "/b\xfe.txt").constData(), F_OK), 0);
    EXPECT_TRUE(items::createEmptyDocument(platform::fromNative(folder + "/n\xfd.txt")));
    EXPECT_EQ(::access((folder + "/n\xfd.txt").constData(), F_OK), 0);
}

// Covers what the typed text turns into, how much of a name is selected for editing, and which
// names are accepted.
TEST(RenameNames, TypedTextAndSelection)
{
    // A final ".*" stands for the old extension: plan.* for a.tar.gz gives plan.gz, as only the
    // last part counts. With no old extension the dot goes as well. "plan.**" is not the pattern
    // and stays as typed.
    const struct {
        const char* typed;
        const char* oldName;
        const char* result;
    } names[] = {
        {"plan.*", "notes.txt", "plan.txt"},
        {"plan.*", "notes", "plan"},
        {"plan.*", "a.tar.gz", "plan.gz"},
        {"plan.md", "notes.txt", "plan.md"},
        {"plan.**", "notes.txt", "plan.**"},
    };
    for (const auto& n : names)
        EXPECT_EQ(items::nameFromTypedText(QString::fromUtf8(n.typed), QString::fromUtf8(n.oldName)),
                  QString::fromUtf8(n.result))
            << n.typed << " for " << n.oldName;

    // The selection ends before the last dot, so a.tar.gz gives 5 for "a.tar". A leading dot, or a
    // dot with nothing after it, starts no extension, and the whole name is selected.
    const struct {
        const char* name;
        qsizetype selected;
    } lengths[] = {{"notes.txt", 5}, {"a.tar.gz", 5}, {".profile", 8}, {"Makefile", 8}, {"notes.", 6}};
    for (const auto& l : lengths)
        EXPECT_EQ(items::lengthWithoutExtension(QString::fromUtf8(l.name)), l.selected) << l.name;

    for (const char* refused : {"", ".", "..", "a/b", "/", "trailing/"})
        EXPECT_FALSE(items::isAcceptableName(QString::fromUtf8(refused))) << refused;
    // A QString can hold a zero character but a system call stops at it, so this name would reach
    // the disk as "nul". It is joined by hand because fromUtf8 on a literal would stop there too.
    EXPECT_FALSE(items::isAcceptableName(QStringLiteral("nul") + QChar(0) + QStringLiteral("x")));
    // Only "." and ".." are special; three dots, a leading dash and a final dot are ordinary
    // names.
    for (const char* accepted : {"...", ".hidden", "a b", "x.", "-n"})
        EXPECT_TRUE(items::isAcceptableName(QString::fromUtf8(accepted))) << accepted;
}

// A program that takes the new name while the rename is under way: the
// moment the rename is asked for, the name is no longer free.
class IntruderOps : public platform::FileOps {
public:
    // The full path in native bytes, as it is compared with the whole of the rename's target.
    QByteArray target;
    // Runs after renameItem has found the name free and before the real rename, which is the gap
    // under test.
    int renameNoReplace(const QByteArray& from, const QByteArray& to) override
    {
        if (to == target) {
            // The file object ends with this block, so its content is written out and closed
            // before the real rename is tried.
            QFile intruder(QString::fromUtf8(to));
            if (intruder.open(QIODevice::WriteOnly))
                intruder.write("theirs");
        }
        return FileOps::renameNoReplace(from, to);
    }
};

// The tests install an operations object that lives on their own stack. TearDown withdraws it even
// when an assertion ended the test early, so no later test calls into it.
class FileOpsSeam : public ::testing::Test {
protected:
    void TearDown() override { platform::setFileOps(nullptr); }
};

// The check alone can't protect the other program's file; the rename that refuses an existing
// target does.
TEST_F(FileOpsSeam, ANameTakenDuringTheRenameSurvives)
{
    TempTree tree;
    tree.file(QStringLiteral("mine.txt"), "mine");
    IntruderOps ops;
    ops.target = QFile::encodeName(tree.path(QStringLiteral("new.txt")));
    platform::setFileOps(&ops);
    items::RenameQuestions questions;
    // The name was free when it was looked up, so the user is not asked, not even after the rename
    // has failed.
    questions.confirmReplace = [] {
        ADD_FAILURE() << "the name was free when it was checked";
        return true;
    };
    const items::RenameOutcome outcome =
        items::renameItem(tree.path(), QStringLiteral("mine.txt"), QStringLiteral("new.txt"), questions);
    EXPECT_EQ(outcome.error, RenameError::Failed);
    // Both contents are compared: neither file was lost or overwritten.
    EXPECT_EQ(TempTree::snapshot(tree.path()), (Tree{{"mine.txt", "mine"}, {"new.txt", "theirs"}}));
}

// A file system that finds names ignoring letter case, as vfat, exFAT and
// CIFS do: a name leads to the entry spelled in any case, and a rename never
// lands on a name that such an entry holds.
class CaseInsensitiveOps : public platform::FileOps {
public:
    // Gives the path of the entry that a name leads to: with abc on disk, .../Abc becomes .../abc.
    // Without a match, or when the folder can't be listed, the path goes back unchanged and the
    // real call reports the error.
    QByteArray resolve(const QByteArray& path)
    {
        const QByteArray folder = pathtext::parentFolder(path);
        const QByteArray name = pathtext::lastComponent(path);
        QList<QByteArray> names;
        // An exact spelling wins over one that differs in case, which matters because the real
        // folder below can hold both.
        if (FileOps::listDirectory(folder, names) != 0 || names.contains(name))
            return path;
        for (const QByteArray& entry : names)
            if (QString::fromUtf8(entry).compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
                return pathtext::joinPath(folder, entry);
        return path;
    }
    // With this, asking for Abc finds the item abc, so a rename between the two looks like a clash
    // with itself.
    int status(const QByteArray& path, platform::FileInfo& info, platform::FollowLinks follow) override
    {
        return FileOps::status(resolve(path), info, follow);
    }
    // Results are error numbers, 0 for success. Only the source is resolved; the target keeps the
    // spelling asked for, as that is what a case change has to store.
    int renameNoReplace(const QByteArray& from, const QByteArray& to) override
    {
        platform::FileInfo info;
        // Links are not followed, so a dangling link also holds its name. For abc to Abc this
        // finds the item itself and answers EEXIST, which is why the change needs a step through
        // another name.
        if (FileOps::status(resolve(to), info, platform::FollowLinks::No) == 0)
            return EEXIST;
        return FileOps::renameNoReplace(resolve(from), to);
    }
    // Removal resolves the name too, so whatever status finds under a spelling can also be removed
    // under it.
    int unlink(const QByteArray& path) override { return FileOps::unlink(resolve(path)); }
    int removeDirectory(const QByteArray& path) override { return FileOps::removeDirectory(resolve(path)); }
};

// Runs two case changes in a row on one item, the first answered Yes and the second No; "other" is
// a bystander that must not change.
TEST_F(FileOpsSeam, LetterCaseOnAFileSystemThatIgnoresCase)
{
    TempTree tree;
    tree.file(QStringLiteral("abc"), "1");
    tree.file(QStringLiteral("other"), "2");
    CaseInsensitiveOps ops;
    platform::setFileOps(&ops);
    int asked = 0;
    items::RenameQuestions questions;
    questions.confirmReplace = [&] {
        ++asked;
        return true;
    };

    // The new name leads to the item itself: the question, then the move
    // aside and back give it the new letter case.
    items::RenameOutcome outcome = items::renameItem(tree.path(), QStringLiteral("abc"), QStringLiteral("Abc"), questions);
    EXPECT_EQ(outcome.name, std::optional<QString>(QStringLiteral("Abc")));
    EXPECT_EQ(outcome.error, RenameError::None);
    // The item clashes only with itself, and still the question comes exactly once, not again for
    // the step aside.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(TempTree::snapshot(tree.path()), (Tree{{"Abc", "1"}, {"other", "2"}}));

    // Answered No, nothing changes and nothing is reported.
    questions.confirmReplace = [&] {
        ++asked;
        return false;
    };
    // Starts from the Abc left by the first rename. The count is carried on, so one more question
    // makes 2.
    outcome = items::renameItem(tree.path(), QStringLiteral("Abc"), QStringLiteral("ABC"), questions);
    EXPECT_EQ(outcome.name, std::nullopt);
    EXPECT_EQ(outcome.error, RenameError::None);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(TempTree::snapshot(tree.path()), (Tree{{"Abc", "1"}, {"other", "2"}}));
}

// When the item does not end up under the new name, the case change is a
// failure, whatever the rename calls answered.
class CaseChangeLostOps : public CaseInsensitiveOps {
public:
    // Recognises the second step by its source ending in "-1", the name the item is parked under.
    // If renameItem parked it under another kind of name, this branch would not run and the test
    // would see an ordinary success.
    int renameNoReplace(const QByteArray& from, const QByteArray& to) override
    {
        // The move back lands under the old spelling, as a file system that
        // keeps the stored case would do.
        if (QString::fromUtf8(pathtext::lastComponent(from)).endsWith(QLatin1String("-1")))
            return CaseInsensitiveOps::renameNoReplace(from, pathtext::joinPath(pathtext::parentFolder(to), "abc"));
        return CaseInsensitiveOps::renameNoReplace(from, to);
    }
};

// Both steps answer 0, yet the folder holds abc and not Abc. The outcome must therefore come from
// looking at the stored name, and the content must still be there.
TEST_F(FileOpsSeam, ACaseChangeThatDidNotHappenIsReportedAsFailed)
{
    TempTree tree;
    tree.file(QStringLiteral("abc"), "1");
    CaseChangeLostOps ops;
    platform::setFileOps(&ops);
    items::RenameQuestions questions;
    questions.confirmReplace = [] { return true; };
    const items::RenameOutcome outcome =
        items::renameItem(tree.path(), QStringLiteral("abc"), QStringLiteral("Abc"), questions);
    EXPECT_EQ(outcome.name, std::nullopt);
    EXPECT_EQ(outcome.error, RenameError::Failed);
    EXPECT_EQ(TempTree::snapshot(tree.path()), (Tree{{"abc", "1"}}));
}

// Three answers of the outside tool: it moved the item, it claimed success without moving, and it
// didn't run. Only the first may give a name.
TEST(PrivilegedRename, CountsOnlyWhenTheItemIsUnderItsNewName)
{
    // For root the mode bits don't stop the rename, so the fallback would never be reached.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write every folder";
    TempTree tree;
    // The files are made before the folder loses its write permission; afterwards no entry could
    // be added.
    tree.file(QStringLiteral("locked/old.txt"), "o");
    tree.file(QStringLiteral("locked/taken.txt"), "t");
    ::chmod(QFile::encodeName(tree.path(QStringLiteral("locked"))).constData(), 0555);
    const QString folder = tree.path(QStringLiteral("locked"));
    // Plays the part of a tool with more rights: it opens the folder, does the work and locks it
    // again, so that the next rename is refused like the first.
    const auto unlockAnd = [&](const std::function<void()>& work) {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        work();
        ::chmod(QFile::encodeName(folder).constData(), 0555);
    };

    QStringList asked;
    items::RenameQuestions questions;
    // "mv -n": the tool moves only onto a free name, and ends with 0 either way.
    questions.privilegedMove = [&](const QString& from, const QString& to) {
        // Records each call with both paths, to prove that the fallback ran once and was given
        // full paths.
        asked << from + QStringLiteral(" -> ") + to;
        unlockAnd([&] {
            if (!QFile::exists(to))
                QFile::rename(from, to);
        });
        // The answer is the same whether or not the file was moved, so it can't be taken as proof.
        return true;
    };
    items::RenameOutcome outcome = items::renameItem(folder, QStringLiteral("old.txt"), QStringLiteral("new.txt"), questions);
    EXPECT_EQ(outcome.name, std::optional<QString>(QStringLiteral("new.txt")));
    // The ordinary rename was refused for lack of permission, and exactly one request went to the
    // tool.
    EXPECT_EQ(asked, QStringList{folder + QStringLiteral("/old.txt -> ") + folder + QStringLiteral("/new.txt")});

    // The tool skipped the move and still said 0.
    questions.privilegedMove = [](const QString&, const QString&) { return true; };
    // The callback says yes and does nothing: new.txt is still in place and other.txt is missing,
    // so this counts as failed.
    outcome = items::renameItem(folder, QStringLiteral("new.txt"), QStringLiteral("other.txt"), questions);
    EXPECT_EQ(outcome.error, RenameError::Failed);

    // The tool did not run.
    questions.privilegedMove = [](const QString&, const QString&) { return false; };
    outcome = items::renameItem(folder, QStringLiteral("new.txt"), QStringLiteral("other.txt"), questions);
    EXPECT_EQ(outcome.error, RenameError::Failed);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // Only the first of the three attempts left a trace: old.txt became new.txt with its content,
    // and taken.txt was never touched.
    EXPECT_EQ(TempTree::snapshot(folder), (Tree{{"new.txt", "o"}, {"taken.txt", "t"}}));
}

// Covers a folder the user can write to: the rights of the new folder, a name already taken, and
// names refused outright.
TEST(MakeFolder, ModeNamesAndFailures)
{
    TempTree tree;
    // The umask takes bits from the mode of a new folder: 0777 without 022 is 0755. Fixing it
    // makes the check independent of the user's setting; as it applies to the whole process, the
    // old value is put back below.
    const mode_t previous = ::umask(022);
    const auto noPrivilege = [](const QString&) {
        ADD_FAILURE() << "a writable folder never needs the privileged command";
        return false;
    };
    EXPECT_EQ(items::makeFolder(tree.path(), QStringLiteral("made"), noPrivilege), items::MakeFolderOutcome::Made);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(tree.path(QStringLiteral("made"))).constData(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits,
    // so an unexpected special bit would also show.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // The name is taken by the folder just made. That is a plain failure, and no reason to try the
    // privileged command.
    EXPECT_EQ(items::makeFolder(tree.path(), QStringLiteral("made"), noPrivilege), items::MakeFolderOutcome::Failed);
    for (const char* refused : {"..", ".", "a/b"})
        EXPECT_EQ(items::makeFolder(tree.path(), QString::fromUtf8(refused), noPrivilege),
                  items::MakeFolderOutcome::RefusedName)
            << refused;
    ::umask(previous);
    // Nothing but the first folder exists, so the refused names made nothing on the way.
    EXPECT_EQ(TempTree::snapshot(tree.path()), (Tree{{"made", "dir"}}));
}

// Made, NotMade and Failed are three different ends: the first two here come from the privileged
// command's answer, while Failed is what a taken name gives.
TEST(MakeFolder, AFolderTheUserMayNotWriteGoesThroughThePrivilegedCommand)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write every folder";
    TempTree tree;
    const QString folder = tree.folder(QStringLiteral("locked"), 0555);
    QStringList asked;
    // Builds a callback with a fixed answer. The result is captured by value because the parameter
    // is gone once the builder returns, whereas the list is shared by reference to collect the
    // paths of both calls.
    const auto ran = [&](bool result) {
        return [&asked, result](const QString& path) {
            asked << path;
            return result;
        };
    };
    // The callback makes no folder and the outcome is still Made: here its answer decides, unlike
    // the privileged rename, where the item is looked up afterwards.
    EXPECT_EQ(items::makeFolder(folder, QStringLiteral("x"), ran(true)), items::MakeFolderOutcome::Made);
    EXPECT_EQ(items::makeFolder(folder, QStringLiteral("y"), ran(false)), items::MakeFolderOutcome::NotMade);
    // The command gets the full path of the new folder, once for each attempt.
    EXPECT_EQ(asked, (QStringList{folder + QStringLiteral("/x"), folder + QStringLiteral("/y")}));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// Checks the default extension first, then that a new document never takes over an existing name.
TEST(NewDocument, NamesAndExclusiveCreation)
{
    // A name without an extension gets .txt. "memo." counts as having none, and its dot is reused,
    // so it doesn't become memo..txt; the leading dot of .profile starts no extension either.
    const struct {
        const char* typed;
        const char* name;
    } names[] = {{"memo", "memo.txt"}, {"list.md", "list.md"}, {"memo.", "memo.txt"}, {".profile", ".profile.txt"}};
    for (const auto& n : names)
        EXPECT_EQ(items::documentName(QString::fromUtf8(n.typed)), QString::fromUtf8(n.name)) << n.typed;

    TempTree tree;
    tree.file(QStringLiteral("taken.txt"), "keep me");
    // A plain create would follow this link and make nowhere.txt at its far end. Exclusive
    // creation refuses the name because the link itself holds it.
    tree.symlink(QStringLiteral("dangling.txt"), tree.path(QStringLiteral("nowhere.txt")));
    EXPECT_TRUE(items::createEmptyDocument(tree.path(QStringLiteral("memo.txt"))));
    EXPECT_FALSE(items::createEmptyDocument(tree.path(QStringLiteral("taken.txt"))));
    EXPECT_FALSE(items::createEmptyDocument(tree.path(QStringLiteral("dangling.txt"))));
    // nowhere.txt is absent from the list, which proves that the link was not followed; the new
    // document is there and empty.
    const Tree expected{{"memo.txt", ""},
                        {"taken.txt", "keep me"},
                        {"dangling.txt", "link:" + QFile::encodeName(tree.path(QStringLiteral("nowhere.txt")))}};
    EXPECT_EQ(TempTree::snapshot(tree.path()), expected);
}

} // namespace
