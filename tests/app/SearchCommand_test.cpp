// The find command of the shell: Ctrl+F on a list makes the window once,
// shows it on the list's folder and the last 31 days, and the window's
// results go through the shell to the file pasteboard and to the list.
#include "FakePanes.h"

#include "app/MainWindow.h"
#include "dialogs/SearchPanel.h"
#include "platform/ClipboardFileList.h"
#include "support/TempTree.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Works on the real search window over fake panes. The left list must have the focus before the
// find command is triggered, because the command is enabled, and gets its folder, from the active
// list.
class SearchCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = startController(fakes);
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window));
        tree.file("docs/one.txt", "1");
        tree.file("docs/two.txt", "22");
        ASSERT_TRUE(leftView()->chDir(tree.path("docs")));
        // The enabled state of the menu items is worked out on request, so it is renewed after the
        // folder changed.
        controller->validateAll();
    }

    FileViewController* leftView() const { return fakes.left->tabs.at(0).get(); }
    QAction* menuItem(const QString& action) const
    {
        // The menu items carry their command string as object name; a command without an item
        // gives null.
        for (QAction* item : controller->window->findChildren<QAction*>())
            if (item->objectName() == action)
                return item;
        return nullptr;
    }
    void focusLeftList()
    {
        // A widget becomes the application's focus widget only in the active window, so the window
        // is activated first. This matters after the search window has taken the activation.
        controller->window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window));
        fakes.left->lists.at(0)->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == fakes.left->lists.at(0); }));
        controller->validateAll();
    }
    // Null until the find command has made the window.
    SearchPanel* panel() const { return qobject_cast<SearchPanel*>(controller->searchPanel.data()); }

    // Declared first and so destroyed last, after the controller and the panes that show its
    // folders.
    TempTree tree;
    FakePanesFactory fakes;
    std::unique_ptr<AppController> controller;
};

TEST_F(SearchCommandTest, ShowsTheWindowOnTheActiveFolder)
{
    focusLeftList();
    QAction* find = menuItem("cmdSearch:");
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isEnabled());
    EXPECT_EQ(find->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    // Taken before the trigger; the window reads the clock itself, hence the tolerance of five
    // seconds below.
    const QDateTime before = QDateTime::currentDateTime();
    find->trigger();
    SearchPanel* shown = panel();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->cbLocation->currentText(), tree.path("docs"));
    EXPECT_LE(qAbs(shown->toDate->dateTime().secsTo(before)), 5);
    // 31 days of 86400 seconds are 2678400 seconds.
    EXPECT_EQ(shown->fromDate->dateTime().secsTo(shown->toDate->dateTime()), 2678400);

    // Made once: the next showing is the same window, preset afresh.
    shown->cbLocation->setEditText("/elsewhere");
    // The folder and the start date are both spoiled, so the checks after the second showing prove
    // that they were preset again and not just kept.
    shown->fromDate->setDateTime(before.addYears(-3));
    shown->close();
    focusLeftList();
    find->trigger();
    // The same pointer: closing only hid the window.
    EXPECT_EQ(panel(), shown);
    EXPECT_EQ(shown->cbLocation->currentText(), tree.path("docs"));
    EXPECT_EQ(shown->fromDate->dateTime().secsTo(shown->toDate->dateTime()), 2678400);

    // Nothing is active without the focus on a list.
    controller->window->setFocus();
    // The focus went to the window itself, which is no list, and the item learns of it only
    // through this call.
    controller->validateAll();
    EXPECT_FALSE(find->isEnabled());
}

TEST_F(SearchCommandTest, ResultsReachThePasteboardAndTheList)
{
    focusLeftList();
    menuItem("cmdSearch:")->trigger();
    SearchPanel* shown = panel();
    ASSERT_NE(shown, nullptr);
    // The window's keys are the user's keys of the main menu.
    EXPECT_EQ(shown->commandAction("copy:")->shortcuts(), menuItem("copy:")->shortcuts());
    // The two commands have different names but share the key. The window's command may have
    // further keys, so this asks for containment, not equality.
    EXPECT_TRUE(shown->commandAction("cmdDelete:")->shortcuts().contains(menuItem("cmdTrash:")->shortcut()));

    shown->cbFindItem->setEditText("*.txt");
    shown->searchButton->click();
    // The search goes on after the click has returned, so the results are read only once the
    // closing text appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->txtSearching->text() == "[Search Completed !!]"; }, 10000));
    ASSERT_EQ(shown->listItems().size(), 2u);
    // Sorting by name fixes the order of the rows, whatever order the search found them in; the
    // path lists below rely on it.
    shown->tableViewDidClickTableColumn(SearchResultModel::NameColumn);
    shown->resultView->selectAll();
    const QStringList paths = {tree.path("docs/one.txt"), tree.path("docs/two.txt")};

    shown->commandAction("copy:")->trigger();
    // The clipboard owns this object and may drop it when its content changes, so it is fetched
    // again after the cut.
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasFormat(platform::fileListMimeType));
    EXPECT_TRUE(copied->hasUrls());
    // Every path ends with a newline, the last one too.
    EXPECT_EQ(copied->text(), paths.join('\n') + '\n');
    auto list = platform::fileListFromMimeData(copied);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->paths, paths);
    EXPECT_FALSE(list->cut);

    shown->commandAction("cut:")->trigger();
    list = platform::fileListFromMimeData(QGuiApplication::clipboard()->mimeData());
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->paths, paths);
    // The paths and the text are the same as for the copy; only this flag tells a cut.
    EXPECT_TRUE(list->cut);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text(), paths.join('\n') + '\n');

    // Go to: the list shows the result's folder with the cursor on it.
    ASSERT_TRUE(leftView()->chDir(tree.path()));
    // Row 1 is "two.txt" after the sort by name. The list was moved to the parent folder first, so
    // going to the result has to change the folder as well.
    shown->resultView->selectRow(1);
    shown->gotoButton->click();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(leftView()->currentPath(), tree.path("docs"));
    // Checked before the cast below, which would turn a negative index into a huge one.
    ASSERT_GE(leftView()->selectedIndex(), 0);
    EXPECT_EQ(leftView()->listFiles().at(size_t(leftView()->selectedIndex()))->getFileName(), "two.txt");
}

} // namespace
