// The preview window over real files: its title line, the image tools, where
// their results are written and what the list shows afterwards.
#include "model/Settings.h"
#include "panes/FileViewController.h"
#include "panes/PreviewView.h"
#include "panes/QuickLookPanel.h"
#include "platform/NativeName.h"
#include "support/ImageFixtures.h"
#include "support/TempTree.h"
#include "util/TextHelpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>
#include <unistd.h>

// Lets a failed comparison of titles or file names print them as quoted text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Every part of the date and time has one digit and a different value, so a missing zero or two
// swapped parts would show in a title.
const QDateTime kWhen(QDate(2021, 3, 4), QTime(5, 6, 7));

// Answers for the dialogs with values a test sets beforehand, so no dialog opens and a command
// runs to its end within the call. It also records what the panel passes in.
class ToolHost : public QuickLookHost {
public:
    FileViewController* fileViewController() override { return view; }
    void showQuickLookSelectedItem(bool show) override { shown << show; }
    bool hasImageDialogs() const override { return dialogs; }
    // Records the size the panel offers as the picture's own, then returns the prepared choice.
    // While resize is unset, the answer is an empty optional.
    std::optional<ResizeChoice> runResizePanel(QWidget*, qint64 width, qint64 height) override
    {
        sources << QSize(int(width), int(height));
        return resize;
    }
    std::optional<qint64> runFormatPanel(QWidget*) override { return format; }

    // Borrowed from the fixture, which holds the owning pointer.
    FileViewController* view = nullptr;
    bool dialogs = true;
    std::optional<ResizeChoice> resize;
    std::optional<qint64> format;
    QList<QSize> sources;
    QList<bool> shown;
};

// Four blocks of colour, so a turn or a mirror shows in every corner even
// through JPEG's losses.
QImage quadrants(int width, int height)
{
    // The top left is red, the bottom left green, the top right blue and the bottom right yellow.
    // As all four differ, each quarter turn and each mirror gives its own arrangement. In a 64x48
    // image, the pixel (10, 40) is green.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? (y < height / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                               : (y < height / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 0)));
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    // The buffer writes into this array through a pointer, so the array is declared first and
    // outlives it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The colours at the centres of the four blocks agree within JPEG's losses.
bool sameBlocks(const QImage& a, const QImage& b)
{
    // Besides comparing the sizes, this lets one set of sample points serve both images.
    if (a.size() != b.size())
        return false;
    for (const QPointF at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
        // For 64x48 the points are (16, 12), (48, 12), (16, 36) and (48, 36), well away from the
        // edges between blocks, where JPEG smears colours.
        const QPoint p(int(at.x() * a.width()), int(at.y() * a.height()));
        const QColor x = a.pixelColor(p);
        const QColor y = b.pixelColor(p);
        // Two different block colours are 255 apart in at least one channel, so a tolerance of 40
        // forgives JPEG's losses without taking one block for another.
        if (qAbs(x.red() - y.red()) > 40 || qAbs(x.green() - y.green()) > 40 || qAbs(x.blue() - y.blue()) > 40)
            return false;
    }
    return true;
}

class QuickLookPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These settings are shared by the whole process, so each test sets them itself and does
        // not inherit what an earlier one left.
        appSettings->setIsShowingHiddenItems(false);
        appSettings->setIsThumbnailViewAuto(false);
        view = FileViewController::create();
        host.view = view.get();
        parent.resize(800, 600);
        // The parent widget owns the panel and deletes it. The host gets its view first, so it can
        // already answer while the panel is being built.
        panel = new QuickLookPanel(&host, &parent);
        panel->setGeometry(parent.rect());
    }

    // Members are destroyed in reverse order, and the fixture relies on it: the parent goes first
    // and takes the panel along, then the view, then the host, and the tree last. The panel
    // therefore does not outlive the host it points to.
    TempTree tree;
    ToolHost host;
    std::shared_ptr<FileViewController> view;
    QWidget parent;
    QuickLookPanel* panel = nullptr;
};

TEST_F(QuickLookPanelTest, TitlesTellNameSizePixelsAndDate)
{
    const QString folder = tree.folder("Holiday");
    const QString picture = tree.file("beach.png", encodedImage(640, 480, "PNG"));
    const QString text = tree.file("notes.txt", "twelve bytes");
    // The times are set after all content is written, because a later write would move a file's
    // date.
    for (const QString& path : {folder, picture, text})
        ASSERT_TRUE(TempTree::setTime(path, kWhen));
    EXPECT_EQ(titleStringForPath(folder), "Holiday <DIR> 2021-03-04, 05:06:07");
    // The size text comes from the same helper the title is expected to use, so this checks the
    // layout of the line and not how sizes are worded. The pixel size appears for the picture
    // only.
    EXPECT_EQ(titleStringForPath(picture),
              QStringLiteral("beach.png <%1> (640x480) 2021-03-04, 05:06:07")
                  .arg(stringFromFileSize(double(QFile(picture).size()))));
    EXPECT_EQ(titleStringForPath(text), QStringLiteral("notes.txt <%1> 2021-03-04, 05:06:07").arg(stringFromFileSize(12)));
}

TEST_F(QuickLookPanelTest, PicturesGetToolsOtherItemsNone)
{
    panel->setItemPath(tree.file("a.png", encodedImage(8, 8, "PNG")));
    // The panel has not been shown, so isVisible would be false for every button. isHidden tells
    // whether a button itself was hidden.
    EXPECT_FALSE(panel->buttonRotateL->isHidden());
    EXPECT_FALSE(panel->lblFlip->isHidden());
    // Apply and Reset show for a picture but stay disabled until there is an edit.
    EXPECT_FALSE(panel->buttonApply->isEnabled());
    EXPECT_FALSE(panel->buttonReset->isEnabled());
    for (const QString& path : {tree.folder("docs"), tree.file("readme.txt", "r")}) {
        SCOPED_TRACE(path.toStdString());
        panel->setItemPath(path);
        EXPECT_TRUE(panel->buttonRotateL->isHidden());
        EXPECT_TRUE(panel->buttonApply->isHidden());
        EXPECT_TRUE(panel->lblRotate->isHidden());
    }
    // An empty path empties and closes the window.
    panel->show();
    panel->setItemPath(QString());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(panel->itemPath().isEmpty());
    EXPECT_TRUE(panel->titleText().isEmpty());
}

TEST_F(QuickLookPanelTest, TwoTurnsAndApplyWriteANewFileTurnedHalfWay)
{
    const QImage original = quadrants(64, 48);
    const QByteArray bytes = encoded(original, "JPEG");
    const QString source = tree.file("a.jpg", bytes);
    // The list must stand in this folder, or it could not select the new file at the end.
    ASSERT_TRUE(view->chDir(tree.path()));
    panel->setItemPath(source);
    // Each call turns the result of the one before, so two quarter turns make a half turn, the
    // same as mirroring both ways in the expected image.
    panel->cmdRotate(1);
    panel->cmdRotate(1);
    EXPECT_TRUE(panel->buttonApply->isEnabled());
    // isVisibleTo answers as if the panel were shown, which it is not. After an edit, imageView
    // takes the place of myView.
    EXPECT_TRUE(panel->imageView->isVisibleTo(panel));
    EXPECT_FALSE(panel->myView->isVisibleTo(panel));
    panel->cmdApply();

    const QImage written(tree.path("a-1.jpg"));
    ASSERT_FALSE(written.isNull());
    // The expected image is decoded from the JPEG bytes and not taken from the drawn original, so
    // the first encoding's losses are in both sides.
    EXPECT_TRUE(sameBlocks(written, QImage::fromData(bytes).mirrored(true, true)));
    QFile unchanged(source);
    ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
    EXPECT_EQ(unchanged.readAll(), bytes);
    EXPECT_EQ(view->selectedItem()->getFileName(), "a-1.jpg");

    // Apply again takes the next free name.
    panel->cmdApply();
    // The name is formed from the source again, giving a-2.jpg and not a-1-1.jpg, although the
    // list now has a-1.jpg selected.
    EXPECT_TRUE(QFile::exists(tree.path("a-2.jpg")));
}

TEST_F(QuickLookPanelTest, TheSameFileShowsUnturnedButKeepsTheEdit)
{
    const QString source = tree.file("a.png", encoded(quadrants(40, 20), "PNG"));
    panel->setItemPath(source);
    panel->cmdRotate(1);
    // A quarter turn swaps the sides, 40x20 to 20x40, which makes the number of turns readable
    // from the size.
    ASSERT_EQ(panel->imageBuf().size(), QSize(20, 40));
    // Setting the same path again brings back the plain view and disables Apply, but the edited
    // image stays in the buffer.
    panel->setItemPath(source);
    EXPECT_TRUE(panel->myView->isVisibleTo(panel));
    EXPECT_FALSE(panel->buttonApply->isEnabled());
    EXPECT_EQ(panel->imageBuf().size(), QSize(20, 40));
    // This turn starts from the kept 20x40 image and not from the file, so the total is a half
    // turn and the size is 40x20 again.
    panel->cmdRotate(1);
    EXPECT_TRUE(sameBlocks(panel->imageBuf(), quadrants(40, 20).mirrored(true, true)));

    // Another file drops the edit; Reset does too.
    panel->setItemPath(tree.file("b.png", encodedImage(5, 5, "PNG")));
    EXPECT_TRUE(panel->imageBuf().isNull());
    // Makes an edit first, so that the check after Reset has something to clear.
    panel->cmdFlip(0);
    panel->cmdReset();
    EXPECT_TRUE(panel->imageBuf().isNull());
    EXPECT_TRUE(panel->myView->isVisibleTo(panel));
}

// In the choice, true means that the second value is a percentage, and false that the last two
// values are the width and height in pixels.
struct ResizeCase {
    const char* name;
    ResizeChoice choice;
    QSize expected;
};

// The fixture already derives from Test, so only the parameter interface is added. TestWithParam
// would bring in Test a second time.
class QuickLookResize : public QuickLookPanelTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(QuickLookResize, SizesAreTruncatedAndAtLeastOnePixel)
{
    const QString source = tree.file("dot.png", encodedImage(3, 3, "PNG", Qt::magenta));
    ASSERT_TRUE(view->chDir(tree.path()));
    host.resize = GetParam().choice;
    panel->setItemPath(source);
    panel->cmdResize();
    // The dialog was asked exactly once and was given the picture's own size.
    EXPECT_EQ(host.sources, QList<QSize>{QSize(3, 3)});
    EXPECT_EQ(QImage(tree.path("dot-resize.png")).size(), GetParam().expected);
    EXPECT_EQ(view->selectedItem()->getFileName(), "dot-resize.png");
}

// Half of 3 is 1.5, cut to 1. A tenth is 0.3, cut to 0 and then raised to 1. The last case shows
// that the minimum applies to each side separately: a width of 0 becomes 1 while the height stays
// 5.
INSTANTIATE_TEST_SUITE_P(Choices, QuickLookResize,
                         ::testing::Values(ResizeCase{"HalfOfThree", {true, 50, 0, 0}, QSize(1, 1)},
                                           ResizeCase{"TenthOfThree", {true, 10, 0, 0}, QSize(1, 1)},
                                           ResizeCase{"GivenPixels", {false, 0, 7, 2}, QSize(7, 2)},
                                           ResizeCase{"ZeroPixelsGiveOne", {false, 0, 0, 5}, QSize(1, 5)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuickLookPanelTest, FormatConvertsBesideTheSourceUnderAFreeName)
{
    const QString source = tree.file("a.png", encodedImage(16, 16, "PNG", Qt::cyan));
    ASSERT_TRUE(view->chDir(tree.path()));
    // The file's extension follows from this number, and the free name is searched per extension.
    // The PNG at the end becomes a-1.png because the source holds a.png, and a-1.icns is not in
    // its way.
    host.format = 5; // icns
    panel->setItemPath(source);
    panel->cmdChageFormat();
    EXPECT_TRUE(QFile::exists(tree.path("a.icns")));
    panel->cmdChageFormat();
    EXPECT_TRUE(QFile::exists(tree.path("a-1.icns")));
    host.format = 42; // anything else is PNG
    panel->cmdChageFormat();
    EXPECT_EQ(QImage(tree.path("a-1.png")).size(), QSize(16, 16));
}

TEST_F(QuickLookPanelTest, WithoutTheDialogsResizeAndFormatAreOff)
{
    // The panel was built while this was true, so the buttons can be off only if the panel asks
    // the host again afterwards.
    host.dialogs = false;
    panel->setItemPath(tree.file("a.png", encodedImage(4, 4, "PNG")));
    EXPECT_FALSE(panel->buttonResize->isEnabled());
    EXPECT_FALSE(panel->buttonFormat->isEnabled());
    // Calling the commands directly goes past the disabled buttons, so they must refuse by
    // themselves: the resize dialog is not asked and no file is added.
    panel->cmdResize();
    panel->cmdChageFormat();
    EXPECT_TRUE(host.sources.isEmpty());
    EXPECT_EQ(QDir(tree.path()).entryList(QDir::Files), QStringList{"a.png"});
}

struct ApplyCase {
    const char* name;
    const char* ext;
    bool savable;
};

// Needs no panel or window, since the check is static and looks at the extension alone.
class QuickLookApply : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(QuickLookApply, ApplyIsOnlyForFormatsThatCanBeWritten)
{
    EXPECT_EQ(QuickLookPanel::canSaveExtension(QString::fromLatin1(GetParam().ext)), GetParam().savable);
}

// Capitals make no difference. The formats that must be refused include some, like ico, that can
// still be opened and turned.
INSTANTIATE_TEST_SUITE_P(
    Extensions, QuickLookApply,
    ::testing::Values(ApplyCase{"Jpg", "jpg", true}, ApplyCase{"JpegCapitals", "JPEG", true},
                      ApplyCase{"Png", "png", true}, ApplyCase{"Gif", "gif", true}, ApplyCase{"Tif", "tif", true},
                      ApplyCase{"Tiff", "tiff", true}, ApplyCase{"Bmp", "bmp", true}, ApplyCase{"Icns", "icns", true},
                      ApplyCase{"Ico", "ico", false}, ApplyCase{"Cur", "cur", false}, ApplyCase{"Xbm", "xbm", false},
                      ApplyCase{"Psd", "psd", false}, ApplyCase{"Ai", "ai", false}, ApplyCase{"Eps", "eps", false},
                      ApplyCase{"Heic", "heic", false}, ApplyCase{"Svg", "svg", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuickLookPanelTest, AnIcoCanBeTurnedButNotAppliedUnderItsOwnName)
{
    panel->setItemPath(tree.file("icon.ico", encodedImage(16, 16, "ICO")));
    panel->cmdRotate(0);
    ASSERT_FALSE(panel->imageBuf().isNull());
    // The edit exists and can be reset, but it cannot be saved under this extension. The direct
    // call below shows that Apply itself refuses, whatever state its button is in.
    EXPECT_FALSE(panel->buttonApply->isEnabled());
    EXPECT_TRUE(panel->buttonReset->isEnabled());
    panel->cmdApply();
    EXPECT_EQ(QDir(tree.path()).entryList(QDir::Files), QStringList{"icon.ico"});
}

TEST_F(QuickLookPanelTest, OutputNamesAreNeverWrittenThroughAndFailuresLeaveNothing)
{
    // A link planted under the next name is passed over, and where it points
    // nothing appears.
    const QString source = tree.file("a.png", encodedImage(6, 6, "PNG"));
    // This path is not created, so the link dangles. QFile::exists follows links and would call
    // a-1.png free, so the search for a name has to notice the link itself.
    const QString elsewhere = tree.path("elsewhere.png");
    ASSERT_EQ(::symlink(platform::toNative(elsewhere).constData(), platform::toNative(tree.path("a-1.png")).constData()),
              0);
    panel->setItemPath(source);
    // Gives Apply an edit to save. With a-1.png taken by the link, the result must go to a-2.png.
    panel->cmdInvert();
    panel->cmdApply();
    EXPECT_FALSE(QFile::exists(elsewhere));
    EXPECT_EQ(QImage(tree.path("a-2.png")).size(), QSize(6, 6));

    // A picture that cannot be written under its name leaves no file behind.
    panel->saveImageAndGo(panel->imageBuf(), tree.path("out.webp"));
    EXPECT_FALSE(QFileInfo::exists(tree.path("out.webp")));
}

} // namespace
