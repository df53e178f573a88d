// The find window on the offscreen platform over real folders: its set-up
// and control rules, results streaming in, pause and a new search, Return
// between Search and Go to, the fixed sorts, the Trash with a failure,
// closing and clearing mid-search, the preview calls and the drag.
#include "dialogs/SearchPanel.h"

#include "SearchTestHost.h"
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "platform/ClipboardFileList.h"
#include "platform/TrashMove.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TempTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the real find window against a small temporary tree. SearchPanelTest builds the tree and
// the panel, and TestHost stands in for the main window and records what the panel asks of it. A
// search runs on a worker thread and its rows arrive through the event loop, so tests start it,
// wait with finished, ended or rowsArrive, and then read the result model. Tests that act in the
// middle of a search add a large tree first, so that the walk is still going on. The constant
// below limits how long these waits may take.
constexpr int kSearchTimeoutMs = 20000;

// Keeps preview requests as strings such as "show:" plus the path, in call order, and file lists
// with their cut flag, so a test can compare them.
class TestHost : public SearchPanelHost {
public:
    // Not owned. It stays null except in the test that goes to a result, which sets it to its own
    // view.
    FileViewController* view = nullptr;
    // The answer of hasQuickLook. The panel is not told when a test changes it.
    bool quickLook = false;
    QStringList calls;
    QList<QPair<QStringList, bool>> written;

    FileViewController* fileViewController() override { return view; }
    QImage iconForFile(const QString&) override { return QImage(); }
    void writeFileList(const QStringList& paths, bool cut) override { written.append({paths, cut}); }
    bool hasQuickLook() override { return quickLook; }
    void showQuickLookPath(const QString& path, QWidget*) override { calls << "show:" + path; }
    void setQuickLookItemPath(const QString& path) override { calls << "item:" + path; }
    void hideQuickLook() override { calls << "hide"; }
    // Plays the user's main menu keys for two actions. The panel's own "cmdDelete:" is expected to
    // take over the key given here for "cmdTrash:".
    QList<QKeySequence> shortcutsFor(const QString& action) override
    {
        if (action == "copy:")
            return {QKeySequence(Qt::CTRL | Qt::Key_C)};
        if (action == "cmdTrash:")
            return {QKeySequence(Qt::Key_F8)};
        return {};
    }
};

// Gives each test a shown panel over a fresh tree of three folders with four files.
class SearchPanelTest : public ::testing::Test {
protected:
    // The settings are shared by the whole program, so the histories are emptied first; a search
    // in an earlier test would otherwise still be in them.
    void SetUp() override
    {
        appSettings->filters().clear();
        appSettings->locations().clear();
        // The panel takes over the host, and the raw pointer kept here is valid as long as the
        // panel lives.
        auto owned = std::make_unique<TestHost>();
        host = owned.get();
        panel = std::make_unique<SearchPanel>(std::move(owned));
        panel->showWindow();
        root = tree.path();
        // This file has 15 bytes. With the 300 and 2000 of the next two, the sizes differ clearly
        // enough for the sort and total checks.
        tree.file("a/alpha.txt", "one fernquartz\n");
        tree.file("a/beta.txt", QByteArray(300, 'b'));
        tree.file("b/gamma.txt", QByteArray(2000, 'g'));
        tree.file("c/readme.md", "notes\n");
    }
    // Takes back the replacement mover that the Trash test may have set, so that it does not reach
    // later tests.
    void TearDown() override { platform::setTrashMoverForTesting({}); }

    // Types the masks and the folder and presses Search; waits for its end.
    void search(const QString& masks, const QString& location = {})
    {
        // Sets the texts directly, without key presses. A null location means the tree's root.
        panel->cbFindItem->setEditText(masks);
        panel->cbLocation->setEditText(location.isNull() ? root : location);
        panel->searchButton->click();
        ASSERT_TRUE(finished());
    }
    // The end of the search started last: only its own end says so.
    bool finished()
    {
        // Removes the completed text of an earlier search, which would satisfy ended() at once.
        // Call it right after starting a search, before the event loop runs, or it could wipe out
        // the new search's own message.
        panel->txtSearching->clear();
        return ended();
    }
    // Both conditions are needed: the text shows that the end has reached the window, and
    // isWorking that the worker is done.
    bool ended()
    {
        return QTest::qWaitFor([this] { return panel->txtSearching->text() == "[Search Completed !!]" && !panel->isWorking(); },
                               kSearchTimeoutMs);
    }
    // Reads the names through the model in row order, so the list also shows how the table is
    // sorted.
    QStringList shownNames() const
    {
        QStringList names;
        for (int row = 0; row < panel->results->rowCount(); ++row)
            names << panel->results->index(row, SearchResultModel::NameColumn).data().toString();
        return names;
    }
    // Selects whole rows and makes the first one given the current row. NoUpdate keeps that last
    // step from changing the selection. The list must not be empty, since its first element is
    // read.
    void selectRows(std::initializer_list<int> rows)
    {
        panel->resultView->clearSelection();
        for (const int row : rows)
            panel->resultView->selectionModel()->select(panel->results->index(row, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        panel->resultView->selectionModel()->setCurrentIndex(panel->results->index(*rows.begin(), 0),
                                                             QItemSelectionModel::NoUpdate);
    }
    // A tree big enough that a search is still walking when the test acts:
    // 1,000 folders of 10 files.
    static constexpr int kManyItems = 1000 + 1000 * 10 + 1;
    // Makes 1000 folders, 10000 files and the folder "many" itself, which is the 11001 of
    // kManyItems.
    void makeManyFolders()
    {
        for (int f = 0; f < 1000; ++f)
            for (int i = 0; i < 10; ++i)
                tree.file(QStringLiteral("many/f%1/n%2.dat").arg(f).arg(i), "x");
    }
    // True as soon as the first rows are in the table, while the search may still be running.
    bool rowsArrive()
    {
        return QTest::qWaitFor([this] { return panel->results->rowCount() > 0; }, kSearchTimeoutMs);
    }

    // Members are destroyed in reverse order, so the panel goes before the folder tree it
    // searches.
    TempTree tree;
    QString root;
    TestHost* host = nullptr;
    std::unique_ptr<SearchPanel> panel;
};

// Walks through the window's rules without running a search: which controls exist, their first
// values, and which boxes switch others on or off.
TEST_F(SearchPanelTest, SetUpAndControlRules)
{
    for (const char* name : {"cbFindItem", "cbLocation", "chkSubDir", "chkHidden", "chkSkipDir", "chkOnlyDir",
                             "chkText", "chkWholeWord", "chkCase", "txtFindText", "chkDate", "fromDate", "toDate",
                             "dateScope", "chkSize", "comboSize", "txtSize", "comboUnit", "searchButton",
                             "pauseButton", "gotoButton", "progStatus", "txtResult", "txtSearching", "resultView"})
        EXPECT_NE(panel->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(panel->comboSize->currentIndex(), 0);
    EXPECT_EQ(panel->comboUnit->currentIndex(), 2);
    EXPECT_EQ(panel->txtSize->text(), "0");
    EXPECT_FALSE(panel->progStatus->isVisible());
    QStringList scopes;
    for (int i = 0; i < panel->dateScope->count(); ++i)
        scopes << panel->dateScope->itemText(i);
    EXPECT_EQ(scopes, (QStringList{"N/A", "within 1day", "within 7days (Week)", "within 30days (Month)",
                                   "within 365days (Year)"}));

    // Search needs masks; the text, date and size controls follow their boxes.
    EXPECT_FALSE(panel->searchButton->isEnabled());
    // Typed as keys, so that the edit takes the same way as a user's and enables the Search
    // button.
    QTest::keyClicks(panel->cbFindItem->lineEdit(), "*.txt");
    EXPECT_TRUE(panel->searchButton->isEnabled());
    EXPECT_FALSE(panel->txtFindText->isEnabled());
    panel->chkText->click();
    EXPECT_TRUE(panel->txtFindText->isEnabled() && panel->chkCase->isEnabled() && panel->chkWholeWord->isEnabled());

    // The check box rules, each from a fresh state.
    struct Rule {
        // The box to click, the boxes ticked beforehand, and those that the click must untick.
        QCheckBox* clicked;
        QList<QCheckBox*> before;
        QList<QCheckBox*> offAfter;
    };
    // chkOnlyDir excludes both others: ticking it clears them, and ticking either of them clears
    // it.
    const Rule rules[] = {
        {panel->chkSkipDir, {panel->chkOnlyDir}, {panel->chkOnlyDir}},
        {panel->chkText, {panel->chkOnlyDir}, {panel->chkOnlyDir}},
        {panel->chkOnlyDir, {panel->chkSkipDir, panel->chkText}, {panel->chkSkipDir, panel->chkText}},
    };
    for (const Rule& rule : rules) {
        // Clears the three boxes first, so that the click below ticks its box and does not untick
        // it.
        for (QCheckBox* box : {panel->chkSkipDir, panel->chkOnlyDir, panel->chkText})
            box->setChecked(false);
        for (QCheckBox* box : rule.before)
            box->setChecked(true);
        rule.clicked->click();
        EXPECT_TRUE(rule.clicked->isChecked()) << rule.clicked->objectName().toStdString();
        for (QCheckBox* box : rule.offAfter)
            EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    }

    // A preset sets the range and turns the dates on; turning them off
    // shows "N/A" again.
    const QDateTime before = QDateTime::currentDateTime();
    panel->cmdDateScope(2);
    EXPECT_TRUE(panel->chkDate->isChecked());
    EXPECT_TRUE(panel->fromDate->isEnabled());
    // Preset 2 is seven days: 7 * 86400 = 604800 seconds between the two dates, give or take a
    // minute.
    EXPECT_NEAR(double(panel->fromDate->dateTime().secsTo(panel->toDate->dateTime())), 604800.0, 60.0);
    EXPECT_LE(qAbs(panel->toDate->dateTime().secsTo(before)), 60);
    // cmdDateScope was called directly and not through the combo box, so the entry is chosen by
    // hand to show that unticking the dates puts it back to 0.
    panel->dateScope->setCurrentIndex(2);
    panel->chkDate->click();
    EXPECT_EQ(panel->dateScope->currentIndex(), 0);
    EXPECT_FALSE(panel->fromDate->isEnabled());
    // Entry 0 is "N/A", and choosing it must not turn the dates on.
    panel->cmdDateScope(0);
    EXPECT_FALSE(panel->chkDate->isChecked());

    // The size field holds whole numbers only.
    panel->chkSize->click();
    panel->txtSize->clear();
    // The leading zeros disappear, so the field shows the number and not the keys that were typed.
    QTest::keyClicks(panel->txtSize, "007");
    EXPECT_EQ(panel->txtSize->text(), "7");
    // A minus sign is refused and leaves the text as it was.
    QTest::keyClicks(panel->txtSize, "-");
    EXPECT_EQ(panel->txtSize->text(), "7");
}

TEST_F(SearchPanelTest, ResultsStreamInAndComplete)
{
    // The masks are alternatives. "report" finds nothing here, and "*.txt" finds the three text
    // files.
    search("*.txt;report");
    EXPECT_EQ(shownNames().size(), 3);
    EXPECT_TRUE(shownNames().contains("gamma.txt"));
    // 15 + 300 + 2000 = 2315 bytes, shown as whole kilobytes.
    EXPECT_EQ(panel->txtResult->text(), "Total: 3 item, Size: 2KB");
    EXPECT_EQ(panel->results->index(0, SearchResultModel::LocationColumn).data().toString().left(root.size()), root);
    EXPECT_EQ(panel->searchButton->text(), "Search");
    EXPECT_FALSE(panel->pauseButton->isEnabled());
    EXPECT_FALSE(panel->progStatus->isVisible());
    // The histories: newest first in the combos, newest last in the settings.
    EXPECT_EQ(panel->cbFindItem->itemText(0), "*.txt;report");
    EXPECT_EQ(appSettings->filters(), QStringList{"*.txt;report"});
    EXPECT_EQ(appSettings->locations(), QStringList{root});

    // One element "*" searches every name; folders show "<DIR>".
    search("*.md;*");
    // Four files and the three folders a, b and c; the root that is searched is not a result
    // itself.
    EXPECT_EQ(shownNames().size(), 7);
    const int folderRow = int(shownNames().indexOf("a"));
    ASSERT_GE(folderRow, 0);
    EXPECT_EQ(panel->results->index(folderRow, SearchResultModel::SizeColumn).data().toString(), "<DIR>");

    // A location that does not exist ends at once with nothing.
    search("*", root + "/missing");
    // The rows of the search before are gone, so an empty result replaces them and does not leave
    // them standing.
    EXPECT_TRUE(shownNames().isEmpty());
    EXPECT_EQ(panel->txtResult->text(), "Total: 0 item, Size: 0B");
}

// Acts while the walk is running: the first rows must be there before it ends, a pause must hold
// it, and a resume must lose nothing.
TEST_F(SearchPanelTest, ResultsStreamInAndPauseHoldsThem)
{
    makeManyFolders();
    panel->cbFindItem->setEditText("*");
    panel->cbLocation->setEditText(root);
    panel->searchButton->click();
    // The first folders' results are in the table while the walk goes on.
    ASSERT_TRUE(rowsArrive());
    // The same command pauses and resumes, depending on the state it finds.
    panel->cmdPause();
    EXPECT_EQ(panel->pauseButton->text(), "Resume");
    EXPECT_EQ(panel->searchButton->text(), "Re-Search");
    EXPECT_TRUE(panel->searchButton->isEnabled());
    // Paused, it does not end.
    EXPECT_FALSE(QTest::qWaitFor([this] { return !panel->isWorking(); }, 200));
    // Fewer rows than the large tree alone would give, so the pause really came in the middle.
    EXPECT_LT(panel->results->rowCount(), kManyItems);
    EXPECT_NE(panel->txtSearching->text(), "[Search Completed !!]");

    // Resumed, it ends with everything.
    panel->cmdPause();
    EXPECT_EQ(panel->pauseButton->text(), "Pause");
    ASSERT_TRUE(ended());
    // The large tree's 11001 items plus the 7 of the fixture, so no result was lost or doubled
    // around the pause.
    EXPECT_EQ(panel->results->rowCount(), kManyItems + 7);
}

// A search started from the paused state replaces the old one and does not continue it.
TEST_F(SearchPanelTest, PauseThenSearchStartsAfresh)
{
    makeManyFolders();
    panel->cbFindItem->setEditText("*");
    panel->cbLocation->setEditText(root);
    panel->searchButton->click();
    ASSERT_TRUE(rowsArrive());
    panel->cmdPause();
    // Kept for comparing addresses; the thread may be gone later, so the pointer is not followed.
    QThread* first = panel->threadWork;
    ASSERT_NE(first, nullptr);

    // The paused search ends; the new one starts empty and shows only its own.
    panel->cbFindItem->setEditText("*.md");
    panel->searchButton->click();
    EXPECT_NE(panel->threadWork, first);
    ASSERT_TRUE(finished());
    // One stray row from the paused "*" search would make this list longer.
    EXPECT_EQ(shownNames(), QStringList{"readme.md"});
    EXPECT_EQ(panel->txtResult->text(), "Total: 1 item, Size: 6B");
    EXPECT_EQ(panel->pauseButton->text(), "Pause");
}

// The Return key changes its target: after results it belongs to Go to, after an edit of the masks
// to Search.
TEST_F(SearchPanelTest, ReturnGoesToAfterResultsAndSearchesAfterAnEdit)
{
    auto view = FileViewController::create();
    host->view = view.get();
    // Without a wildcard, the mask is found inside "gamma.txt".
    search("gamma");
    EXPECT_EQ(panel->returnButton(), panel->gotoButton);
    // The star is typed behind the text and makes it "gamma*". The mask now has to cover the whole
    // name, and it still matches gamma.txt.
    QTest::keyClicks(panel->cbFindItem->lineEdit(), "*");
    EXPECT_EQ(panel->returnButton(), panel->searchButton);
    QTest::keyClick(panel->cbFindItem->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(finished());
    EXPECT_EQ(panel->returnButton(), panel->gotoButton);
    EXPECT_EQ(shownNames(), QStringList{"gamma.txt"});

    // Return on a selected row goes there in the active view and closes.
    selectRows({0});
    QTest::keyClick(panel->resultView, Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    // The view changes to the folder that holds the result, and the file itself is selected there.
    EXPECT_EQ(view->currentPath(), root + "/b");
    ASSERT_GE(view->selectedIndex(), 0);
    EXPECT_EQ(view->listFiles().at(size_t(view->selectedIndex()))->getFileName(), "gamma.txt");
    EXPECT_TRUE(host->calls.contains("hide"));

    // The results survive closing; a double-click on a row goes there too.
    panel->showWindow();
    // Moves the view away again, so that the double-click has a change to make.
    view->chDir(root);
    panel->doubleClickInTable(panel->results->index(0, SearchResultModel::NameColumn));
    EXPECT_EQ(view->currentPath(), root + "/b");
}

// A second click on the same header does not reverse the order.
TEST_F(SearchPanelTest, ColumnsSortInOneFixedOrder)
{
    search("*.txt");
    // Reads the sizes as numbers from the items, since the table cells hold formatted text.
    const auto sizes = [this] {
        QList<quint64> out;
        for (const auto& item : panel->listItems())
            out << item->Size();
        return out;
    };
    for (int click = 0; click < 2; ++click) {
        // Emits the header's signal directly, as a click by the user would.
        panel->resultView->horizontalHeader()->sectionClicked(SearchResultModel::SizeColumn);
        EXPECT_EQ(sizes(), (QList<quint64>{2000, 300, 15})) << click;
    }
    panel->resultView->horizontalHeader()->sectionClicked(SearchResultModel::NameColumn);
    EXPECT_EQ(shownNames(), (QStringList{"alpha.txt", "beta.txt", "gamma.txt"}));
    panel->resultView->horizontalHeader()->sectionClicked(SearchResultModel::LocationColumn);
    // alpha and beta lie in folder a and gamma in b, so sorting by location gives the same order
    // as by name.
    EXPECT_EQ(shownNames(), (QStringList{"alpha.txt", "beta.txt", "gamma.txt"}));
}

TEST_F(SearchPanelTest, TrashOfThreeWhereOneFails)
{
    // The unprivileged user cannot take an item out of a closed folder, so
    // the desktop's Trash refuses it; root could, so there the refusal is
    // made on purpose and the others are moved aside as a Trash would.
    tree.file("locked/stuck.txt", "x");
    ::chmod(QFile::encodeName(tree.path("locked")).constData(), 0555);
    const QString stuck = tree.path("locked/stuck.txt");
    // For root the mover refuses the one stuck path and renames the others into the tree's root
    // with "trashed-" in front, so they disappear from their old places.
    if (::geteuid() == 0)
        platform::setTrashMoverForTesting([this, stuck](const QString& path) {
            return path != stuck && QFile::rename(path, tree.path("trashed-" + QFileInfo(path).fileName()));
        });
    search("alpha;stuck;beta");
    ASSERT_EQ(shownNames().size(), 3);
    selectRows({0, 1, 2});
    // Has to exist before the command is triggered, because the message boxes open, and need an
    // answer, while it runs.
    MessageBoxAnswerer answers(MessageBoxAnswerer::Answer::ClickFirstButton);
    panel->commandAction("cmdDelete:")->trigger();
    ::chmod(QFile::encodeName(tree.path("locked")).constData(), 0755);
    // One question for the three items, then one error for the item that failed.
    EXPECT_EQ(answers.titles, (QStringList{"TRASH", "ERROR"}));
    EXPECT_EQ(answers.messages, (QStringList{"Do you want to remove selected items to Trash ?", "Failed to trash item"}));
    // The trashed items lose their rows, while the refused one keeps its row because it still
    // exists.
    EXPECT_EQ(shownNames(), QStringList{"stuck.txt"});
    EXPECT_FALSE(QFile::exists(tree.path("a/alpha.txt")));
    EXPECT_TRUE(panel->resultView->selectionModel()->selectedRows().isEmpty());
}

// Ends a running search in two ways: closing keeps the rows found so far, clearing throws them
// away.
TEST_F(SearchPanelTest, CloseAndClearEndTheWorker)
{
    makeManyFolders();
    panel->cbFindItem->setEditText("*");
    panel->cbLocation->setEditText(root);
    panel->searchButton->click();
    ASSERT_TRUE(rowsArrive());
    panel->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !panel->isWorking(); }, kSearchTimeoutMs));
    EXPECT_TRUE(host->calls.contains("hide"));
    // Lets rows that are still queued arrive before they are counted, so the number stays
    // comparable after the window is shown again.
    QCoreApplication::processEvents();
    const qsizetype found = shownNames().size();
    EXPECT_GT(found, 0);
    // Fewer than the large tree holds, so closing cut the search short and did not wait for it to
    // end.
    EXPECT_LT(found, kManyItems);
    panel->showWindow();
    EXPECT_EQ(shownNames().size(), found);

    panel->txtFindText->setText("words");
    panel->searchButton->click();
    // Clears straight after the start, with no event loop run between, so what the worker sends
    // can arrive only after the clear.
    panel->cmdClear();
    EXPECT_TRUE(shownNames().isEmpty());
    EXPECT_TRUE(panel->txtFindText->text().isEmpty());
    EXPECT_FALSE(panel->pauseButton->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !panel->isWorking(); }, kSearchTimeoutMs));
    // Nothing of the cleared search arrives afterwards.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownNames().isEmpty());
    EXPECT_EQ(panel->txtResult->text(), "Total: 0 item, Size: 0B");
}

// Follows the commands from no selection to one with two rows, then checks what each hands to the
// host.
TEST_F(SearchPanelTest, CommandsNeedASelectedRow)
{
    search("*.txt");
    for (const char* action : {"cmdGoto:", "cmdView:", "cmdOpenInFinder:", "copy:", "cut:", "cmdDelete:"})
        EXPECT_FALSE(panel->commandAction(action)->isEnabled()) << action;
    EXPECT_FALSE(panel->gotoButton->isEnabled());
    // Given in reverse on purpose: the later checks expect row 0 first, so the panel must go by
    // row order and not by order of selection.
    selectRows({2, 0});
    for (const char* action : {"cmdGoto:", "cmdOpenInFinder:", "copy:", "cut:", "cmdDelete:"})
        EXPECT_TRUE(panel->commandAction(action)->isEnabled()) << action;
    // No system preview in this program yet: View stays off.
    EXPECT_FALSE(panel->commandAction("cmdView:")->isEnabled());
    host->quickLook = true;
    // The host's flag changes without a signal, so the selection handler is called by hand to
    // judge the commands again.
    panel->tableViewSelectionDidChange();
    EXPECT_TRUE(panel->commandAction("cmdView:")->isEnabled());

    const QString first = panel->listItems()[0]->Name();
    const QString last = panel->listItems()[2]->Name();
    // The preview follows the first selected row, although row 2 is the current one.
    EXPECT_TRUE(host->calls.contains("item:" + first));
    panel->commandAction("cmdView:")->trigger();
    EXPECT_EQ(host->calls.last(), "show:" + first);

    // Copy and cut in row order; the drag carries the same without the cut.
    panel->commandAction("copy:")->trigger();
    panel->commandAction("cut:")->trigger();
    ASSERT_EQ(host->written.size(), 2);
    EXPECT_EQ(host->written[0], qMakePair(QStringList{first, last}, false));
    EXPECT_EQ(host->written[1], qMakePair(QStringList{first, last}, true));
    // The caller owns the returned data. The indexes name different columns, and row 2 comes
    // before row 0, yet the list must hold each item once and in row order.
    std::unique_ptr<QMimeData> drag(
        panel->results->mimeData({panel->results->index(2, 1), panel->results->index(0, 3)}));
    ASSERT_NE(drag, nullptr);
    const auto list = platform::fileListFromMimeData(drag.get());
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->paths, (QStringList{first, last}));
    EXPECT_FALSE(list->cut);
    // With nothing to drag there is no data object, not an empty one.
    EXPECT_EQ(panel->results->mimeData({}), nullptr);

    // The window's keys: its own and the user's of the main menu.
    EXPECT_EQ(panel->commandAction("copy:")->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_C)});
    // The window's fixed Delete key comes first, followed by the F8 that the host names for
    // "cmdTrash:".
    EXPECT_EQ(panel->commandAction("cmdDelete:")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_F8)}));
}

// A refresh removes rows of items that are gone. A link whose target is missing still exists as a
// link and has to stay.
TEST_F(SearchPanelTest, RefreshKeepsWhatStillExists)
{
    tree.symlink("c/dangling.txt", root + "/nowhere");
    search("*.txt");
    // The three text files and the dangling link, whose own name matches the mask.
    ASSERT_EQ(shownNames().size(), 4);
    // Removed behind the panel's back, so the row stays until the refresh looks at the disk.
    QFile::remove(tree.path("a/beta.txt"));
    panel->validateRefreshItems();
    EXPECT_EQ(shownNames().size(), 3);
    EXPECT_TRUE(shownNames().contains("dangling.txt"));
    EXPECT_FALSE(shownNames().contains("beta.txt"));
}

} // namespace
