// The information window on real items: one file, one folder with its
// count, links, several items, closing during a count, the texts and the
// stacked preview.
#include "dialogs/GetInfoPanel.h"

#include "dialogs/GetInfoSizeWalk.h"
#include "platform/DesktopServices.h"
#include "platform/FileStatus.h"
#include "platform/NativeName.h"
#include "support/FindSizes.h"
#include "support/TempTree.h"
#include "support/TestBus.h"
#include "util/SystemHelpers.h"
#include "util/TextHelpers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens real information windows on items in a temporary tree and compares their labels with facts
// read separately from the file system. The window talks back through host callbacks, which store
// reported folder sizes and closed windows in Recorded. Folder sizes are counted on a thread, so
// tests wait for the count before they read the totals. A closed window deletes itself later, once
// its thread has ended, so the fixture tracks windows with QPointer and waits for them to go.
// Static text and geometry helpers are tested without a window.
struct Recorded {
    QList<QPair<QString, quint64>> sizes;
    QList<QWidget*> closed;
};

// The callbacks keep a reference to recorded, so it has to outlive the panel. The paths go in
// before refresh, which fills the labels from them and starts a count where one is needed. The
// panel is not owned by the caller: it goes by itself after close().
GetInfoPanel* makePanel(Recorded& recorded, const QStringList& paths)
{
    GetInfoPanelHost host;
    host.updateFolderSize = [&recorded](const QString& path, quint64 bytes) { recorded.sizes.append({path, bytes}); };
    host.windowClosed = [&recorded](QWidget* panel) { recorded.closed.append(panel); };
    auto* panel = new GetInfoPanel(std::move(host));
    panel->filePaths() << paths;
    panel->showWindow();
    panel->refresh();
    return panel;
}

// Builds the expected size label from both forms of the number, the rounded size first and the
// exact count of bytes in brackets.
QString bytesText(quint64 bytes)
{
    return QStringLiteral("%1 (%2 bytes)").arg(stringFromFileSize(double(bytes)), stringFromInteger(qint64(bytes)));
}

// Waits until the count has shown its last totals.
bool countShown(GetInfoPanel* panel)
{
    // Returns at once when nothing is being counted; otherwise it gives the thread up to 20
    // seconds and returns false if that is not enough.
    return waitFor([panel] { return !panel->isCounting(); }, 20000);
}

class GetInfoPanelTest : public ::testing::Test {
protected:
    // Closes the windows that a test left open and waits until they are deleted. Their callbacks
    // write into recorded, which is destroyed with the fixture, so no window may live longer than
    // this.
    void TearDown() override
    {
        for (const QPointer<GetInfoPanel>& panel : panels)
            if (panel)
                panel->close();
        EXPECT_TRUE(waitFor([this] {
            return std::all_of(panels.begin(), panels.end(), [](const QPointer<GetInfoPanel>& p) { return !p; });
        }));
    }

    // Opens a panel and remembers it for TearDown. The list holds QPointers, which turn null when
    // a panel deletes itself, so a test may close its panel early.
    GetInfoPanel* open(const QStringList& paths)
    {
        GetInfoPanel* panel = makePanel(recorded, paths);
        panels.append(panel);
        return panel;
    }

    TempTree tree;
    Recorded recorded;
    QList<QPointer<GetInfoPanel>> panels;
};

TEST_F(GetInfoPanelTest, OneFileShowsItsFacts)
{
    // Mode 0640 is what the permission label below shows as "rw-r-----".
    const QString file = tree.file(QStringLiteral("report.bin"), QByteArray(1536, 'r'), 0640);
    GetInfoPanel* panel = open({file});
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("report.bin Info"));
    EXPECT_EQ(panel->txtFileName->text(), QStringLiteral("report.bin"));
    EXPECT_EQ(panel->txtFileSize->text(), bytesText(1536));
    // A single file needs no count: its size is there as soon as refresh returns.
    EXPECT_FALSE(panel->isCounting());
    EXPECT_EQ(panel->txtFileLocation->text(), tree.path());
    EXPECT_EQ(panel->txtFilePermission->text(), QStringLiteral("rw-r-----"));
    EXPECT_EQ(panel->txtFileOwner->text(), GetInfoPanel::ownerText(::getuid()));
    EXPECT_EQ(panel->txtFileGroup->text(), GetInfoPanel::groupText(::getgid()));
    // The expected dates come from the file's own status, so the test does not depend on when it
    // runs.
    const std::optional<platform::FileStatus> status = platform::fileStatus(file);
    ASSERT_TRUE(status);
    EXPECT_EQ(panel->txtFileModified->text(), GetInfoPanel::dateText(status->mtimeSeconds));
    // Whether a creation time exists depends on the file system under the temporary tree, so both
    // outcomes are accepted, with dashes for a missing one.
    EXPECT_EQ(panel->txtFileCreated->text(),
              status->birthSeconds ? GetInfoPanel::dateText(*status->birthSeconds) : QStringLiteral("----"));
    EXPECT_TRUE(panel->getInfoButton->isVisible());
    EXPECT_EQ(panel->stackedPreview().size(), QSize(512, 512));
    // The size callback is for folders; a file's size is not reported.
    EXPECT_TRUE(recorded.sizes.isEmpty());
}

TEST_F(GetInfoPanelTest, AFolderIsCountedWithItselfAndReported)
{
    // The sizes add up to 10 + 20 + 30 + 40 + 50 = 150 bytes in 5 files, the hidden one included.
    // The folders are 2, because box counts along with sub.
    tree.file(QStringLiteral("box/a"), QByteArray(10, 'a'));
    tree.file(QStringLiteral("box/b"), QByteArray(20, 'b'));
    tree.file(QStringLiteral("box/.c"), QByteArray(30, 'c'));
    tree.file(QStringLiteral("box/sub/d"), QByteArray(40, 'd'));
    tree.file(QStringLiteral("box/sub/e"), QByteArray(50, 'e'));
    const QString box = tree.path(QStringLiteral("box"));
    GetInfoPanel* panel = open({box});
    ASSERT_TRUE(countShown(panel));
    DirectoryTotals expected;
    expected.bytes = 150;
    expected.files = 5;
    expected.folders = 2;
    EXPECT_EQ(panel->txtFileSize->text(), folderTotalsText(expected));
    // A second, independent count of the same tree guards against a wrong expected number above.
    EXPECT_EQ(sizeByFind(box), 150u);
    // The report to the host is waited for separately, since the label alone does not prove that
    // it has arrived.
    ASSERT_TRUE(waitFor([this] { return !recorded.sizes.isEmpty(); }));
    EXPECT_EQ(recorded.sizes, (QList<QPair<QString, quint64>>{{box, 150}}));
    // The panel must also let go of its thread pointer once the count is over.
    EXPECT_TRUE(waitFor([panel] { return !panel->threadFolderSize; }));
}

// The same link is read in two ways: opened alone it shows the size of the link itself, opened
// with another item it is followed and the folder behind it is counted.
TEST_F(GetInfoPanelTest, ALinkToAFolderAloneIsTheLinkAmongOthersTheFolder)
{
    tree.file(QStringLiteral("box/inside"), QByteArray(4096, 'i'));
    const QString link = tree.symlink(QStringLiteral("toBox"), tree.path(QStringLiteral("box")));
    // lstat does not follow the link, so st_size is the link's own size and not that of box.
    struct stat own;
    ASSERT_EQ(::lstat(platform::toNative(link).constData(), &own), 0);

    GetInfoPanel* alone = open({link});
    EXPECT_FALSE(alone->isCounting());
    EXPECT_EQ(alone->txtFileSize->text(), bytesText(quint64(own.st_size)));

    const QString file = tree.file(QStringLiteral("note.txt"), QByteArray(6, 'n'));
    GetInfoPanel* several = open({file, link});
    EXPECT_EQ(several->txtFileName->text(), QStringLiteral("2 items (note.txt, ...)"));
    EXPECT_EQ(several->windowTitle(), QStringLiteral("2 items (note.txt, ...) Info"));
    EXPECT_EQ(several->txtFileType->text(), QStringLiteral("Multiple Items"));
    // Facts that belong to one item show dashes when several are open.
    for (QLabel* field : {several->txtFileCreated, several->txtFileModified, several->txtFileLocation,
                          several->txtFilePermission, several->txtFileOwner, several->txtFileGroup})
        EXPECT_EQ(field->text(), QStringLiteral("----"));
    ASSERT_TRUE(countShown(several));
    DirectoryTotals expected;
    // The 6 bytes of note.txt plus the 4096 inside box. The link adds no size of its own, and the
    // one folder is box, reached through the link.
    expected.bytes = 6 + 4096;
    expected.files = 2;
    expected.folders = 1;
    EXPECT_EQ(several->txtFileSize->text(), folderTotalsText(expected));
    // Several items report no size to the lists.
    EXPECT_TRUE(recorded.sizes.isEmpty());
}

TEST_F(GetInfoPanelTest, ClosingDuringACountStoresNothingAndTheWindowGoesAfterItsThread)
{
    for (int i = 0; i < 50; ++i)
        tree.file(QStringLiteral("App.app/Contents/f%1").arg(i), QByteArray(100, 'p'));
    // A QPointer, because the test goes on after the panel has been deleted and has to notice
    // that.
    QPointer<GetInfoPanel> panel = open({tree.path(QStringLiteral("App.app"))});
    ASSERT_TRUE(panel->isCounting());
    // Closed before the event loop ran again: the count's report of its one
    // path waits for the main thread, so it cannot have ended yet.
    panel->close();
    // The callback runs inside close(), so the panel still exists here and its address can be
    // compared.
    EXPECT_EQ(recorded.closed, QList<QWidget*>{panel.data()});
    EXPECT_TRUE(waitFor([&] { return panel.isNull(); }));
    // Delivers calls still queued for the main thread, so that a late size report would show up in
    // the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorded.sizes.isEmpty());
}

TEST_F(GetInfoPanelTest, EscapeClosesTheWindow)
{
    // The QPointer lets the test see both effects of the key: the callback at once, the deletion
    // later.
    QPointer<GetInfoPanel> panel = open({tree.file(QStringLiteral("x"), "x")});
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_EQ(recorded.closed, QList<QWidget*>{panel.data()});
    EXPECT_TRUE(waitFor([&] { return panel.isNull(); }));
}

TEST_F(GetInfoPanelTest, AVanishedItemLeavesTheWindowUnfilled)
{
    // The path was never created, so refresh finds no item and leaves the labels empty without
    // starting a count.
    GetInfoPanel* panel = open({tree.path(QStringLiteral("gone"))});
    EXPECT_TRUE(panel->txtFileName->text().isEmpty());
    EXPECT_TRUE(panel->txtFileSize->text().isEmpty());
    EXPECT_FALSE(panel->isCounting());
}

TEST_F(GetInfoPanelTest, AFileSystemWithoutBirthTimesShowsNoCreationDate)
{
    // The kernel's own files have no birth time.
    GetInfoPanel* panel = open({QStringLiteral("/proc/version")});
    EXPECT_EQ(panel->txtFileCreated->text(), QStringLiteral("----"));
    EXPECT_FALSE(panel->txtFileModified->text().isEmpty());
}

TEST_F(GetInfoPanelTest, TheFileManagersWindowIsForTheFirstItemTheRevealForAll)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus";
    // Declared before the bus fake that points at it, so it is destroyed after it.
    FakeFileManager manager;
    BusFake fake(&manager, "filemanager", QStringLiteral("/org/freedesktop/FileManager1"));
    ASSERT_TRUE(fake.ok());
    // Set before the buttons are clicked, so that their calls reach the fake and not the desktop's
    // own file manager.
    platform::setFileManagerServiceForTesting(fake.name());
    const QString first = tree.file(QStringLiteral("first"), "1");
    const QString second = tree.file(QStringLiteral("second"), "2");
    GetInfoPanel* panel = open({first, second});
    panel->getInfoButton->click();
    panel->revealButton->click();
    ASSERT_TRUE(waitFor([&] { return manager.calls.size() == 2; }));
    // The calls are compared in click order. Two items are open, yet the first call carries one
    // address and the second carries both.
    EXPECT_EQ(manager.calls.at(0), qMakePair(QStringLiteral("ShowItemProperties"),
                                             QStringList{QStringLiteral("file://") + first}));
    EXPECT_EQ(manager.calls.at(1), qMakePair(QStringLiteral("ShowItems"),
                                             QStringList{QStringLiteral("file://") + first,
                                                         QStringLiteral("file://") + second}));
    platform::setFileManagerServiceForTesting(QString());
}

TEST_F(GetInfoPanelTest, TheSandboxedEditionHidesTheFileManagersWindow)
{
    // Set before the window is opened, so that its whole set-up runs in this state.
    setSandboxStateForTesting(1);
    GetInfoPanel* panel = open({tree.file(QStringLiteral("x"), "x")});
    EXPECT_FALSE(panel->getInfoButton->isVisible());
    EXPECT_TRUE(panel->revealButton->isVisible());
    setSandboxStateForTesting(-1);
}

TEST(GetInfoTexts, PermissionsOwnersAndGroups)
{
    // The text covers the nine permission bits: 0421 gives "r--", "-w-" and "--x", and neither the
    // folder type nor the sticky bit in S_IFDIR | 01777 changes the nine letters.
    const std::pair<quint32, const char*> modes[] = {
        {0000, "---------"}, {0755, "rwxr-xr-x"}, {0640, "rw-r-----"},
        {0421, "r---w---x"}, {S_IFDIR | 01777, "rwxrwxrwx"}, {0333, "-wx-wx-wx"},
    };
    for (const auto& [mode, text] : modes)
        EXPECT_EQ(GetInfoPanel::permissionText(mode), QLatin1String(text)) << std::oct << mode;
    // An id the databases do not know shows as its number.
    EXPECT_EQ(GetInfoPanel::ownerText(3999999991u), QStringLiteral("3999999991"));
    // The number is above 2147483647, so an id handled as a signed 32-bit value would come out
    // negative.
    EXPECT_EQ(GetInfoPanel::groupText(3999999991u), QStringLiteral("3999999991"));
    EXPECT_EQ(GetInfoPanel::ownerText(0), QStringLiteral("root"));
}

// Expected geometry for a number of open items. Up to five pictures are stacked; step is how far
// one is shifted from the one before, and side is the length of the square around the stack.
struct StackCase {
    int paths;
    int pictures;
    double step;
    double side;
    int canvas;
};

class StackGeometryTest : public ::testing::TestWithParam<StackCase> {};

// The step is 512 divided by the number of pictures, and the side is 512 plus one step for each
// picture after the first. Two pictures give 256 and 512 + 256 = 768; five give 102.4 and 512 + 4
// * 102.4 = 921.6.
TEST_P(StackGeometryTest, PicturesRiseFromTheLowerLeft)
{
    const StackCase& c = GetParam();
    const GetInfoPanel::StackGeometry geometry = GetInfoPanel::stackGeometry(c.paths);
    EXPECT_EQ(geometry.pictures, c.pictures);
    EXPECT_DOUBLE_EQ(geometry.step, c.step);
    EXPECT_DOUBLE_EQ(geometry.side, c.side);
    // The first picture sits in the lower-left corner, the last in the
    // upper-right one.
    EXPECT_EQ(geometry.square(0), QRectF(0, c.side - 512, 512, 512));
    const QRectF last = geometry.square(c.pictures - 1);
    EXPECT_DOUBLE_EQ(last.right(), c.side);
    // With a step such as 102.4 the sum is not exact in binary, so the top edge may miss zero by a
    // rounding error.
    EXPECT_NEAR(last.top(), 0, 1e-9);
}

// Five and seven paths expect the same numbers, which pins the limit of five pictures.
INSTANTIATE_TEST_SUITE_P(Counts, StackGeometryTest,
                         ::testing::Values(StackCase{1, 1, 512, 512, 512}, StackCase{2, 2, 256, 768, 768},
                                           StackCase{4, 4, 128, 896, 896}, StackCase{5, 5, 102.4, 921.6, 922},
                                           StackCase{7, 5, 102.4, 921.6, 922}),
                         [](const ::testing::TestParamInfo<StackCase>& info) {
                             // Names the case by its number of paths, which has to differ between
                             // the cases because gtest needs unique names.
                             return std::to_string(info.param.paths) + "Paths";
                         });

TEST_F(GetInfoPanelTest, TheStackedPreviewCanvas)
{
    QStringList files;
    for (int i = 0; i < 7; ++i)
        files << tree.file(QStringLiteral("f%1.txt").arg(i), "text");
    GetInfoPanel* two = open(files.mid(0, 2));
    EXPECT_EQ(two->stackedPreview().size(), QSize(768, 768));
    // The first picture's square (0, 256) is covered where the second's is
    // not, and the corner above it stays clear.
    const QImage canvas = two->stackedPreview();
    EXPECT_EQ(qAlpha(canvas.pixel(5, 5)), 0);
    // The first square ends at x = 512 and the second at y = 512, so this point near the
    // lower-right corner lies in neither.
    EXPECT_EQ(qAlpha(canvas.pixel(762, 762)), 0);
    GetInfoPanel* seven = open(files);
    // Seven items stack five pictures, and the side of 921.6 becomes 922 whole pixels.
    EXPECT_EQ(seven->stackedPreview().size(), QSize(922, 922));
    ASSERT_TRUE(countShown(seven));
    // Just the end of the text is compared, which leaves the byte total out of this test.
    EXPECT_TRUE(seven->txtFileSize->text().endsWith(QStringLiteral("7 files, 0 folders")));
}

} // namespace

