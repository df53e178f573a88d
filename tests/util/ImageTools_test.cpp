// The whole-image operations against ImageMagick, and saving by extension.
#include "util/ImageTools.h"

#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kConvert = QStringLiteral("/usr/bin/convert");

// A small picture in which every pixel differs, so a turn or a mirror that
// lands one pixel off shows.
QImage pattern(int width, int height, bool withAlpha)
{
    // Colour is stored unpremultiplied here, so a translucent pixel keeps its exact red, green and
    // blue for the comparisons.
    QImage image(width, height, QImage::Format_ARGB32);
    // Red follows the column, green the row, and blue mixes both. With alpha, a 7 x 5 picture runs
    // from 55 at the top left to 55 + 10 * 200 / 12 = 221 at the bottom right, so no pixel is
    // fully clear or fully opaque.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, (x * 7 + y * 13) % 256,
                                       withAlpha ? 55 + (x + y) * 200 / (width + height) : 255));
    return image;
}

// Gives the program's trimmed standard output, or a null string when it cannot start, takes over
// 30 seconds or exits with an error. Callers compare the text with what they expect, so such a
// failure shows up as a mismatch.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The number of pixels whose colour or alpha differs.
int differingPixels(const QImage& a, const QImage& b)
{
    // A size mismatch gives -1, which can never pass for the 0 the tests expect, and it keeps the
    // loops below from reading outside the smaller image.
    if (a.size() != b.size())
        return -1;
    // Both sides are brought to one format first, so that only pixel values count and not how each
    // image happens to store them.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column)
            if (x.pixel(column, row) != y.pixel(column, row))
                ++differing;
    return differing;
}

// One operation done twice: magick holds the arguments placed between the input and output names,
// and ours is the function under test. It is a plain function pointer, so the lambdas in the table
// must not capture anything.
struct PixelCase {
    const char* name;
    QStringList magick;
    QImage (*ours)(const QImage&);
    bool withAlpha;
};

class AgainstImageMagick : public ::testing::TestWithParam<PixelCase> {};

// Writes one source picture to disk, lets ImageMagick transform it into a second file, and applies
// our function to the same source. Both sides start from the saved PNG, so its encoding cannot
// cause a difference.
TEST_P(AgainstImageMagick, NoPixelDiffers)
{
    if (!QFile::exists(kConvert))
        GTEST_SKIP() << "ImageMagick is not installed";
    const PixelCase& c = GetParam();
    TempTree tree;
    // Unequal sides make a quarter turn visible in the size as well: 7 x 5 must become 5 x 7.
    const QImage source = pattern(7, 5, c.withAlpha);
    const QString in = tree.path(QStringLiteral("in.png"));
    const QString out = tree.path(QStringLiteral("out.png"));
    ASSERT_TRUE(source.save(in));
    // The PNG32 prefix makes ImageMagick write full colour with alpha instead of choosing a
    // smaller pixel type. The call waits for the program to end; if it fails, no readable output
    // exists and the null check below stops the test.
    QProcess::execute(kConvert, QStringList{in} + c.magick + QStringList{QStringLiteral("PNG32:") + out});
    const QImage expected(out);
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(differingPixels(c.ours(QImage(in)), expected), 0);
}

// The flags are easy to mix up: true turns clockwise in rotateImage, and in flipImage it swaps top
// and bottom, which ImageMagick calls -flip, while -flop swaps left and right. Negating a
// translucent picture must change the colours but leave alpha alone.
INSTANTIATE_TEST_SUITE_P(
    Operations, AgainstImageMagick,
    ::testing::Values(
        PixelCase{"RotateClockwise", {"-rotate", "90"}, [](const QImage& i) { return rotateImage(i, true); }, false},
        PixelCase{"RotateCounterClockwise", {"-rotate", "-90"},
                  [](const QImage& i) { return rotateImage(i, false); }, false},
        PixelCase{"RotateTranslucent", {"-rotate", "90"}, [](const QImage& i) { return rotateImage(i, true); }, true},
        PixelCase{"FlipUpsideDown", {"-flip"}, [](const QImage& i) { return flipImage(i, true); }, false},
        PixelCase{"MirrorLeftToRight", {"-flop"}, [](const QImage& i) { return flipImage(i, false); }, true},
        PixelCase{"Negate", {"-negate"}, [](const QImage& i) { return invertImage(i); }, false},
        PixelCase{"NegateKeepsAlpha", {"-negate"}, [](const QImage& i) { return invertImage(i); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The alpha of each row of a canvas, as a string: '#' opaque, '.' clear.
QString columnAlpha(const QImage& image, int x)
{
    // A partly transparent pixel becomes '~', so a blurred border between picture and margin fails
    // the comparison and can be seen in the printed string.
    QString rows;
    for (int y = 0; y < image.height(); ++y)
        rows += qAlpha(image.pixel(x, y)) == 255 ? QLatin1Char('#') : qAlpha(image.pixel(x, y)) == 0 ? QLatin1Char('.') : QLatin1Char('~');
    return rows;
}

TEST(ImageTools, FittingKeepsTheAspectAndCentres)
{
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const QImage fittedWide = resizeImageWithRatio(wide, QSize(100, 100));
    ASSERT_EQ(fittedWide.size(), QSize(100, 100));
    // 100 x 50, 25 clear rows above and below.
    EXPECT_EQ(columnAlpha(fittedWide, 50), QString(25, QLatin1Char('.')) + QString(50, QLatin1Char('#')) + QString(25, QLatin1Char('.')));

    // Halving 100 x 200 gives 50 x 100, which leaves (100 - 50) / 2 = 25 clear columns on each
    // side. The picture therefore covers columns 25 to 74, and the checks look at both sides of
    // each border.
    QImage tall(100, 200, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    const QImage fittedTall = resizeImageWithRatio(tall, QSize(100, 100));
    EXPECT_EQ(qAlpha(fittedTall.pixel(24, 50)), 0);
    EXPECT_EQ(fittedTall.pixel(25, 50), qRgb(0, 0, 255));
    EXPECT_EQ(fittedTall.pixel(74, 50), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(fittedTall.pixel(75, 50)), 0);

    // A picture that already has the requested size must come back pixel for pixel, with no
    // smoothing from a needless rescale.
    const QImage same = resizeImageWithRatio(pattern(100, 100, false), QSize(100, 100));
    EXPECT_EQ(differingPixels(same, pattern(100, 100, false)), 0);

    EXPECT_TRUE(resizeImageWithRatio(QImage(), QSize(10, 10)).isNull());
    EXPECT_TRUE(resizeImage(QImage(), QSize(10, 10)).isNull());
    // Unlike the fitting version, resizeImage takes the requested size as it is, so 200 x 100
    // becomes 30 x 40 and the aspect is lost.
    EXPECT_EQ(resizeImage(wide, QSize(30, 40)).size(), QSize(30, 40));
}

TEST(ImageTools, AQuarterTurnPutsTheLeftEdgeOnTop)
{
    // Only column 0 is red on a white ground, so the place where the red line ends up tells the
    // direction of the turn.
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 200; ++y)
        image.setPixel(0, y, qRgb(255, 0, 0)); // the left edge
    const QImage turned = rotateImage(image, true);
    ASSERT_EQ(turned.size(), QSize(200, 300));
    // Stops at the first wrong column and prints it, rather than reporting up to 200 failures.
    for (int x = 0; x < 200; ++x)
        ASSERT_EQ(turned.pixel(x, 0), qRgb(255, 0, 0)) << x;
    // The other direction sends the left edge to the bottom, which is row 299 of the 200 x 300
    // result.
    EXPECT_EQ(rotateImage(image, false).pixel(0, 299), qRgb(255, 0, 0));
}

TEST(ImageTools, RoundedCornersClearTheCorners)
{
    // The source format has no transparency, so clear corners also prove that the result gained an
    // alpha channel. The pixel near the middle must keep its colour.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QImage rounded = roundedConersImage(image, 7, 5);
    ASSERT_EQ(rounded.size(), image.size());
    EXPECT_EQ(qAlpha(rounded.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(39, 29)), 0);
    EXPECT_EQ(rounded.pixel(20, 15), qRgb(0, 255, 0));
}

struct SaveCase {
    const char* name;
    const char* fileName;
    const char* fileSays; // the start of `file -b`; nullptr: nothing written
};

class SaveByExtension : public ::testing::TestWithParam<SaveCase> {};

// Saves one translucent picture under each name. The separate file program then judges the format
// from the content, so a file with the right extension but the wrong encoding fails.
TEST_P(SaveByExtension, WritesTheFormatTheExtensionNames)
{
    const SaveCase& c = GetParam();
    TempTree tree;
    const QString path = tree.path(QString::fromLatin1(c.fileName));
    // The picture has translucent pixels even when the format cannot hold them, as with JPEG; the
    // save must succeed all the same.
    const bool saved = saveAsImageWithName(pattern(30, 20, true), path);
    EXPECT_EQ(saved, c.fileSays != nullptr);
    // A refused extension must leave no file behind, not even an empty one.
    if (!c.fileSays) {
        EXPECT_FALSE(QFile::exists(path));
        return;
    }
    EXPECT_TRUE(run(QStringLiteral("file"), {QStringLiteral("-b"), path}).startsWith(QLatin1String(c.fileSays)))
        << run(QStringLiteral("file"), {QStringLiteral("-b"), path}).toStdString();
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(tree.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

// Mixed and upper case extensions must work like lower case ones. An unsupported extension and a
// missing one are refused; neither falls back to a default format.
INSTANTIATE_TEST_SUITE_P(Extensions, SaveByExtension,
                         ::testing::Values(SaveCase{"UpperCaseJpg", "photo.JPG", "JPEG image data"},
                                           SaveCase{"Jpeg", "photo.jpeg", "JPEG image data"},
                                           SaveCase{"Png", "photo.png", "PNG image data, 30 x 20"},
                                           SaveCase{"Gif", "photo.Gif", "GIF image data, version 89a, 30 x 20"},
                                           SaveCase{"Tif", "photo.tif", "TIFF image data"},
                                           SaveCase{"Tiff", "photo.TIFF", "TIFF image data"},
                                           SaveCase{"Bmp", "photo.bmp", "PC bitmap"},
                                           SaveCase{"Icns", "photo.icns", "Mac OS X icon"},
                                           SaveCase{"Webp", "photo.webp", nullptr},
                                           SaveCase{"NoExtension", "photo", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageTools, AnIconFileHoldsTheTenPngSizesStretchedToSquares)
{
    // The source is 300 x 200, so every square entry in the icon file has to come from a stretched
    // picture.
    TempTree tree;
    const QString path = tree.path(QStringLiteral("wide.icns"));
    ASSERT_TRUE(saveAsImageWithName(pattern(300, 200, false), path));
    // The chunks as an independent reader sees them: type, then each PNG's
    // own IHDR width and height.
    const QString script = QStringLiteral(
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "assert d[:4]==b'icns' and struct.unpack('>I',d[4:8])[0]==len(d)\n"
        "o=8;out=[]\n"
        "while o<len(d):\n"
        "  t=d[o:o+4].decode();n=struct.unpack('>I',d[o+4:o+8])[0];p=d[o+8:o+n]\n"
        "  assert p[:8]==b'\\x89PNG\\r\\n\\x1a\\n'\n"
        "  w,h=struct.unpack('>II',p[16:24]);out.append('%s:%dx%d'%(t,w,h));o+=n\n"
        "print(' '.join(sorted(out)))\n");
    // The entries are sorted by type, so their order in the file does not matter. There are ten
    // types but only seven sizes: 32, 256 and 512 each appear under two types.
    EXPECT_EQ(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}),
              QStringLiteral("ic07:128x128 ic08:256x256 ic09:512x512 ic10:1024x1024 ic11:32x32 ic12:64x64 "
                             "ic13:256x256 ic14:512x512 icp4:16x16 icp5:32x32"));
}

TEST(ImageTools, AGifKeepsItsColoursAndItsTransparentPixels)
{
    TempTree tree;
    // One clear pixel and two colours fit easily in a GIF palette of at most 256 entries, so the
    // colours must come back exactly.
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 200, 30, 255));
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(3, 1, qRgba(250, 5, 5, 255));
    const QString path = tree.path(QStringLiteral("small.gif"));
    ASSERT_TRUE(saveAsImageWithName(image, path));
    const QImage back = QImage(path).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
    EXPECT_EQ(back.pixel(1, 0), qRgba(10, 200, 30, 255));
    EXPECT_EQ(back.pixel(3, 1), qRgba(250, 5, 5, 255));

    // A picture of many colours still gets its transparent index.
    QImage busy = pattern(64, 64, false);
    // Here 64 x 64 pixels give far more than 256 colours and the palette has to be reduced. Exact
    // colours can't be expected, so only alpha is checked, at the clear pixel and at its
    // right-hand neighbour.
    busy.setPixel(5, 5, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(saveAsImageWithName(busy, path));
    EXPECT_EQ(qAlpha(QImage(path).convertToFormat(QImage::Format_ARGB32).pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(QImage(path).convertToFormat(QImage::Format_ARGB32).pixel(6, 5)), 255);
}

TEST(ImageTools, SavingFailsWithoutAPictureOrAWritableFolder)
{
    TempTree tree;
    // A null image and one with zero width must both be refused before a file is created.
    EXPECT_FALSE(saveAsImageWithName(QImage(), tree.path(QStringLiteral("none.png"))));
    EXPECT_FALSE(saveAsImageWithName(QImage(0, 5, QImage::Format_ARGB32), tree.path(QStringLiteral("none.png"))));
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("none.png"))));
    const QString locked = tree.folder(QStringLiteral("locked"), 0555);
    // Root may write into a folder whatever its permission bits say, so this check only means
    // something for an ordinary user.
    if (::geteuid() != 0)
        EXPECT_FALSE(saveAsImageWithName(pattern(4, 4, false), locked + QStringLiteral("/x.png")));

    // A save replaces the file in one step, keeping its permissions.
    const QString existing = tree.file(QStringLiteral("old.png"), "old", 0640);
    ASSERT_TRUE(saveAsImageWithName(pattern(4, 4, false), existing));
    EXPECT_EQ(QImage(existing).size(), QSize(4, 4));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(existing).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// PNG stores its numbers with the highest byte first. Each cast to char keeps the low 8 bits of
// the shifted value: 100,000 is 0x000186A0 and is written as 00 01 86 A0.
void appendBigEndian(QByteArray& out, quint32 value)
{
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

// The checksum PNG requires at the end of each chunk, worked out bit by bit without a table, which
// is fast enough for a few short test chunks.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be widened
        // with ones and disturb the upper 24 bits.
        crc ^= quint8(byte);
        // Subtracting the low bit from zero gives all ones when it is set and zero when it is not,
        // so the polynomial is mixed in only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds length, type, data and checksum in that order. The length counts the data alone, while
// the checksum covers type and data. The type must have at least four characters, because exactly
// four are copied.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    appendBigEndian(chunk, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    chunk.append(body);
    appendBigEndian(chunk, crc32(body));
    return chunk;
}

TEST(ImageTools, UnreadableFilesGiveNothingAtOnce)
{
    TempTree tree;
    const QString fifo = tree.path(QStringLiteral("x.jpg"));
    // The FIFO has no writer, so a loader that simply opened it would hang here instead of
    // returning.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_TRUE(imageWithPath(fifo).isNull());
    EXPECT_TRUE(imageWithPath(tree.folder(QStringLiteral("folder.png"))).isNull());
    EXPECT_TRUE(imageWithPath(tree.file(QStringLiteral("text.png"), "not a picture")).isNull());

    // A header that claims 100,000 x 100,000 pixels is refused before any
    // pixel is allocated.
    QByteArray header;
    // The length is passed explicitly because the bytes contain zeros, and a plain C string would
    // end at the first one.
    header.append("\x00\x01\x86\xA0\x00\x01\x86\xA0\x08\x06\x00\x00\x00", 13);
    // The chunks carry correct checksums, so a reader can't turn the file down for a bad one. At
    // four bytes a pixel, the claimed size would need 40,000,000,000 bytes.
    const QByteArray bomb = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
                            + pngChunk("IDAT", QByteArray(64, '\0')) + pngChunk("IEND", {});
    EXPECT_TRUE(imageWithPath(tree.file(QStringLiteral("bomb.png"), bomb)).isNull());

    // A sound picture must still load, otherwise a loader that always returned a null image would
    // pass the checks above.
    const QString photo = tree.path(QStringLiteral("photo.png"));
    ASSERT_TRUE(pattern(12, 9, false).save(photo));
    EXPECT_EQ(imageWithPath(photo).size(), QSize(12, 9));
}

TEST(ImageTools, ResourcesByName)
{
    EXPECT_FALSE(createImageFromResource(QStringLiteral("check2.png")).isNull());
    EXPECT_TRUE(createImageFromResource(QStringLiteral("no-such-picture.png")).isNull());
    // The path ends in the name of a resource that exists, yet it must be refused: the argument is
    // a bare name, not a path.
    EXPECT_TRUE(createImageFromResource(QStringLiteral("../images/check2.png")).isNull());
}

TEST(ImageTools, TheBitmapIsPremultipliedAndKeepsItsSize)
{
    // Translucent pixels are used because only they differ between the plain and the premultiplied
    // form, in which each colour is already scaled by alpha.
    const QImage bitmap = createCGImageFromImage(pattern(5, 3, true));
    EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(bitmap.size(), QSize(5, 3));
    EXPECT_TRUE(createCGImageFromImage(QImage()).isNull());
}

} // namespace
