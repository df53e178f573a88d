// The scroll timer, the icon worker and the folder-size worker of a file
// view, on real folders, with the list on screen (offscreen).
#include "RowLookup.h"

#include "panes/FileViewController.h"

#include "model/Settings.h"
#include "panes/FileCaches.h"
#include "panes/FileListModel.h"
#include "panes/FileListView.h"
#include "support/ImageFixtures.h"
#include "support/FindSizes.h"
#include "support/TempTree.h"
#include "util/BackgroundWorkers.h"
#include "util/FileIcons.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file view that counts what its base starts. The icon and size steps are counted and passed on,
// so the real workers run on real folders, while the thumbnail step is counted and goes no
// further. The using-declarations let the tests call base members directly.
class IconView : public FileViewController {
public:
    // Answers isShownInPane, so a test can make a view count as hidden while its widget stays on
    // screen.
    bool shown = true;
    int iconRuns = 0;
    int sizeRuns = 0;
    int thumbnailLoads = 0;
    using FileViewController::iconForFile;
    using FileViewController::onScroll;
    using FileViewController::setThumbnialView;

protected:
    // The constructor is protected, so a view is made through FileViewController::create, which
    // gets at it by this friendship.
    friend class FileViewController;
    IconView() = default;
    bool isShownInPane() override { return shown; }
    void loadIcons() override
    {
        // Counted before the base decides anything: a call that ends up starting no worker still
        // shows in iconRuns.
        ++iconRuns;
        FileViewController::loadIcons();
    }
    void calcSubDirs() override
    {
        ++sizeRuns;
        FileViewController::calcSubDirs();
    }
    // Not passed on to the base, so a test sees the request for thumbnails without any loading.
    void loadThumbnails() override { ++thumbnailLoads; }
};

// Compares channel by channel with room for JPEG loss and scaling: a difference of 39 passes, one
// of 40 does not.
bool near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 40 && std::abs(qGreen(a) - b.green()) < 40 && std::abs(qBlue(a) - b.blue()) < 40;
}

class BackgroundIcons : public ::testing::Test {
protected:
    // Caches, settings and view modes are shared by the whole process. An icon or size left by an
    // earlier test would be taken from the cache, and the run under test would have nothing to do.
    void SetUp() override
    {
        FileViewController::folderViewModes().clear();
        appSettings->setIsThumbnailViewAuto(false);
        appSettings->setIsThumbnailLoad(true);
        appSettings->setIsCalcPkgSize(true);
        filecaches::fileIconCache().clear();
        filecaches::packageSizeCache().clear();
        filecaches::folderPreviewCache().clear();
        // The first test counts the files in this folder, so thumbnails from earlier tests must
        // go. XDG_CACHE_HOME has to name a folder the tests may empty.
        QDir(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/thumbnails")).removeRecursively();
    }
    void TearDown() override
    {
        // Workers are stopped first, while the views and the folder they work on still exist.
        backgroundworkers::stopAll();
        for (const auto& view : views)
            view->uninstallFileMonitor();
        // One test turns thumbnails off; the settings outlive the fixture, so they are put back.
        appSettings->setIsThumbnailLoad(true);
        appSettings->setIsCalcPkgSize(true);
    }

    // Shows the list before the folder is loaded, so there are visible rows by the time the
    // workers ask for them. The view is also kept in the fixture, which lets TearDown remove its
    // file monitor.
    std::shared_ptr<IconView> shownView(const QString& folder)
    {
        auto view = FileViewController::create<IconView>();
        FileListView* list = view->fileView();
        list->resize(500, 400);
        list->show();
        view->chDir(folder);
        // Handles what is pending without waiting for the scroll timer. Tests that change the view
        // right after this call count on the workers not having been started yet.
        QCoreApplication::processEvents();
        views.push_back(view);
        return view;
    }

    // Covers the ".." row too, so that row has to report a loaded icon although no worker
    // processes it. True for an empty listing.
    bool allIconsLoaded(const FileViewController& view)
    {
        return std::all_of(view.listFiles().begin(), view.listFiles().end(),
                           [](const auto& item) { return item->loadedIcon(); });
    }

    // Declared before the views, so it is destroyed after them and the folder outlives its users.
    TempTree tree;
    std::vector<std::shared_ptr<IconView>> views;
};

// Loading the folder and twenty scrolls in a row must end in a single run of each worker.
TEST_F(BackgroundIcons, VisibleRowsGetTheirThumbnailsAfterOneRunOfEachWorker)
{
    for (int i = 0; i < 5; ++i)
        tree.file(QStringLiteral("photo%1.jpg").arg(i), encodedImage(64, 48, "JPEG", Qt::red));
    tree.file(QStringLiteral("notes.txt"), "text");
    tree.folder(QStringLiteral("sub"));
    auto view = shownView(tree.path());
    // Scrolled quickly: only the last position counts.
    for (int i = 0; i < 20; ++i)
        view->onScroll();
    // Both conditions are needed: the last icon can be in place while a worker is still finishing,
    // and the counters below are read once nothing runs.
    ASSERT_TRUE(waitFor([&] { return allIconsLoaded(*view) && backgroundworkers::runningCount() == 0; }));
    EXPECT_EQ(view->iconRuns, 1);
    EXPECT_EQ(view->sizeRuns, 1);
    // Five photos, notes.txt and sub make seven entries; with ".." the listing has eight rows, so
    // seven are processed.
    EXPECT_EQ(view->countOfIconProcessed.load(), qint64(view->listFiles().size()) - 1); // all but ".."

    const auto photo = rowNamed(*view, QStringLiteral("photo3.jpg"));
    EXPECT_EQ(photo->Icon().size(), QSize(22, 22));
    // The centre of the 22 x 22 icon lies inside the picture even if a 4:3 image leaves the upper
    // and lower edges uncovered.
    EXPECT_TRUE(near(photo->Icon().pixel(11, 11), Qt::red));
    EXPECT_TRUE(filecaches::fileIconCache().find(filecaches::fileKey(photo->getFullPath(), photo->dateSeconds())));
    // A text file has no thumbnail, so the run leaves it the icon of its file type.
    EXPECT_EQ(rowNamed(*view, QStringLiteral("notes.txt"))->Icon(), view->iconForFile(tree.path(QStringLiteral("notes.txt"))));
    EXPECT_EQ(rowNamed(*view, QStringLiteral("sub"))->Icon(), fileicons::image(fileicons::folder(), QSize(22, 22)));
    // One stored thumbnail for each photo; the text file and the folder add none.
    EXPECT_EQ(QDir(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/thumbnails/normal")).entryList(QDir::Files).size(), 5);

    // A second view of the folder takes the icons from the cache at once.
    auto again = shownView(tree.path());
    // Checked without a wait, so the icon must have been set while the folder was loaded, not by a
    // later run.
    EXPECT_TRUE(rowNamed(*again, QStringLiteral("photo3.jpg"))->loadedIcon());
    EXPECT_EQ(rowNamed(*again, QStringLiteral("photo3.jpg"))->Icon(), photo->Icon());
}

// The thumbnail setting holds back the pictures but not the measuring of packages, which has a
// setting of its own.
TEST_F(BackgroundIcons, WithThumbnailsOffIconsStayButSizesAreMeasured)
{
    appSettings->setIsThumbnailLoad(false);
    tree.file(QStringLiteral("photo.jpg"), encodedImage(64, 48, "JPEG", Qt::red));
    tree.file(QStringLiteral("Tool.app/Contents/binary"), QByteArray(4321, 'b'));
    tree.file(QStringLiteral("Tool.app/Contents/Info.plist"), QByteArray(99, 'i'));
    auto view = shownView(tree.path());
    const auto package = rowNamed(*view, QStringLiteral("Tool.app"));
    ASSERT_TRUE(package && package->isPackage());
    ASSERT_TRUE(waitFor([&] { return package->Size() == sizeByFind(tree.path(QStringLiteral("Tool.app"))); }));
    // The size can appear before the worker has ended. Waiting for the end makes sure that the
    // missing icon and the empty cache below are final.
    EXPECT_TRUE(waitFor([&] { return backgroundworkers::runningCount() == 0; }));
    EXPECT_FALSE(rowNamed(*view, QStringLiteral("photo.jpg"))->loadedIcon());
    EXPECT_EQ(rowNamed(*view, QStringLiteral("photo.jpg"))->Icon(), view->iconForFile(tree.path(QStringLiteral("photo.jpg"))));
    EXPECT_EQ(filecaches::fileIconCache().count(), 0);
    EXPECT_EQ(view->countOfCalcPkgNeed.load(), 0);
}

// Two ways to end up without a worker: thumbnail mode takes the other path, and a hidden view is
// asked but starts nothing.
TEST_F(BackgroundIcons, ThumbnailModeAndHiddenViewsStartNoWorker)
{
    tree.file(QStringLiteral("photo.jpg"), encodedImage(64, 48, "JPEG", Qt::red));
    tree.file(QStringLiteral("Tool.app/binary"), QByteArray(10, 'b'));
    auto thumbnails = shownView(tree.path());
    // Switched before the scroll timer fires, so the request left over from loading also goes to
    // the thumbnail step. That is why both of this view's run counters stay at 0.
    thumbnails->setThumbnialView(true);
    thumbnails->onScroll();
    auto hidden = shownView(tree.path());
    hidden->shown = false;
    // The hidden view's two steps are called once each. That no icon or size follows shows that
    // the test for visibility lies inside the base's steps.
    ASSERT_TRUE(waitFor([&] { return thumbnails->thumbnailLoads == 1 && hidden->iconRuns == 1 && hidden->sizeRuns == 1; }));
    EXPECT_EQ(thumbnails->iconRuns, 0);
    EXPECT_EQ(thumbnails->sizeRuns, 0);
    EXPECT_EQ(backgroundworkers::runningCount(), 0);
    for (const auto& view : {thumbnails, hidden}) {
        EXPECT_FALSE(rowNamed(*view, QStringLiteral("photo.jpg"))->loadedIcon());
        EXPECT_EQ(rowNamed(*view, QStringLiteral("Tool.app"))->Size(), 0u);
    }
}

TEST_F(BackgroundIcons, APackageTakesItsCachedSizeUntilItIsTouched)
{
    tree.file(QStringLiteral("Tool.app/binary"), QByteArray(1000, 'b'));
    auto view = shownView(tree.path());
    const quint64 first = sizeByFind(tree.path(QStringLiteral("Tool.app")));
    ASSERT_TRUE(waitFor([&] { return rowNamed(*view, QStringLiteral("Tool.app"))->Size() == first; }));
    ASSERT_TRUE(waitFor([&] { return backgroundworkers::runningCount() == 0; })); // the size is stored by then

    auto second = shownView(tree.path());
    EXPECT_EQ(rowNamed(*second, QStringLiteral("Tool.app"))->Size(), first); // at once, from the cache
    // Nothing was queued for measuring, so the size above came from the cache alone.
    EXPECT_EQ(second->countOfCalcPkgNeed.load(), 0);

    // The cache key holds the folder's time in whole seconds. A file added within the same second
    // could leave the key as it was, so the time is then set an hour back to make it differ for
    // certain.
    tree.file(QStringLiteral("Tool.app/more"), QByteArray(500, 'm'));
    TempTree::setTime(tree.path(QStringLiteral("Tool.app")), QDateTime::currentDateTimeUtc().addSecs(-3600));
    auto third = shownView(tree.path());
    // Under the new key there is no stored size, and the worker has not run yet. The old size must
    // not be shown meanwhile.
    EXPECT_EQ(rowNamed(*third, QStringLiteral("Tool.app"))->Size(), 0u);
    EXPECT_TRUE(waitFor([&] { return rowNamed(*third, QStringLiteral("Tool.app"))->Size() == first + 500; }));
}

// Follows the Size cell through a measurement: Space marks the folder, the text changes to a
// waiting text and then to the sum.
TEST_F(BackgroundIcons, SpaceOnAFolderShowsCalculatingThenTheSum)
{
    tree.file(QStringLiteral("big/a.bin"), QByteArray(2500, 'a'));
    tree.file(QStringLiteral("big/deeper/b.bin"), QByteArray(700, 'b'));
    tree.file(QStringLiteral("big/.hidden"), QByteArray(31, 'h'));
    tree.symlink(QStringLiteral("big/link"), QStringLiteral("a.bin"));
    auto view = shownView(tree.path());
    const qint64 index = indexOf(*view, QStringLiteral("big"));
    ASSERT_GE(index, 0);
    // What the Size cell said each time the list was told the row changed.
    QStringList shownTexts;
    QObject::connect(view->listModel(), &QAbstractItemModel::dataChanged, view.get(),
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         // One signal may cover several rows, so the folder's row is looked for
                         // inside the reported range.
                         if (from.row() <= index && index <= to.row())
                             shownTexts << view->listFiles()[size_t(index)]->getSize();
                     });
    view->selectIndexes(std::vector<qint64>{index}, false);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(view->fileView(), &space);
    const auto big = rowNamed(*view, QStringLiteral("big"));
    EXPECT_TRUE(big->Marked());
    shownTexts.clear(); // the mark's own redraw; the measurement follows 0.25 s later
    const quint64 expected = sizeByFind(tree.path(QStringLiteral("big")));
    // The worker counts the item done after the row's last redraw.
    ASSERT_TRUE(waitFor([&] { return view->countOfCalcPkgNeed.load() == 0; }));
    EXPECT_EQ(big->Size(), expected);
    // At least two redraws: one for the waiting text and one for the result.
    ASSERT_GE(shownTexts.size(), 2);
    EXPECT_EQ(shownTexts.first(), QStringLiteral("Calculating..."));
    EXPECT_EQ(shownTexts.last(), big->getSize());

    // Unmarked, it keeps its size; Space on it again measures nothing.
    QCoreApplication::sendEvent(view->fileView(), &space);
    EXPECT_FALSE(big->Marked());
    EXPECT_EQ(big->Size(), expected);
    // Read straight after the key event, when a new measurement would already have been counted.
    EXPECT_EQ(view->countOfCalcPkgNeed.load(), 0);
}

TEST_F(BackgroundIcons, AMarkedFolderWithAnUnreadableFolderInsideGetsNoSize)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    tree.file(QStringLiteral("big/a.bin"), QByteArray(2500, 'a'));
    const QString locked = tree.folder(QStringLiteral("big/inner/locked"), 0);
    auto view = shownView(tree.path());
    const qint64 index = indexOf(*view, QStringLiteral("big"));
    view->selectIndexes(std::vector<qint64>{index}, false);
    // Capturing begins before the key is sent and ends after the worker has stopped, because the
    // message is written while the worker walks the folder.
    testing::internal::CaptureStderr();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(view->fileView(), &space);
    ASSERT_TRUE(waitFor([&] { return view->countOfCalcPkgNeed.load() == 0 && backgroundworkers::runningCount() == 0; }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot open directory: " + locked.toStdString() + "\n");
    // The 2500 bytes that could be read are not shown as a partial sum; the row stays as if it had
    // not been measured.
    EXPECT_EQ(rowNamed(*view, QStringLiteral("big"))->Size(), 0u);
    EXPECT_EQ(rowNamed(*view, QStringLiteral("big"))->getSize(), QStringLiteral("<DIR>"));
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

TEST_F(BackgroundIcons, AFolderShowsItsPreviewAndTheIconCacheIsTrimmedAfterARun)
{
    const QString folder = tree.folder(QStringLiteral("Holiday"));
    tree.file(QStringLiteral("photo.jpg"), encodedImage(64, 48, "JPEG", Qt::red));
    // Fills the icon cache past its limit. Trimming goes by the number of entries, so null images
    // will do.
    for (int i = 0; i < 600; ++i)
        filecaches::fileIconCache().store(filecaches::fileKey(QStringLiteral("/elsewhere/%1").arg(i), 1), QImage());
    auto view = shownView(tree.path());
    // A preview made after the load, as the thumbnail loader does.
    struct stat st {};
    // The preview's key needs the folder's modification time in whole seconds, read here from the
    // file system just as the row's own key must be.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    QImage preview(360, 360, QImage::Format_RGB32);
    preview.fill(Qt::blue);
    filecaches::folderPreviewCache().store(filecaches::previewKey(folder, st.st_mtim.tv_sec), preview);
    view->onScroll();
    ASSERT_TRUE(waitFor([&] { return allIconsLoaded(*view) && backgroundworkers::runningCount() == 0; }));
    const auto holiday = rowNamed(*view, QStringLiteral("Holiday"));
    // The row keeps the preview at its full size, while its icon is a small copy.
    EXPECT_EQ(holiday->Image(), preview);
    EXPECT_TRUE(near(holiday->Icon().pixel(11, 11), Qt::blue));
    // The 600 invented entries and the new ones are cut to 500. The photo's icon was stored last,
    // so it must be among those kept.
    EXPECT_EQ(filecaches::fileIconCache().count(), 500);
    EXPECT_TRUE(filecaches::fileIconCache().find(
        filecaches::fileKey(tree.path(QStringLiteral("photo.jpg")), rowNamed(*view, QStringLiteral("photo.jpg"))->dateSeconds())));
}

TEST_F(BackgroundIcons, QuittingJoinsAWorkerInTheMiddleOfARun)
{
    // Thirty larger photos make the run long enough that it is still going when the first has been
    // counted.
    for (int i = 0; i < 30; ++i)
        tree.file(QStringLiteral("photo%1.jpg").arg(i), encodedImage(640, 480, "JPEG", Qt::red));
    auto view = shownView(tree.path());
    ASSERT_TRUE(waitFor([&] { return view->countOfIconProcessed.load() > 0; }));
    // Must return with the worker ended. TearDown calls it again, so a call with nothing running
    // has to work too.
    backgroundworkers::stopAll();
    EXPECT_EQ(backgroundworkers::runningCount(), 0);
}

} // namespace
