// Compress and uncompress as the user reaches them, with the real zip and
// unzip in the console window: hostile names, wildcard characters in an
// archive's name, an archive that tries to write outside its folder, the
// proposals and refusals of the commands, and a cancel.
#include "CommandFixture.h"

#include "app/CompressCommands.h"
#include "platform/NativeName.h"
#include "platform/ProcessGroup.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ModalHelpers.h"
#include "util/InputTextPanel.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <sys/stat.h>

namespace {

using Snapshot = QMap<QString, QByteArray>;

// Runs a Python script (argv[1..] = args); YES when it ended with status 0.
bool runPython(const char* script, const QStringList& args)
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    python.waitForFinished(60000);
    // The expectation puts the script's error output into the test report, while the return value
    // lets the caller stop with ASSERT_TRUE.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    // An exit code means something only after a normal exit, so a crashed or killed interpreter
    // must count as a failure whatever code is reported.
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// An archive of (name, contents) entries; a contents starting with "->" is a
// symbolic link to the rest.
void makeZip(const QString& path, const QStringList& entries)
{
    // The script takes the arguments after the path in pairs, name then contents, and writes them
    // in that order. create_system 3 marks an entry as made on Unix, so the upper 16 bits of
    // external_attr are read as a file mode: 0o120777 is a symbolic link whose data is its target,
    // 0o100644 a regular file. Names are stored as given, including "../x" and absolute ones.
    const char* script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    args = sys.argv[2:]
    for name, data in zip(args[0::2], args[1::2]):
        info = zipfile.ZipInfo(name)
        info.create_system = 3
        if data.startswith("->"):
            info.external_attr = (0o120777 << 16)
            z.writestr(info, data[2:])
        else:
            info.external_attr = (0o100644 << 16)
            z.writestr(info, data)
)";
    // A failed ASSERT here leaves makeZip but not the test that called it; that test runs on
    // without a usable archive.
    ASSERT_TRUE(runPython(script, QStringList{path} + entries));
}

// The names unzip -Z1 lists.
QStringList archiveNames(const QString& path)
{
    QProcess unzip;
    // unzip treats the archive's name as a pattern, so the path goes through the same kind of
    // escaping the commands need; otherwise listing "a[1].zip" could look for "a1.zip".
    unzip.start(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-Z1"), unzipArchiveArgument(path)});
    unzip.waitForFinished(60000);
    QStringList names;
    // The listing ends with a newline, so the split yields an empty last piece that is not a name.
    for (const QByteArray& line : unzip.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            names << platform::fromNative(line);
    // Sorting makes the result independent of the order in which zip stored the entries. Expected
    // lists have to be sorted as well.
    names.sort();
    return names;
}

// What the input dialog asked; it then types the text (when set) and
// presses OK, or cancels.
struct AskedPath {
    QString title;
    QString prompt;
    QString proposal;
};

// Call this before performCommand: the tests read the answers as soon as the command returns, so
// the dialog must be answered while the command is still running. The lambda holds a reference to
// asked, which therefore has to outlive the dialog. With typed unset the proposal is accepted as
// it stands.
QTimer* answerPathDialog(AskedPath& asked, std::optional<QString> typed, bool ok = true)
{
    return whenModalAppears<InputTextPanel>([&asked, typed, ok](InputTextPanel* panel) {
        // The texts are read before anything is typed, so proposal holds what the command
        // suggested and not the test's own input.
        asked = {panel->windowTitle(), panel->txtMsg->text(), panel->txtInput->text()};
        if (typed)
            panel->txtInput->setText(*typed);
        (ok ? panel->buttonOK : panel->buttonCancel)->click();
    });
}

} // namespace

class ArchiveCommandsTest : public CommandFixture {};

// Two of the names look like options of zip: -T tests the finished archive and -TT names the
// command used for that test. If either were taken as an option, touch would leave a file PWNED
// behind. The third name holds a space, a semicolon and both quotes, which a shell would split or
// interpret.
TEST_F(ArchiveCommandsTest, TheCompressButtonZipsHostileNamesIntoTheOtherFolder)
{
    TempTree tree;
    const QString src = tree.folder(QStringLiteral("src"));
    const QString dst = tree.folder(QStringLiteral("dst"));
    const QStringList names = {QStringLiteral("-T"), QStringLiteral("-TT=touch PWNED"),
                               QStringLiteral("a b;c'\".txt")};
    // Each file contains its own name, so the later snapshot comparison would also notice contents
    // that ended up under the wrong name.
    for (const QString& name : names)
        tree.file(QStringLiteral("src/") + name, name.toUtf8());
    showFolders(src, dst);
    mark(leftView(), names);

    AskedPath asked;
    answerPathDialog(asked, std::nullopt);
    controller->performCommand(QStringLiteral("cmdCompress:"), controller->button7);
    EXPECT_EQ(asked.title, QStringLiteral("Compress"));
    EXPECT_EQ(asked.prompt, QStringLiteral("Target Compressed File"));
    // Three items are marked, so the archive is named after their folder, src, and the button
    // places it in the opposite pane's folder.
    const QString archive = dst + QStringLiteral("/src.zip");
    EXPECT_EQ(asked.proposal, archive);

    ConsolePanel* console = openConsole();
    ASSERT_TRUE(console);
    EXPECT_EQ(console->windowTitle(), QStringLiteral("Compress"));
    // The info line joins the names with plain spaces and is escaped for display as a whole; it is
    // text to read and could not be split back into the arguments.
    EXPECT_EQ(console->txtInfo->text(), platform::escapedName(QStringLiteral("zip -r ") + archive + QStringLiteral(" -- ")
                                                               + names.join(' ')));
    // Status 0: the window closes by itself.
    EXPECT_EQ(consoleAfterRun(), nullptr);
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(archiveNames(archive), expected);

    // Unpacked from the context menu into a new folder beside the archive.
    mark(rightView(), {QStringLiteral("src.zip")});
    // The console window took the activation, so the focus has to be put back, this time on the
    // right list, where the new archive is marked.
    focus(fakes.right->lists.at(0));
    controller->performCommand(QStringLiteral("cmdUncompress:"), contextMenuItem("cmdUncompress:"));
    EXPECT_EQ(consoleAfterRun(), nullptr);
    // This closes the round trip: names and contents after zip and unzip must equal the source
    // folder. No dialog is answered here, because the context menu unpacks without asking for a
    // folder.
    EXPECT_EQ(TempTree::snapshot(dst + QStringLiteral("/src")), TempTree::snapshot(src));
    // A relative touch would write into the working directory of whichever process ran it, so the
    // test's own current directory is checked along with both panes.
    for (const QString& folder : {src, dst, QDir::currentPath()})
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/PWNED"))) << folder.toStdString();
}

// Read as a pattern, "a[1].zip" matches "a1.zip", because [1] stands for the single character 1.
// Both archives exist and hold different entries, so the unpacked name tells which one was opened.
TEST_F(ArchiveCommandsTest, UnzipOpensTheArchiveNamedNotAWildcardMatch)
{
    TempTree tree;
    const QString src = tree.folder(QStringLiteral("src"));
    makeZip(src + QStringLiteral("/a1.zip"), {QStringLiteral("from-a1"), QStringLiteral("1")});
    makeZip(src + QStringLiteral("/a[1].zip"), {QStringLiteral("from-bracket"), QStringLiteral("2")});
    showFolders(src, tree.folder(QStringLiteral("dst")));
    mark(leftView(), {QStringLiteral("a[1].zip")});

    AskedPath asked;
    const QString out = tree.path(QStringLiteral("out"));
    // The typed folder does not exist yet; the command has to end up with it created and filled.
    // It also differs from the proposal, which shows that the typed text is what counts.
    answerPathDialog(asked, out);
    controller->performCommand(QStringLiteral("cmdUncompress:"), mainMenuItem("cmdUncompress:"));
    EXPECT_EQ(asked.title, QStringLiteral("Uncompress"));
    EXPECT_EQ(asked.prompt, QStringLiteral("Target Directory"));
    EXPECT_EQ(asked.proposal, tree.path(QStringLiteral("dst")));
    EXPECT_EQ(consoleAfterRun(), nullptr);
    EXPECT_EQ(TempTree::snapshot(out), (Snapshot{{QStringLiteral("from-bracket"), "2"}}));
}

TEST_F(ArchiveCommandsTest, AHostileArchiveWritesNothingOutsideItsFolder)
{
    TempTree tree;
    // The archive lies two levels deep, so that climbing out of its folder still lands within the
    // temporary tree, where the checks below can see it.
    const QString src = tree.folder(QStringLiteral("box/src"));
    tree.file(QStringLiteral("outside/keep.txt"), "keep");
    const QString absolute = tree.path(QStringLiteral("outside/abs-y"));
    // The arguments are six pairs of name and contents. The link "l" comes before "l/z", so an
    // extractor that created the link at once would write z through it. Seen from box/src/evil,
    // the target ../../../outside climbs past src and box to the tree's own outside folder.
    makeZip(src + QStringLiteral("/evil.zip"),
            {QStringLiteral("../x"), QStringLiteral("up"), absolute, QStringLiteral("abs"), QStringLiteral("l"),
             QStringLiteral("->../../../outside"), QStringLiteral("l/z"), QStringLiteral("through the link"),
             QStringLiteral("plain-link"), QStringLiteral("->keep-me"), QStringLiteral("keep-me"),
             QStringLiteral("k")});
    // Taken before the command runs, this is the state that outside must still have afterwards,
    // with keep.txt unchanged and nothing added.
    const Snapshot outsideBefore = TempTree::snapshot(tree.path(QStringLiteral("outside")));
    showFolders(src, tree.folder(QStringLiteral("dst")));
    mark(leftView(), {QStringLiteral("evil.zip")});

    controller->performCommand(QStringLiteral("cmdUncompress:"), contextMenuItem("cmdUncompress:"));
    ConsolePanel* console = consoleAfterRun();
    // unzip warns about the paths it cut and ends with a non-zero status.
    ASSERT_TRUE(console);
    EXPECT_NE(console->task->terminationStatus(), 0);
    EXPECT_TRUE(console->resultsTextField->toPlainText().contains(QStringLiteral("warning")))
        << console->resultsTextField->toPlainText().toStdString();
    EXPECT_EQ(console->buttonCancel->text(), QStringLiteral("Close"));
    // A console whose program failed stays open, and TearDown waits for all consoles to be gone,
    // so the test has to close it.
    console->buttonCancel->click();

    EXPECT_EQ(TempTree::snapshot(tree.path(QStringLiteral("outside"))), outsideBefore);
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("box/x"))));
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("x"))));
    const Snapshot unpacked = TempTree::snapshot(src + QStringLiteral("/evil"));
    // unzip dropped the leading "../", so the entry landed inside the folder named after the
    // archive.
    EXPECT_EQ(unpacked.value(QStringLiteral("x")), "up");
    EXPECT_EQ(unpacked.value(QStringLiteral("plain-link")), "link:keep-me");
    // The link stays a link, and nothing went through it; the absolute
    // path landed inside.
    EXPECT_EQ(unpacked.value(QStringLiteral("l")), "link:../../../outside");
    EXPECT_FALSE(unpacked.contains(QStringLiteral("l/z")));
    // mid(1) removes the leading slash, which turns the absolute path into the relative one below
    // the unpacked folder: "/t/outside/abs-y" is looked up as "t/outside/abs-y".
    EXPECT_EQ(unpacked.value(absolute.mid(1)), "abs");
}

TEST_F(ArchiveCommandsTest, ACancelLeavesNoProcessOfTheGroup)
{
    TempTree tree;
    const QString src = tree.folder(QStringLiteral("src"));
    // 48 << 20 is 48 MiB. Random bytes hardly compress, which keeps zip busy long enough for the
    // cancel to meet a running process.
    ASSERT_TRUE(runPython("import os, sys\nopen(sys.argv[1], 'wb').write(os.urandom(48 << 20))",
                          {src + QStringLiteral("/noise.bin")}));
    showFolders(src, tree.folder(QStringLiteral("dst")));
    mark(leftView(), {QStringLiteral("noise.bin")});
    AskedPath asked;
    answerPathDialog(asked, std::nullopt);
    controller->performCommand(QStringLiteral("cmdCompress:"), nullptr);
    // With no sender the proposal stays in the source folder, unlike the button's, and a single
    // item gives its own full name plus .zip.
    EXPECT_EQ(asked.proposal, src + QStringLiteral("/noise.bin.zip"));
    // QPointer becomes null when the panel is deleted, which the wait below relies on; a plain
    // pointer would dangle.
    QPointer<ConsolePanel> console = openConsole();
    ASSERT_TRUE(console && console->bWorking);
    // The id is read while the task still exists. It doubles as the group's id in the last check,
    // so it covers children of zip as well as zip itself.
    const qint64 group = console->task->processId();
    ASSERT_GT(group, 0);
    MessageBoxAnswerer yes = MessageBoxAnswerer::always(true);
    console->cmdCancel();
    EXPECT_EQ(yes.titles, QStringList{QStringLiteral("CANCEL")});
    EXPECT_TRUE(waitFor([&] { return console.isNull(); }, 20000));
    EXPECT_FALSE(platform::processGroupExists(group));
}

struct ProposalCase {
    // This becomes part of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char* name;
    QStringList marked;
    const char* sender; // "button", "menu", "context"
    QStringList existing; // in the opposite folder
    QString title, prompt, proposal; // the proposal below the tree
};

class CompressProposalTest : public CommandFixture, public ::testing::WithParamInterface<ProposalCase> {};

TEST_P(CompressProposalTest, TheDialogProposesTheArchive)
{
    const ProposalCase& c = GetParam();
    TempTree tree;
    tree.file(QStringLiteral("Photos/report.pdf"), "r");
    tree.file(QStringLiteral("Photos/b.jpg"), "b");
    tree.file(QStringLiteral("Photos/c.jpg"), "c");
    tree.file(QStringLiteral("Photos/archive.zip"), "z");
    tree.folder(QStringLiteral("Photos/x.zip"));
    for (const QString& name : c.existing)
        tree.file(QStringLiteral("dst/") + name, "old");
    showFolders(tree.path(QStringLiteral("Photos")), tree.folder(QStringLiteral("dst")));
    mark(leftView(), c.marked);
    // Where the command came from decides the proposed folder. A word other than "button" or
    // "menu" falls through to the context menu.
    QObject* sender = QByteArray(c.sender) == "button" ? static_cast<QObject*>(controller->button7)
                      : QByteArray(c.sender) == "menu" ? mainMenuItem("cmdCompress:")
                                                       : contextMenuItem("cmdCompress:");
    AskedPath asked;
    // The dialog is cancelled, so the whole tree must look the same afterwards; merely proposing a
    // name may not create or reserve a file.
    answerPathDialog(asked, std::nullopt, false);
    const Snapshot before = TempTree::snapshot(tree.path());
    controller->performCommand(QStringLiteral("cmdCompress:"), sender);
    EXPECT_EQ(asked.title, c.title);
    EXPECT_EQ(asked.prompt, c.prompt);
    EXPECT_EQ(asked.proposal, tree.path(c.proposal));
    EXPECT_EQ(TempTree::snapshot(tree.path()), before);
}

// The number for a taken name goes before the ending: with report.pdf.zip present, the proposal is
// report.pdf-1.zip. A lone archive.zip turns the same command into Uncompress, while the folder
// x.zip is compressed to x.zip.zip, so the name's ending alone does not decide.
INSTANTIATE_TEST_SUITE_P(
    Proposals, CompressProposalTest,
    ::testing::Values(
        ProposalCase{"oneFileToTheOtherPane", {"report.pdf"}, "button", {}, "Compress", "Target Compressed File",
                     "dst/report.pdf.zip"},
        ProposalCase{"aTakenNameGetsANumber", {"report.pdf"}, "menu", {"report.pdf.zip"}, "Compress",
                     "Target Compressed File", "dst/report.pdf-1.zip"},
        ProposalCase{"severalItemsTakeTheFolderName", {"report.pdf", "b.jpg", "c.jpg"}, "button", {}, "Compress",
                     "Target Compressed File", "dst/Photos.zip"},
        ProposalCase{"theContextMenuKeepsItInItsFolder", {"report.pdf"}, "context", {}, "Compress",
                     "Target Compressed File", "Photos/report.pdf.zip"},
        ProposalCase{"aLoneArchiveIsUnpackedInstead", {"archive.zip"}, "button", {}, "Uncompress",
                     "Target Directory", "dst"},
        ProposalCase{"aFolderNamedZipIsCompressed", {"x.zip"}, "button", {}, "Compress", "Target Compressed File",
                     "dst/x.zip.zip"}),
    [](const auto& info) { return std::string(info.param.name); });

// The typed target both exists and lies in the marked folder inner, so both rules apply. A single
// ERROR box proves that the folder rule is checked first and that the replace question is never
// reached.
TEST_F(ArchiveCommandsTest, TheSubFolderRuleComesBeforeTheReplaceQuestion)
{
    TempTree tree;
    tree.file(QStringLiteral("Photos/a.jpg"), "a");
    const QString inner = tree.folder(QStringLiteral("Photos/inner"));
    const QString old = tree.file(QStringLiteral("Photos/inner/Photos.zip"), "old archive");
    showFolders(tree.path(QStringLiteral("Photos")), inner);
    mark(leftView(), {QStringLiteral("a.jpg"), QStringLiteral("inner")});

    AskedPath asked;
    answerPathDialog(asked, old);
    MessageBoxAnswerer boxes = MessageBoxAnswerer::always(true);
    controller->performCommand(QStringLiteral("cmdCompress:"), controller->button7);
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("ERROR")});
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Cannot Compress to Sub Directory")});
    EXPECT_EQ(TempTree::snapshot(inner).value(QStringLiteral("Photos.zip")), "old archive");
    EXPECT_EQ(openConsole(), nullptr);

    // Compress-here puts it beside the folder: allowed.
    focus(fakes.left->lists.at(0));
    answerPathDialog(asked, std::nullopt);
    controller->performCommand(QStringLiteral("cmdCompress2:"), mainMenuItem("cmdCompress2:"));
    EXPECT_EQ(asked.proposal, tree.path(QStringLiteral("Photos/Photos.zip")));
    EXPECT_EQ(consoleAfterRun(), nullptr);
    // The trailing slash marks the folder's own entry. The old archive inside inner is packed like
    // any other file, and the new Photos.zip does not contain itself.
    EXPECT_EQ(archiveNames(asked.proposal),
              (QStringList{"a.jpg", "inner/", "inner/Photos.zip"}));
}

// zip adds to an archive that already exists, so old.txt would survive next to a.txt if the old
// file were not removed beforehand.
TEST_F(ArchiveCommandsTest, ReplacingAnArchiveRemovesTheOldOneFirst)
{
    TempTree tree;
    tree.file(QStringLiteral("src/a.txt"), "a");
    const QString archive = tree.path(QStringLiteral("dst/src.zip"));
    tree.folder(QStringLiteral("dst"));
    makeZip(archive, {QStringLiteral("old.txt"), QStringLiteral("old")});
    showFolders(tree.path(QStringLiteral("src")), tree.path(QStringLiteral("dst")));
    // "No" has to come first: it leaves the old archive in place, so the "Yes" round still finds
    // something to replace.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        focus(fakes.left->lists.at(0));
        mark(leftView(), {QStringLiteral("a.txt")});
        AskedPath asked;
        answerPathDialog(asked, archive);
        MessageBoxAnswerer boxes = MessageBoxAnswerer::always(yes);
        controller->performCommand(QStringLiteral("cmdCompress:"), controller->button7);
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Replace Item")});
        EXPECT_EQ(boxes.messages,
                  QStringList{QStringLiteral("Same named item already exists.\nDo you want to overwrite on it ?")});
        if (yes)
            EXPECT_EQ(consoleAfterRun(), nullptr);
        else
            EXPECT_EQ(openConsole(), nullptr);
        EXPECT_EQ(archiveNames(archive), yes ? QStringList{"a.txt"} : QStringList{"old.txt"});
    }
}

TEST_F(ArchiveCommandsTest, UnpackingBesideTheArchiveAndWhatIsRefused)
{
    TempTree tree;
    const QString src = tree.folder(QStringLiteral("src"));
    makeZip(src + QStringLiteral("/Tool.app.zip"), {QStringLiteral("Tool.app/run"), QStringLiteral("go")});
    // This folder takes the name Tool, which is what remains of Tool.app.zip without its two
    // endings, so the unpacked folder has to become Tool-1.
    tree.folder(QStringLiteral("src/Tool"));
    tree.file(QStringLiteral("src/notes.txt"), "n");
    tree.folder(QStringLiteral("src/y.zip"));
    showFolders(src, tree.folder(QStringLiteral("dst")));

    mark(leftView(), {QStringLiteral("Tool.app.zip")});
    controller->performCommand(QStringLiteral("cmdUncompress:"), contextMenuItem("cmdUncompress:"));
    EXPECT_EQ(consoleAfterRun(), nullptr);
    EXPECT_EQ(TempTree::snapshot(src + QStringLiteral("/Tool-1")),
              (Snapshot{{"Tool.app", "dir"}, {"Tool.app/run", "go"}}));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(src + QStringLiteral("/Tool-1")).constData(), &st), 0);
    // 0777 & ~0755 leaves 022, the write bits of group and others. Modes 0755 and 0700 give 0 and
    // pass; 0775 gives 020 and fails.
    EXPECT_EQ(st.st_mode & 0777 & ~0755u, 0u);

    // Neither item qualifies: one is a file without the ending, the other a folder that merely has
    // it.
    for (const QString& name : {QStringLiteral("notes.txt"), QStringLiteral("y.zip")}) {
        SCOPED_TRACE(name.toStdString());
        focus(fakes.left->lists.at(0));
        mark(leftView(), {name});
        MessageBoxAnswerer boxes = MessageBoxAnswerer::always(true);
        // From the main menu nothing is asked first either.
        controller->performCommand(QStringLiteral("cmdUncompress:"), nullptr);
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("ERROR")});
        EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("It's not a zip-compressed item")});
    }
}

TEST(ArchiveArguments, NamesAndPathsStayOneArgumentEach)
{
    // The "--" ends zip's options, so "-T" after it is a file name. The arguments stay a list and
    // need no quoting.
    EXPECT_EQ(zipArguments(QStringLiteral("/t/a b.zip"), {QStringLiteral("-T"), QStringLiteral("x;y")}),
              (QStringList{"-r", "/t/a b.zip", "--", "-T", "x;y"}));
    // In the archive's path each of [, * and ? is wrapped in brackets so that it matches just
    // itself, while a lone ] needs nothing: "a[1]*?" becomes "a[[]1][*][?]". The output folder is
    // no pattern and passes unchanged.
    EXPECT_EQ(unzipArguments(QStringLiteral("/t/a[1]*?.zip"), QStringLiteral("/out/[x]")),
              (QStringList{"-D", "/t/a[[]1][*][?].zip", "-d", "/out/[x]"}));
}
