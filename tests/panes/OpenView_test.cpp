// Opening the items of a file view over a real folder: by kind, with a named
// application, the double-clicks and the zoom that marks an opened row.
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "panes/FileViewHost.h"
#include "panes/OpenAnimation.h"
#include "support/TempTree.h"

#include <QHeaderView>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

// Drives a real file view over a temporary folder and records what it asks of its surroundings
// instead of letting applications start. The host and a view subclass both append to one global
// list, so a test can check which calls came and in what order across the two. The fixture loads
// the folder and then empties the list; tests empty it again before a further step. Zooms are
// counted as live child widgets of the list's viewport. The QString printer makes failed
// comparisons readable.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

QStringList g_calls;

// Notes each command by name and does nothing else. In particular "cmdView:" does not make the
// preview visible, so a test that needs it on screen sets previewShown itself.
class RecordingHost : public FileViewHost {
public:
    void performCommand(const QString& action, FileViewController*) override { g_calls << action; }
    bool isQuickLookVisible() const override { return previewShown; }
    // The commands the window has; the preview window is there only when a
    // test says so, as in the real window today it is not.
    bool isCommandAvailable(const QString& action) const override { return available.contains(action); }
    bool previewShown = false;
    QSet<QString> available{QStringLiteral("cmdQuickBookmark:")};
};

// Replaces the hooks that would reach applications, the preview window or the icon lookup. The
// constructor is protected, so the base class is a friend in order that its create() can build the
// object.
class OpeningView : public FileViewController {
protected:
    friend class FileViewController;
    OpeningView() = default;

    void closeQuickLook() override { g_calls << QStringLiteral("closeQuickLook"); }
    // Every row gets a picture, so the zoom has something to show.
    QImage iconForFile(const QString&) override
    {
        QImage icon(22, 22, QImage::Format_ARGB32);
        icon.fill(Qt::darkGreen);
        return icon;
    }
    QImage iconForEntry(const QString& fullPath, const QString&, bool) override { return iconForFile(fullPath); }
    void workspaceOpenFile(const QString& path) override { g_calls << QStringLiteral("open:") + path; }
    void workspaceOpenFiles(const QStringList& paths, const std::optional<QString>& id) override
    {
        // A missing application id is recorded as "-". The paths are kept apart in opened, so the
        // call list stays short however many items are sent.
        g_calls << QStringLiteral("openWith:%1").arg(id.value_or(QStringLiteral("-")));
        opened = paths;
    }

public:
    QStringList opened;
};

class OpenView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hidden items and the automatic thumbnail view are switched off through the global
        // settings, so the rows don't depend on what an earlier test left there.
        appSettings->setIsShowingHiddenItems(false);
        appSettings->setIsThumbnailViewAuto(false);
        tree.folder(QStringLiteral("docs"));
        tree.file(QStringLiteral("Tool.app/Contents/Info"));
        for (int i = 0; i < 12; ++i)
            tree.file(QStringLiteral("file%1.dat").arg(i, 2, 10, QLatin1Char('0')), "x");
        // The host is registered by address and is a member of this fixture, so TearDown has to
        // take it out again before the fixture is destroyed.
        setFileViewHost(&host);
        g_calls.clear();
        view = FileViewController::create<OpeningView>();
        FileListView* list = view->fileView();
        list->resize(400, 600);
        list->show();
        ASSERT_TRUE(view->chDir(tree.path()));
        // Loading the folder already recorded a closeQuickLook; it is dropped here so that tests
        // start from an empty list.
        g_calls.clear();
    }
    void TearDown() override
    {
        setFileViewHost(nullptr);
        view->uninstallFileMonitor();
        delete view->fileView();
    }

    // Gives -1 for a name that is not listed. Callers that use the result as an index must be sure
    // of the name, because -1 cast to size_t is a huge number.
    qint64 rowOf(const QString& fileName) const
    {
        for (size_t i = 0; i < view->listFiles().size(); ++i)
            if (view->listFiles()[i]->getFileName() == fileName)
                return qint64(i);
        return -1;
    }
    void cursorOn(const QString& fileName) { view->selectIndexes(std::vector<qint64>{rowOf(fileName)}, false); }
    // Counts only zooms still running, since a finished one removes itself from the viewport.
    int zooms() const { return int(view->fileView()->viewport()->findChildren<ZoomImageView*>().size()); }

    TempTree tree;
    RecordingHost host;
    std::shared_ptr<OpeningView> view;
};

} // namespace

TEST_F(OpenView, APreviewTypeGoesToItsApplicationWhileThereIsNoPreviewWindow)
{
    tree.file(QStringLiteral("photo.JPG"));
    // The file was added after the folder was loaded, so the rows must be read again before the
    // cursor can go there.
    ASSERT_TRUE(view->refresh());
    cursorOn(QStringLiteral("photo.JPG"));
    view->openCurrentFileOnlyOne();
    EXPECT_EQ(g_calls, (QStringList{"open:" + tree.path(QStringLiteral("photo.JPG")), "closeQuickLook"}));
    EXPECT_EQ(zooms(), 1);
}

TEST_F(OpenView, APreviewTypeGoesToThePreviewFirstAndToItsApplicationNext)
{
    host.available.insert(QStringLiteral("cmdView:"));
    tree.file(QStringLiteral("photo.JPG"));
    ASSERT_TRUE(view->refresh());
    cursorOn(QStringLiteral("photo.JPG"));
    view->openCurrentFileOnlyOne();
    // No closeQuickLook here: the open was handed to the preview, and closing belongs to the opens
    // that go to an application.
    EXPECT_EQ(g_calls, QStringList{"cmdView:"});
    EXPECT_EQ(zooms(), 1);

    g_calls.clear();
    host.previewShown = true;
    view->openCurrentFileOnlyOne();
    EXPECT_EQ(g_calls, (QStringList{"open:" + tree.path(QStringLiteral("photo.JPG")), "closeQuickLook"}));
}

TEST_F(OpenView, PackagesOpenAsOneItemUnlessTheirContentsAreAskedFor)
{
    cursorOn(QStringLiteral("Tool.app"));
    view->openCurrentFileOnlyOne();
    EXPECT_EQ(g_calls, QStringList{"open:" + tree.path(QStringLiteral("Tool.app"))});
    EXPECT_EQ(view->currentPath(), tree.path());

    g_calls.clear();
    // Unlike the ordinary open of a package above, the system's open also closes the preview.
    view->openCurrentFileInSystem();
    EXPECT_EQ(g_calls, (QStringList{"open:" + tree.path(QStringLiteral("Tool.app")), "closeQuickLook"}));

    view->showPackageContents();
    EXPECT_EQ(view->currentPath(), tree.path(QStringLiteral("Tool.app")));
    view->chDir(QStringLiteral(".."));
    // On a plain file the command does nothing: the view stays in the same folder.
    cursorOn(QStringLiteral("file00.dat"));
    view->showPackageContents();
    EXPECT_EQ(view->currentPath(), tree.path());

    // The system's open enters a plain folder.
    cursorOn(QStringLiteral("docs"));
    g_calls.clear();
    view->openCurrentFileInSystem();
    EXPECT_EQ(view->currentPath(), tree.path(QStringLiteral("docs")));
}

TEST_F(OpenView, ANamedApplicationGetsEveryExistingItemInOneRequest)
{
    for (int i = 0; i < 12; ++i)
        view->listFiles()[size_t(rowOf(QStringLiteral("file%1.dat").arg(i, 2, 10, QLatin1Char('0'))))]->setMarked(true);
    // One of them is gone by the time it is opened; it is skipped quietly.
    QFile::remove(tree.path(QStringLiteral("file05.dat")));

    // The name can't be resolved to an application, so the request goes out without an id. Twelve
    // items were marked and one deleted, which leaves eleven paths in a single call.
    view->openCurrentFileWithApp(QStringLiteral("No Such Application"));
    EXPECT_EQ(g_calls, QStringList{"openWith:-"});
    ASSERT_EQ(view->opened.size(), 11);
    EXPECT_EQ(view->opened.first(), tree.path(QStringLiteral("file00.dat")));
    EXPECT_FALSE(view->opened.contains(tree.path(QStringLiteral("file05.dat"))));
    // The zoom plays for the first ten only.
    EXPECT_EQ(zooms(), 10);
    EXPECT_TRUE(waitFor([&] { return zooms() == 0; }));
}

TEST_F(OpenView, TheZoomStartsFromTheRowsIconColumn)
{
    const qint64 row = rowOf(QStringLiteral("file03.dat"));
    const QRect frame = view->rectOfRow(row);
    EXPECT_EQ(frame.top(), view->fileView()->rowViewportPosition(int(row)));
    EXPECT_EQ(frame.height(), view->fileView()->rowHeight(int(row)));
    view->doubleClickAnimationEffect(row);
    const QList<ZoomImageView*> zoom = view->fileView()->viewport()->findChildren<ZoomImageView*>();
    ASSERT_EQ(zoom.size(), 1);
    // Read right after the start, before the animation has moved on, so this is still the starting
    // frame: 36 pixels wide and as high as the row.
    EXPECT_EQ(zoom.first()->geometry().size(), QSize(36, frame.height()));
    // Row -1 is ignored, and a row past the end has an empty rectangle.
    view->doubleClickAnimationEffect(-1);
    EXPECT_EQ(zooms(), 1);
    EXPECT_EQ(view->rectOfRow(1000), QRect());
}

TEST_F(OpenView, DoubleClicksOpenARowOrPopTheQuickMenuBelowTheRows)
{
    FileListView* list = view->fileView();
    const qint64 row = rowOf(QStringLiteral("docs"));
    // The middle of the row's height, in viewport coordinates, so the click can't land on a
    // neighbouring row.
    const QPoint onRow(60, list->rowViewportPosition(int(row)) + list->rowHeight(int(row)) / 2);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
    EXPECT_EQ(view->currentPath(), tree.path(QStringLiteral("docs")));
    // Only the load itself closes the preview.
    EXPECT_EQ(g_calls, QStringList{"closeQuickLook"});

    // The empty folder has only "..": the click falls below the last row.
    g_calls.clear();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, list->viewport()->height() - 5));
    EXPECT_EQ(g_calls, QStringList{"cmdQuickBookmark:"});
    EXPECT_EQ(view->currentPath(), tree.path(QStringLiteral("docs")));

    // The column headers take their own double-clicks.
    g_calls.clear();
    // The header has a viewport of its own, so this double-click goes there and not to the list's
    // viewport, where it would open a row or pop the menu.
    QHeaderView* header = list->horizontalHeader();
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, header->height() / 2));
    EXPECT_TRUE(g_calls.isEmpty());
    EXPECT_EQ(view->currentPath(), tree.path(QStringLiteral("docs")));
}
