// The Open With submenus: one entry per application, the frequent ones
// first, "Other App..." last; a choice hands the selection to the chosen
// application and records it; Edit hands it to the text editor; a late
// build never replaces a newer one. The applications are recorders of this
// test's own, found by GIO.
#include "FakePanes.h"

#include "app/OpenWithMenu.h"
#include "model/GlobalSettings.h"
#include "model/MenuHotkeys.h"
#include "model/Settings.h"
#include "platform/NativeName.h"
#include "support/DesktopEntries.h"
#include "support/TempTree.h"

#include <QFileDialog>
#include <QMenu>
#include <QSemaphore>
#include <QSignalSpy>
#include <gtest/gtest.h>

using platform::AppCandidate;

namespace {

// --- The de-duplication and the frequent list -------------------------------------------

AppCandidate app(const QString& path, const QString& id, const QString& name = QStringLiteral("App"))
{
    // AppCandidate takes the name before the identifier, while this helper takes the identifier
    // first because most rows set just that. The swap happens here, and the fourth field stays
    // empty.
    return {path, name, id, QString()};
}

// One row of the table: the text that becomes the test's name, the candidates in the order they
// are offered, and the paths that must remain, compared in order.
struct DedupCase {
    const char* what;
    QList<AppCandidate> input;
    QStringList expectedPaths;
};

class RemoveDuplicatedApps : public ::testing::TestWithParam<DedupCase> {};

// Candidates with one identifier differ in their paths, so the paths alone tell which copy was
// kept and where it ended up.
TEST_P(RemoveDuplicatedApps, KeepsOnePerIdentifier)
{
    QStringList paths;
    for (const AppCandidate& kept : openwith::removeDuplicatedApps(GetParam().input))
        paths << kept.path;
    EXPECT_EQ(paths, GetParam().expectedPaths);
}

// Both folders end in a slash, so a file name can be appended directly. They stand above the table
// because its rows build their paths from them.
const QString sys = QStringLiteral("/usr/share/applications/");
const QString home = QStringLiteral("/home/u/.local/share/applications/");

// The kept copy takes the place of the first one seen, not its own. In the case with differing
// case, the input is Org.Ed at home, org.ed in the system folder, then other; the result is
// b.desktop followed by c.desktop, so b.desktop moved up into the slot a.desktop had opened.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoveDuplicatedApps,
    ::testing::Values(
        DedupCase{"the installed copy wins when listed second",
                  {app(home + "ed.desktop", "ed"), app(sys + "ed.desktop", "ed")},
                  {sys + "ed.desktop"}},
        DedupCase{"the installed copy wins when listed first",
                  {app(sys + "ed.desktop", "ed"), app(home + "ed.desktop", "ed")},
                  {sys + "ed.desktop"}},
        DedupCase{"a subfolder is not the folder: the first stays",
                  {app(sys + "sub/ed.desktop", "ed"), app(home + "ed.desktop", "ed")},
                  {sys + "sub/ed.desktop"}},
        DedupCase{"identifiers differing in case are one application",
                  {app(home + "a.desktop", "Org.Ed"), app(sys + "b.desktop", "org.ed"),
                   app(home + "c.desktop", "other")},
                  {sys + "b.desktop", home + "c.desktop"}},
        DedupCase{"the folder compares without case",
                  {app(home + "ed.desktop", "ed"), app(QStringLiteral("/USR/share/Applications/ed.desktop"), "ed")},
                  {QStringLiteral("/USR/share/Applications/ed.desktop")}},
        DedupCase{"entries without a name or an id are dropped",
                  {app(sys + "x.desktop", ""), app(sys + "y.desktop", "y", ""), app(sys + "z.desktop", "z")},
                  {sys + "z.desktop"}},
        DedupCase{"the order of first appearance stays",
                  {app(home + "b.desktop", "b"), app(home + "a.desktop", "a"), app(sys + "b.desktop", "b")},
                  {sys + "b.desktop", home + "a.desktop"}}),
    [](const ::testing::TestParamInfo<DedupCase>& info) {
        // googletest accepts only letters, digits and underscores in a parameter's name, so each
        // other character becomes an underscore: "the folder compares without case" turns into
        // the_folder_compares_without_case. The names must also be unique, so two descriptions may
        // not differ in punctuation alone. The cast is needed because isalnum is undefined for
        // negative char values.
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(FrequentApps, MostRecentFirstAtMostTen)
{
    // The list runs from newest to oldest, so 9.desktop is the oldest of the ten. Adding
    // new.desktop leaves new, 0 to 8. Choosing number 6 gives 6, 0 to 5, 7 to 9, which is still
    // ten because the old place is taken out.
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("/apps/%1.desktop").arg(i);
    const struct {
        const char* what;
        QStringList before;
        QString chosen;
        QStringList after;
    } cases[] = {
        {"an eleventh drops the oldest", ten, QStringLiteral("/apps/new.desktop"),
         QStringList{QStringLiteral("/apps/new.desktop")} + ten.mid(0, 9)},
        {"a listed one moves to the front", ten, ten.at(6),
         QStringList{ten.at(6)} + ten.mid(0, 6) + ten.mid(7)},
        {"every copy goes, and case counts", {"/a", "/b", "/a", "/A"}, "/a", {"/a", "/b", "/A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList list = c.before;
        // The function changes the list it is given, so it works on a copy and the row's own input
        // stays as it was written.
        openwith::recordFrequentApp(list, c.chosen);
        EXPECT_EQ(list, c.after);
    }
}

TEST(FrequentApps, FrequentOnesThatCanOpenTheItemComeFirst)
{
    // Traced through: /gone is no candidate and is passed over, /c and /a are taken in the order
    // of the frequent list, and the second /c adds nothing. That makes two frequent entries, and
    // /b follows as the one left over.
    const QList<AppCandidate> candidates = {app("/a", "a"), app("/b", "b"), app("/c", "c")};
    const openwith::Entries entries = openwith::arrangeEntries(candidates, {"/gone", "/c", "/a", "/c"});
    EXPECT_EQ(entries.paths(), (QStringList{"/c", "/a", "/b"}));
    EXPECT_EQ(entries.frequent.size(), 2);
    EXPECT_TRUE(openwith::arrangeEntries(candidates, {"/gone"}).frequent.isEmpty());
}

// --- The menus over GIO ------------------------------------------------------------------

DesktopEntries* g_entries = nullptr;
// Filled by the environment's SetUp, not at static initialization, so they are empty until the
// test run starts. Tests may read them; initializers at namespace scope and parameter tables may
// not.
QString g_alpha, g_beta, g_gamma, g_alphaArgs;

// Builds the desktop entries once for the whole run, before the first test, and removes them after
// the last one. The tests share these applications and must leave no recorded arguments behind.
class ApplicationsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_entries = new DesktopEntries;
        g_alphaArgs = g_entries->dataFolder() + QStringLiteral("/alpha-args.txt");
        // The recorder writes the arguments it receives to the given file, one on each line, which
        // is how the tests learn what an application was handed.
        const QString recorder = g_entries->addRecorder(QStringLiteral("alpha"), g_alphaArgs);
        const QStringList text = {QStringLiteral("text/plain")};
        // The ampersand in the name is there for the menu, where a single one would mark a
        // shortcut letter. %F hands over the selected files together in one launch, so two files
        // end up in one record.
        g_alpha = g_entries->addEntry(QStringLiteral("fh-alpha.desktop"), QStringLiteral("Alpha & Sons"),
                                      recorder + QStringLiteral(" %F"), text);
        // The command true ignores its arguments and succeeds, so this entry and the next can fill
        // the menus without leaving a trace.
        g_beta = g_entries->addEntry(QStringLiteral("fh-beta.desktop"), QStringLiteral("Beta"),
                                     QStringLiteral("true %F"), text);
        g_gamma = g_entries->addEntry(QStringLiteral("fh-gamma.desktop"), QStringLiteral("Gamma"),
                                      QStringLiteral("true %F"), text);
        // Gamma is added last but made the default for text files. The menu test can therefore
        // tell the desktop's order, Gamma before Alpha, from the order of creation.
        g_entries->setMimeApps("[Default Applications]\ntext/plain=fh-gamma.desktop\n");
        ASSERT_TRUE(g_entries->updateDatabase());
    }
    void TearDown() override
    {
        delete g_entries;
        g_entries = nullptr;
    }
};

// googletest takes ownership of the environment and deletes it, so nothing here may. The variable
// exists so that the registration runs during static initialization, before the tests start.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ApplicationsEnvironment);

// Starts a controller over fake panes, with the left pane in a folder of three text files. The
// fakes do not follow the view by themselves, so a test moves the cursor through select() and then
// calls build() to get the menus for it.
class OpenWithMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frequent list outlives a controller, so it is emptied before each test and again
        // afterwards; otherwise a choice made in one test would reorder the menus of the next.
        frequentApps().clear();
        controller = startController(fakes);
        ASSERT_NE(controller, nullptr);
        notes = tree.file(QStringLiteral("docs/notes.txt"), "words\n");
        tree.file(QStringLiteral("docs/more.txt"), "more\n");
        // A name a shell would take apart reaches the application whole.
        special = tree.file(QStringLiteral("docs/it's $(touch PWNED) & more.txt"), "x\n");
        ASSERT_TRUE(view()->chDir(tree.path(QStringLiteral("docs"))));
        ASSERT_TRUE(giveFocus(fakes.left->lists.at(0)));
    }
    void TearDown() override
    {
        // The controller goes while the test's query is still in place, and then an empty function
        // replaces the query. One test's query refers to its own local variables, so it must not
        // stay set for the next test.
        controller.reset();
        OpenWithMenu::setQueryForTesting({});
        frequentApps().clear();
    }

    FileViewController* view() const { return fakes.left->tabs.at(0).get(); }

    // The cursor on the first name and the marks on all of them, in the
    // view and in what the shell reads of it.
    void select(const QStringList& names, bool mark)
    {
        // The rows are collected in the order of the names given, not in that of the list. With
        // mark false the named rows are unmarked but still become the selection the shell reads;
        // rows not named keep the marks they have.
        std::vector<std::shared_ptr<FileData>> chosen;
        for (const QString& name : names)
            for (const std::shared_ptr<FileData>& row : view()->listFiles())
                if (row->getFileName() == name) {
                    row->setMarked(mark);
                    chosen.push_back(row);
                }
        // Each name must match exactly one row, so a misspelt or missing file stops here. A failed
        // assertion leaves just this helper, and the calling test goes on.
        ASSERT_EQ(chosen.size(), size_t(names.size()));
        ASSERT_TRUE(view()->selectItem(names.first()));
        fakes.views->cursors[view()] = view()->selectedIndex();
        fakes.views->selections[view()] = chosen;
    }

    // Builds for the cursor item and waits until the build is in the menus.
    bool build()
    {
        // The menu object is looked up after the reload, so the spy can be attached no earlier.
        // This relies on the build finishing through the event loop: a signal sent inside the
        // reload itself would be missed, and the wait would end after ten seconds with false.
        controller->reloadOpenWithApps();
        if (!controller->openWithMenu())
            return false;
        QSignalSpy installed(controller->openWithMenu(), &OpenWithMenu::installed);
        return installed.wait(10000) || installed.count() > 0;
    }

    // The titles of a submenu, "-" for a separator.
    static QStringList titles(QAction* holder)
    {
        QStringList out;
        for (QAction* item : holder->menu()->actions())
            out << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return out;
    }
    // Looks in the first of the two submenus and compares the raw text, so an ampersand has to be
    // given doubled. Returns null when no entry has that title.
    QAction* item(const QString& title) const
    {
        for (QAction* entry : controller->menuOpenWith->menu()->actions())
            if (entry->text() == title)
                return entry;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the files and the fakes declared above the
    // controller outlive it.
    TempTree tree;
    QString notes;
    QString special;
    FakePanesFactory fakes;
    std::unique_ptr<AppController> controller;
};

} // namespace

TEST_F(OpenWithMenuTest, FrequentFirstThenTheDesktopsOrderAndOtherAppLast)
{
    // No entry named gone.desktop was ever created, so it must vanish from the frequent section
    // although it stands first in the list. Beta is then the one frequent application.
    frequentApps() = {g_entries->applicationsFolder() + QStringLiteral("/gone.desktop"), g_beta};
    select({QStringLiteral("notes.txt")}, false);
    ASSERT_TRUE(build());
    // Beta appears once, in the frequent section, and is not repeated below the separator. The
    // doubled ampersand is how an action's text shows a single one.
    const QStringList expected = {QStringLiteral("Beta"), QStringLiteral("-"), QStringLiteral("Gamma"),
                                  QStringLiteral("Alpha && Sons"), QStringLiteral("-"), QStringLiteral("Other App...")};
    EXPECT_EQ(titles(controller->menuOpenWith), expected);
    EXPECT_EQ(titles(controller->menuOpenWith2), expected);
    EXPECT_EQ(controller->listApps, (QStringList{g_beta, g_gamma, g_alpha}));
    // The tag is the index into listApps, while the menu also counts its separator at index 1. Tag
    // 0 is therefore title 0, and tags 1 and 2 are titles 2 and 3, Gamma and Alpha.
    for (qint64 tag = 0; tag < controller->listApps.size(); ++tag) {
        QAction* entry = item(expected.at(tag == 0 ? 0 : tag + 1));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(menuItemTag(entry), tag);
        EXPECT_EQ(entry->data().toString(), controller->listApps.at(tag));
    }

    // Without a frequent one among them there is no frequent section.
    frequentApps().clear();
    ASSERT_TRUE(build());
    EXPECT_EQ(titles(controller->menuOpenWith).first(), QStringLiteral("Gamma"));
    EXPECT_EQ(titles(controller->menuOpenWith).count(QStringLiteral("-")), 1);
}

TEST_F(OpenWithMenuTest, TheUpFolderRowOffersOnlyOtherApp)
{
    // The first build fills the menus, so the second has to clear them; starting on the up-folder
    // row would not show that old entries go.
    select({QStringLiteral("notes.txt")}, false);
    ASSERT_TRUE(build());
    // An empty name selects the up-folder row. The fake's cursor is then set by hand, because
    // select() needs a file name to look for.
    ASSERT_TRUE(view()->selectItem(QString()));
    fakes.views->cursors[view()] = view()->selectedIndex();
    ASSERT_TRUE(build());
    EXPECT_EQ(titles(controller->menuOpenWith), (QStringList{QStringLiteral("-"), QStringLiteral("Other App...")}));
    EXPECT_TRUE(controller->listApps.isEmpty());
}

TEST_F(OpenWithMenuTest, ChoosingOpensTheSelectionAndRecordsTheApplication)
{
    // The last section of the path is the bare file name, which is what select() compares with the
    // rows.
    select({QStringLiteral("notes.txt"), special.section(QLatin1Char('/'), -1)}, true);
    ASSERT_TRUE(build());
    QAction* alpha = item(QStringLiteral("Alpha && Sons"));
    ASSERT_NE(alpha, nullptr);
    alpha->trigger();

    // The application runs as a process of its own, so its record appears some time after
    // trigger() has returned.
    ASSERT_TRUE(waitFor([] { return QFile::exists(g_alphaArgs); }, 10000));
    QFile args(g_alphaArgs);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The special name arrives first although select() was given notes.txt first, so the order of
    // the arguments is not that of choosing. Each path is one line, which shows that spaces, quote
    // and ampersand did not split it.
    EXPECT_EQ(args.readAll(), platform::toNative(special) + '\n' + platform::toNative(notes) + '\n');
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("docs/PWNED"))));
    // The file's existence is the signal the tests wait for, so a leftover would let the next wait
    // end before its application has run.
    QFile::remove(g_alphaArgs);

    EXPECT_EQ(frequentApps(), QStringList{g_alpha});
    // A second settings object reads the stored file, which shows that the choice was written at
    // once and not just kept in memory.
    const GlobalSettings stored(GlobalSettings::savePath(), GlobalSettings::appName() + QStringLiteral(".settings"));
    EXPECT_EQ(stored.stringArrayForKey(QStringLiteral("_openWithFrequentApps")), QStringList{g_alpha});
}

TEST_F(OpenWithMenuTest, OtherAppOpensTheChosenEntryWithoutRecordingIt)
{
    select({QStringLiteral("notes.txt")}, false);
    // This entry needs no finished build, so the test triggers it straight after select(). It is
    // found by its action name, not by its title.
    menuItemWithActionInMenu(QStringLiteral("cmdOpenAppBrowse:"), controller->menuOpenWith->menu())->trigger();
    auto* chooser = controller->window->findChild<QFileDialog*>(QStringLiteral("openAppPanel"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Choose App to be used to Open Item"));
    EXPECT_EQ(chooser->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
    EXPECT_EQ(chooser->directory().absolutePath(), QStringLiteral("/usr/share/applications"));
    EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFile);

    // The dialog opens in the system's folder, where the test's entries do not lie, so it is led
    // to their folder before one is selected.
    chooser->setDirectory(g_entries->applicationsFolder());
    chooser->selectFile(g_alpha);
    // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
    // possible, and being virtual it still runs the file dialog's own version.
    static_cast<QDialog*>(chooser)->accept();
    ASSERT_TRUE(waitFor([] { return QFile::exists(g_alphaArgs); }, 10000));
    QFile args(g_alphaArgs);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), platform::toNative(notes) + '\n');
    QFile::remove(g_alphaArgs);
    EXPECT_TRUE(frequentApps().isEmpty());
}

TEST_F(OpenWithMenuTest, EditOpensTheSelectionWithTheTextEditor)
{
    // The settings object is shared between tests, so the editor's path is kept here and put back
    // at the end.
    const QString before = appSettings->textEditorPath();
    appSettings->setTextEditorPath(g_alpha);
    select({QStringLiteral("notes.txt"), QStringLiteral("more.txt")}, true);
    controller->performCommand(QStringLiteral("cmdEdit:"), nullptr);
    ASSERT_TRUE(waitFor([] { return QFile::exists(g_alphaArgs); }, 10000));
    QFile args(g_alphaArgs);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // As with the menu, more.txt comes before notes.txt although it was named second, and both
    // reach the editor in a single launch.
    EXPECT_EQ(args.readAll(), platform::toNative(tree.path(QStringLiteral("docs/more.txt"))) + '\n'
                                  + platform::toNative(notes) + '\n');
    QFile::remove(g_alphaArgs);
    // The editor is no choice of the Open With menu.
    EXPECT_TRUE(frequentApps().isEmpty());
    appSettings->setTextEditorPath(before);
}

TEST_F(OpenWithMenuTest, ALateBuildNeverReplacesANewerOne)
{
    // The first build's query waits until the test lets it answer.
    QSemaphore gate;
    // Atomic because the query counts on one thread while the test reads the count on another. The
    // query must not run on the test's thread: the first call would block there, and the release
    // below would never be reached.
    std::atomic<int> calls{0};
    // The answer carries the name of the file asked about, so the installed menu shows which build
    // it came from: notes.txt gives /x/notes.txt.desktop. Only the first call waits at the gate;
    // later ones answer at once.
    OpenWithMenu::setQueryForTesting([&](const QString& path) {
        if (calls++ == 0)
            gate.acquire();
        return QList<AppCandidate>{{QStringLiteral("/x/%1.desktop").arg(path.section(QLatin1Char('/'), -1)),
                                    path.section(QLatin1Char('/'), -1), QStringLiteral("x"), QString()}};
    });
    select({QStringLiteral("notes.txt")}, false);
    controller->reloadOpenWithApps();
    // The first build is still held at the gate, so no install can have happened before the spy is
    // attached, and its count covers both builds.
    QSignalSpy installed(controller->openWithMenu(), &OpenWithMenu::installed);
    // The first build is asking when the cursor moves on.
    ASSERT_TRUE(waitFor([&] { return calls.load() == 1; }));
    select({QStringLiteral("more.txt")}, false);
    controller->reloadOpenWithApps();
    // Released only after the second build has been requested, so the first answer is already out
    // of date when it arrives.
    gate.release();
    ASSERT_TRUE(installed.wait(10000));
    // Both builds have answered by now; only the newer one was installed.
    ASSERT_TRUE(waitFor([&] { return calls.load() == 2; }));
    // Handles the events still queued, so that an install by the older build would be counted
    // before the check that follows.
    QTest::qWait(0);
    EXPECT_EQ(installed.count(), 1);
    EXPECT_EQ(controller->listApps, QStringList{QStringLiteral("/x/more.txt.desktop")});
    EXPECT_EQ(titles(controller->menuOpenWith).first(), QStringLiteral("more.txt"));
}
