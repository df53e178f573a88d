// The bookmark editor over a list of its own: reordering by the drag
// payload, payloads that are refused, renaming in place (an empty name too,
// and an edit abandoned by closing the window), adding, removing and going
// to a bookmark, and the buttons that follow the selection.
#include "dialogs/BookmarkPanel.h"

#include "dialogs/BookmarkPanelPayload.h"
#include "panes/FileViewController.h"
#include "platform/KeyedArchive.h"
#include "support/ModalHelpers.h"
#include "support/TempTree.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

// Lets GoogleTest print a QString as quoted text in failure messages instead of as a list of
// characters. It stands outside the unnamed namespace because GoogleTest finds it through the
// namespace of QString, the global one.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The panel edits the fixture's own list in place, so the tests read results from the list and
// count the host's refresh calls to see whether a change was announced.
class BookmarkPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old panel works on the list, so it goes before the list is refilled. This matters
        // because a test also calls SetUp again in its loop.
        panel.reset();
        list.clear();
        for (const char* name : {"A", "B", "C", "D"})
            list.append(Bookmark(QString::fromLatin1(name), QStringLiteral("/data/") + QString::fromLatin1(name)));
        BookmarkPanelHost host;
        host.refreshVolumes = [this] { ++refreshes; };
        // Reads the member at the time of the call, so a test can set the view after the panel was
        // built. Until then the panel gets null.
        host.fileViewController = [this] { return view.get(); };
        panel = std::make_unique<BookmarkPanel>(list, host);
    }

    QStringList names() const
    {
        QStringList out;
        for (const Bookmark& bookmark : list)
            out << bookmark.Name();
        return out;
    }

    void selectRow(int row) { panel->tableView()->selectRow(row); }

    // Puts arbitrary bytes under the table's own type, so that acceptance depends on the content
    // alone.
    std::unique_ptr<QMimeData> payload(const QByteArray& bytes) const
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(bookmarkdrag::mimeType(), bytes);
        return data;
    }

    // Declared before the panel and therefore destroyed after it, since the panel works on this
    // list.
    QList<Bookmark> list;
    int refreshes = 0;
    std::shared_ptr<FileViewController> view;
    std::unique_ptr<BookmarkPanel> panel;
};

// Gap n lies before row n, and gap 4 is the end of the four rows. Gaps are counted before the
// dragged row is taken out: A dragged to gap 3 lands at index 2, because its own removal moves the
// later rows up by one.
TEST_F(BookmarkPanelTest, ADropMovesTheFirstDraggedBookmarkIntoTheGap)
{
    // "First" means the lowest row, not the first one named: {2, 1} moves B from row 1 and leaves
    // C where it was.
    const struct {
        const char* name;
        QList<int> dragged;
        int gap;
        QStringList after;
    } cases[] = {
        {"A to the gap before D", {0}, 3, {"B", "C", "A", "D"}},
        {"D to the gap before B", {3}, 1, {"A", "D", "B", "C"}},
        {"A right below itself", {0}, 1, {"A", "B", "C", "D"}},
        {"A right above itself", {0}, 0, {"A", "B", "C", "D"}},
        {"B after the last", {1}, 4, {"A", "C", "D", "B"}},
        {"two rows move only the first", {2, 1}, 4, {"A", "C", "D", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the list and the panel so that a case does not start from the previous order.
        // SetUp leaves the refresh count alone, so it is cleared separately.
        SetUp();
        refreshes = 0;
        const std::unique_ptr<QMimeData> data(panel->writeRows(c.dragged));
        EXPECT_EQ(data->formats(), QStringList{QStringLiteral("_BookmarkTableViewDataType")});
        EXPECT_TRUE(panel->validateDrop(data.get(), c.gap));
        EXPECT_TRUE(panel->acceptDrop(data.get(), c.gap));
        EXPECT_EQ(names(), c.after);
        // A drop that leaves the order unchanged is still accepted and refreshes once, as in the
        // two cases beside A itself.
        EXPECT_EQ(refreshes, 1);
        EXPECT_EQ(panel->tableView()->model()->rowCount(), 4);
    }
}

TEST_F(BookmarkPanelTest, APayloadThatIsNotThisTablesIndexSetIsRefused)
{
    // Encodes a single-range index set by hand. With count 1, location 0 and length 1 it stands
    // for row 0; the cases below change one part at a time.
    const auto indexSet = [](qint64 count, qint64 location, qint64 length, const char* className = "NSIndexSet") {
        platform::ArchiveValue set = platform::ArchiveValue::object({QString::fromLatin1(className), "NSObject"});
        set.set(QStringLiteral("NSRangeCount"), platform::ArchiveValue::fromInt(count));
        set.set(QStringLiteral("NSLocation"), platform::ArchiveValue::fromInt(location));
        set.set(QStringLiteral("NSLength"), platform::ArchiveValue::fromInt(length));
        return platform::encodeKeyedArchive(QStringLiteral("root"), set);
    };
    // The location is 1.0, which would name a valid row if it were converted. It is refused for
    // its type, not for its value.
    platform::ArchiveValue real = platform::ArchiveValue::object({"NSIndexSet", "NSObject"});
    real.set(QStringLiteral("NSRangeCount"), platform::ArchiveValue::fromInt(1));
    real.set(QStringLiteral("NSLocation"), platform::ArchiveValue::fromReal(1.0));
    real.set(QStringLiteral("NSLength"), platform::ArchiveValue::fromInt(1));
    // Four bookmarks have rows 0 to 3 and gaps 0 to 4, so location 4, gap -1 and gap 5 each lie
    // just outside. The two gap cases carry a valid payload, which leaves the gap as the only
    // reason to refuse.
    const struct {
        const char* name;
        QByteArray bytes;
        int gap;
    } cases[] = {
        {"not an archive", "garbage", 1},
        {"empty", {}, 1},
        {"another class", indexSet(1, 0, 1, "NSMutableArray"), 1},
        {"an index past the list", indexSet(1, 4, 1), 1},
        {"a negative index", indexSet(1, -1, 1), 1},
        {"no range", indexSet(0, 0, 1), 1},
        {"an empty range", indexSet(1, 0, 0), 1},
        {"a location that is no integer", platform::encodeKeyedArchive(QStringLiteral("root"), real), 1},
        {"a gap before the first", indexSet(1, 0, 1), -1},
        {"a gap past the end", indexSet(1, 0, 1), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QMimeData> data = payload(c.bytes);
        EXPECT_FALSE(panel->validateDrop(data.get(), c.gap));
        EXPECT_FALSE(panel->acceptDrop(data.get(), c.gap));
    }
    QMimeData text;
    text.setText(QStringLiteral("1"));
    EXPECT_FALSE(panel->acceptDrop(&text, 1)) << "a drop without the table's type";
    EXPECT_EQ(names(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(refreshes, 0);

    // A drop that comes from anywhere but this table does not land.
    panel->show();
    const std::unique_ptr<QMimeData> fromElsewhere(panel->writeRows({0}));
    QTableView* table = panel->tableView();
    // One pixel below the top edge of row 3, so the point lies at the gap before that row.
    const QPoint gap = table->visualRect(table->model()->index(3, 1)).topLeft() + QPoint(5, 1);
    // An event made by hand has no source widget, as no drag is running. Its payload is valid, so
    // the missing source is what must cause the refusal.
    QDragEnterEvent enter(gap, Qt::MoveAction, fromElsewhere.get(), Qt::LeftButton, Qt::NoModifier);
    // Item views receive drag events through their viewport, so the event is sent there and not to
    // the table.
    QApplication::sendEvent(table->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(gap, Qt::MoveAction, fromElsewhere.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &drop);
    EXPECT_EQ(names(), (QStringList{"A", "B", "C", "D"}));
}

TEST_F(BookmarkPanelTest, RenamingTakesTheTypedNameAndClosingAbandonsIt)
{
    panel->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // Looks the editor up afresh at each call, because the view deletes it once an edit ends and a
    // kept pointer would dangle.
    const auto editor = [this] { return panel->tableView()->findChild<QLineEdit*>(); };

    selectRow(1);
    panel->cmdEdit();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("B"));
    EXPECT_EQ(editor()->selectedText(), QStringLiteral("B")) << "the whole name is selected";
    editor()->setText(QString());
    QTest::keyClick(editor(), Qt::Key_Return);
    // The view may delete the editor only later from the event loop, so a hidden editor counts as
    // closed too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor() == nullptr || !editor()->isVisible(); }, 5000));
    EXPECT_TRUE(panel->isVisible()) << "the Return that ends the edit opens nothing";
    EXPECT_EQ(names(), (QStringList{"A", "", "C", "D"})) << "an empty name is taken too";
    EXPECT_EQ(refreshes, 1);

    selectRow(2);
    panel->cmdEdit();
    ASSERT_NE(editor(), nullptr);
    editor()->setText(QStringLiteral("Changed"));
    panel->close();
    // Lets events left over from closing run first, so that a late commit of the typed text would
    // still be caught.
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), (QStringList{"A", "", "C", "D"})) << "closing the window keeps the old name";
    EXPECT_EQ(refreshes, 1);
}

TEST_F(BookmarkPanelTest, ButtonsFollowTheSelectionAndAct)
{
    TempTree tree;
    const QString projects = tree.folder(QStringLiteral("Projects"));
    // Nothing is selected yet, and these three buttons act on a selected row.
    for (QPushButton* needsRow : {panel->buttonRemove, panel->buttonEdit, panel->buttonGo})
        EXPECT_FALSE(needsRow->isEnabled());
    EXPECT_TRUE(panel->buttonAdd->isEnabled());
    EXPECT_TRUE(panel->validateUserInterfaceItem(QStringLiteral("cmdAdd:")));
    EXPECT_FALSE(panel->validateUserInterfaceItem(QStringLiteral("cmdGo:")));
    selectRow(0);
    for (QPushButton* needsRow : {panel->buttonRemove, panel->buttonEdit, panel->buttonGo})
        EXPECT_TRUE(needsRow->isEnabled());

    // Add: the chosen folder under its own name; the same one may come twice.
    for (int i = 0; i < 2; ++i)
        whenModalAppears<QFileDialog>([&](QFileDialog* chooser) {
            chooser->setDirectory(projects);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(chooser, "accept");
        });
    panel->cmdAdd();
    panel->cmdAdd();
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list[4], Bookmark(QStringLiteral("Projects"), projects));
    EXPECT_EQ(list[5], list[4]);
    EXPECT_EQ(refreshes, 2);
    whenModalAppears<QFileDialog>([](QFileDialog* chooser) { chooser->reject(); });
    // A cancelled dialog adds nothing and does not refresh, which is why the count after the
    // removal below is 3: two additions and one removal.
    panel->cmdAdd();
    EXPECT_EQ(list.size(), 6);

    // Remove asks nothing.
    selectRow(1);
    panel->cmdRemove();
    EXPECT_EQ(names(), (QStringList{"A", "C", "D", "Projects", "Projects"}));
    EXPECT_EQ(refreshes, 3);

    // Go opens the folder in the active view and closes the editor.
    view = FileViewController::create();
    panel->showWindow();
    // With B removed, row 3 is the first "Projects" entry, which points to the folder in the
    // temporary tree.
    selectRow(3);
    panel->cmdGo();
    EXPECT_EQ(view->currentPath(), projects);
    EXPECT_FALSE(panel->isVisible());
}

// Column 0 holds the icon, 1 the name and 2 the path. Only the name can be edited in place.
TEST_F(BookmarkPanelTest, TheTableShowsIconNameAndPath)
{
    const QAbstractItemModel* model = panel->tableView()->model();
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Path"));
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::DecorationRole).isNull());
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), QStringLiteral("C"));
    EXPECT_EQ(model->data(model->index(2, 2)).toString(), QStringLiteral("/data/C"));
    EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);

    // A change made elsewhere shows at the next reload.
    list.append(Bookmark(QStringLiteral("E"), QStringLiteral("/data/E")));
    // The model pointer fetched at the start is used again afterwards, so a reload has to keep the
    // same model.
    panel->reloadData();
    EXPECT_EQ(model->rowCount(), 5);
}

} // namespace
