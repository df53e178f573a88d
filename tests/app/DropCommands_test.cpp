// Drops onto a file view as the application carries them out: file URIs from
// another program copy into the view's folder, a drop the desktop offers to
// link only makes links, a folder dropped below itself is refused with the
// message; and the list and thumbnail commands switch the active view.
#include "FakePanes.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TempTree.h"

#include "app/MainWindow.h"
#include "jobs/JobNotifications.h"
#include "model/Settings.h"
#include "panes/FileListView.h"
#include "platform/NativeName.h"
#include "util/SystemHelpers.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The upper limit for waits on copy jobs; a wait ends as soon as its condition holds.
constexpr int jobTimeoutMs = 30000;

// Two windows take part: the controller's, whose panes come from the fake factory, and a separate
// one holding a real view that receives the drops. Tests that drop call showTarget() first,
// because dropUris() dereferences target.
class DropCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setJobNotificationSinkForTesting([](const JobNotification&) {});
        // The stub answers at once: starting yields 1 and ending reports success, so jobs run
        // without the desktop's own service.
        setSleepInhibitorForTesting({[] { return std::optional<quint32>(1); }, [](quint32) { return true; }});
        AppController::initialize();
        appSettings->setIsThumbnailViewAuto(false);
        // The modes are static and outlive a test, so what an earlier one recorded is dropped
        // here.
        FileViewController::folderViewModes().clear();
        controller = std::make_unique<AppController>(fakes.factory());
        controller->awakeFromNib();
        controller->window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window));
    }
    // Jobs must end while the controller that lists them still exists. EXPECT is used so that a
    // timeout still lets the rest of the cleanup run.
    void TearDown() override
    {
        EXPECT_TRUE(jobsEnded());
        // target stays null when a test uses only the controller's panes, or when SetUp failed
        // early.
        if (target)
            target->uninstallFileMonitor();
        target.reset();
        window.reset();
        controller.reset();
        setJobNotificationSinkForTesting({});
        setSleepInhibitorForTesting({});
    }

    // A real view of the folder, on screen, as the drop target.
    void showTarget(const QString& folder)
    {
        // A failed ASSERT in this helper leaves only the helper, not the calling test.
        target = FileViewController::create();
        window = std::make_unique<QWidget>();
        target->viewStack()->setParent(window.get());
        target->viewStack()->resize(500, 400);
        window->resize(500, 400);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(target->chDir(folder));
    }

    // Another program's drag of these URIs, dropped on the list.
    void dropUris(const QByteArray& uris, Qt::DropActions actions)
    {
        // The data can live on the stack because sendEvent delivers both events before it returns.
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uris);
        QWidget* area = target->fileView()->viewport();
        // The enter event comes first and must be accepted, as in a real drag; the drop then
        // repeats the same point and offered actions.
        QDragEnterEvent enter(QPoint(20, 20), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPoint(20, 20), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &drop);
        ASSERT_TRUE(drop.isAccepted());
    }

    // Slashes stay and other special bytes are escaped, so "photo one.jpg" becomes
    // "photo%20one.jpg". The closing CRLF lets several results be joined into one list.
    static QByteArray uri(const QString& path) { return "file://" + platform::toNative(path).toPercentEncoding("/") + "\r\n"; }

    // This is also true before a job has begun, so a test of a copy waits for the copied files
    // first.
    bool jobsEnded() { return waitFor([&] { return controller->listFileJobWindows.isEmpty(); }, jobTimeoutMs); }

    FakePanesFactory fakes;
    std::unique_ptr<AppController> controller;
    std::shared_ptr<FileViewController> target;
    std::unique_ptr<QWidget> window;
};

using Snapshot = QMap<QString, QByteArray>;

TEST_F(DropCommandsTest, UrisFromAnotherProgramCopyIntoTheFolder)
{
    TempTree tree;
    QByteArray binary;
    // The values run 3, 10, 17 and wrap past 255 (i = 37 gives 262, stored as 6). As 7 is odd,
    // each 256 bytes hold every value, including zero and line breaks.
    for (int i = 0; i < 70000; ++i)
        binary.append(char(i * 7 + 3));
    tree.file("src/photo one.jpg", binary);
    tree.file("src/sub/inner.txt", "inner");
    tree.folder("dst");
    showTarget(tree.path("dst"));
    // Copy and link are both offered, and copying must win. The web address between the two files
    // must be passed over without stopping the one after it.
    dropUris(uri(tree.path("src/photo one.jpg")) + "http://example.org/x\r\n" + uri(tree.path("src/sub")),
             Qt::CopyAction | Qt::LinkAction);
    // Keys are paths below the folder; a file maps to its content and a folder to "dir". Equality
    // also rules out extra entries.
    const Snapshot expected{{"photo one.jpg", binary}, {"sub", "dir"}, {"sub/inner.txt", "inner"}};
    ASSERT_TRUE(waitFor([&] { return TempTree::snapshot(tree.path("dst")) == expected; }, jobTimeoutMs));
    ASSERT_TRUE(jobsEnded());
    // The sources stay: a drop copies.
    EXPECT_TRUE(QFile::exists(tree.path("src/photo one.jpg")));
}

TEST_F(DropCommandsTest, ALinkOnlyDropMakesLinks)
{
    TempTree tree;
    const QString a = tree.file("src/a.txt", "alpha");
    tree.folder("dst");
    showTarget(tree.path("dst"));
    dropUris(uri(a), Qt::LinkAction);
    // The QFileInfo is made anew on each poll, since an existing one may answer from its cache.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(tree.path("dst/a.txt")).isSymLink(); }));
    EXPECT_TRUE(controller->listFileJobWindows.isEmpty());
    // The link must point at the full path of the source.
    EXPECT_EQ(TempTree::snapshot(tree.path("dst")), (Snapshot{{"a.txt", "link:" + a.toUtf8()}}));
}

TEST_F(DropCommandsTest, AFolderDroppedIntoItsOwnSubfolderIsRefused)
{
    TempTree tree;
    tree.file("top/inner/file.txt", "x");
    showTarget(tree.path("top/inner"));
    // The whole tree is recorded, not just the target, so the comparison at the end would also
    // show a change to the source.
    const Snapshot before = TempTree::snapshot(tree.path());
    // The answerer must be in place before the drop, which brings up the box.
    MessageBoxAnswerer boxes = MessageBoxAnswerer::always(true);
    dropUris(uri(tree.path("top")), Qt::CopyAction);
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.titles, QStringList{"ERROR"});
    EXPECT_EQ(boxes.messages, QStringList{"Cannot Copy/Move to Same/Sub Directory"});
    EXPECT_TRUE(controller->listFileJobWindows.isEmpty());
    EXPECT_EQ(TempTree::snapshot(tree.path()), before);
}

TEST_F(DropCommandsTest, TheListAndThumbnailCommandsSwitchTheActiveView)
{
    TempTree tree;
    tree.file("a.txt", "a");
    FileViewController* view = fakes.left->tabs.at(0).get();
    ASSERT_TRUE(view->chDir(tree.path()));
    // The controller takes its active view from the focus, so the window is activated and the list
    // focused, and the commands wait until that view is reported.
    controller->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window));
    fakes.left->lists.at(0)->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return controller->fileViewController() == view; }));
    // Switching there, back and there again covers both directions; each pass checks the view and
    // the mode recorded under the folder's path.
    for (const bool thumbnails : {true, false, true}) {
        SCOPED_TRACE(thumbnails);
        controller->performCommand(thumbnails ? "cmdThumbnailView:" : "cmdListView:", nullptr);
        EXPECT_EQ(view->isImageViewMode(), thumbnails);
        EXPECT_EQ(FileViewController::folderViewModes().value(tree.path()), thumbnails);
    }
    EXPECT_TRUE(AppController::isCommandAvailable("cmdListView:"));
    EXPECT_TRUE(AppController::isCommandAvailable("cmdThumbnailView:"));
    EXPECT_TRUE(AppController::isCommandAvailable("cmdPopupMenu:"));
}

} // namespace
