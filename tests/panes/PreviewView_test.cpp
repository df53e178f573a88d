// What the preview shows of an item: the text of a file's first bytes in its
// encoding, a picture decoded at the shown size, or the item's facts; FIFOs
// and large files read nothing they need not.
#include "panes/PreviewView.h"
#include "platform/NativeName.h"
#include "support/ImageFixtures.h"
#include "support/TempTree.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

// GoogleTest finds this overload through the argument's type, so it stands at global scope beside
// QString and not in the unnamed namespace below. The quotes make an empty string or a trailing
// newline visible in a failure.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using previewcontent::Content;

// Encodes by hand, one 16-bit unit at a time, so the expected bytes do not depend on a converter.
// For example U+00FC becomes FC 00 in little-endian order and 00 FC in big-endian order.
QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

// With cut set, the bytes may end in the middle of a character because reading stopped there, and
// the broken tail is to be dropped. An expected value of nullopt means the bytes count as binary.
struct TextCase {
    const char* name;
    QByteArray bytes;
    bool cut;
    std::optional<QString> expected;
};

class DecodeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DecodeText, FindsTheEncodingOrCallsItBinary)
{
    EXPECT_EQ(previewcontent::decodeText(GetParam().bytes, GetParam().cut), GetParam().expected);
}

// Both letters beyond ASCII take two bytes in UTF-8, so these 5 characters make 7 bytes and a
// decoder that mixes up the encodings gives a different length.
const QString greeting = QStringLiteral("gr\u00FC\u00DFe");
const QString hangul = QStringLiteral("\uD55C\uAE00");

// The byte arrays with a NUL are built with an explicit length or a fill count, since a plain
// literal would end at the NUL. The UTF-8 mark is a separate literal because "abc" would otherwise
// be read as more hex digits. A NUL at offset 5000 still gives text, so the search for one stops
// before that. The lone C3 shows what cut does: "ab" with it, and "ab" plus U+00C3 without it.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeText,
    ::testing::Values(TextCase{"Utf8", greeting.toUtf8() + "\n", false, greeting + "\n"},
                      TextCase{"Latin1", "M\xFCnchen, caf\xE9 au lait", false,
                               QStringLiteral("M\u00FCnchen, caf\u00E9 au lait")},
                      TextCase{"Utf16LittleEndianMark", utf16(greeting, false), false, greeting},
                      TextCase{"Utf16BigEndianMark", utf16(greeting, true), false, greeting},
                      TextCase{"Utf8Mark", "\xEF\xBB\xBF" "abc", false, QStringLiteral("abc")},
                      TextCase{"EucKr", "\xC7\xD1\xB1\xDB", false, hangul},
                      TextCase{"NulMeansBinary", QByteArray("abc\0def", 7), false, std::nullopt},
                      TextCase{"NulAfterTheProbeIsText", QByteArray(5000, 'a') + QByteArray(1, '\0'), false,
                               QString(5000, 'a') + QChar(0)},
                      TextCase{"CutInsideUtf8", "ab\xC3", true, QStringLiteral("ab")},
                      TextCase{"CutInsideHangul", "\xC7\xD1\xB1", true, QStringLiteral("\uD55C")},
                      TextCase{"AnUncutBrokenTailIsLatin1", "ab\xC3", false, QStringLiteral("ab\u00C3")}),
    [](const auto& info) { return std::string(info.param.name); });

class PreviewLoad : public ::testing::Test {
protected:
    TempTree tree;
};

TEST_F(PreviewLoad, PicturesAreReadAtTheShownSizeAndNeverEnlarged)
{
    // The scale is the smaller of 320/640 and 320/480, which is 0.5, so the picture comes out at
    // 320x240. In the 2000x2000 box that follows, the same rule would enlarge it, and there it
    // must keep its 640x480 and not count as reduced.
    const QString picture = tree.file("pic.png", encodedImage(640, 480, "PNG", Qt::blue));
    Content fitted = previewcontent::load(picture, QSize(320, 320));
    ASSERT_EQ(fitted.kind, Content::Kind::Picture);
    EXPECT_EQ(fitted.picture.size(), QSize(320, 240));
    EXPECT_TRUE(fitted.reduced);
    Content whole = previewcontent::load(picture, QSize(2000, 2000));
    EXPECT_EQ(whole.picture.size(), QSize(640, 480));
    EXPECT_FALSE(whole.reduced);
    // A photo turned by its EXIF orientation shows upright.
    const QString turned = tree.file("turned.jpg", jpegWithOrientation(40, 30, 6));
    // Orientation 6 means a quarter turn, so the stored 40x30 pixels must come back with their
    // sides swapped.
    EXPECT_EQ(previewcontent::load(turned, QSize(500, 500)).picture.size(), QSize(30, 40));
}

TEST_F(PreviewLoad, ALargeTextFileGivesItsFirst256KiB)
{
    QFile big(tree.path("big.log"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // With its newline each line is 100 bytes, so 512,000 of them make 51,200,000 bytes.
    const QByteArray line(99, 'x');
    for (int i = 0; i < 500 * 1024; ++i) // 50 MB of lines
        big.write(line + '\n');
    // Closing flushes what QFile still buffers, so the load below sees the whole file.
    big.close();
    const Content content = previewcontent::load(tree.path("big.log"), QSize(100, 100));
    ASSERT_EQ(content.kind, Content::Kind::Text);
    // The size counts characters and the limit counts bytes. They can be compared only because the
    // text is pure ASCII.
    EXPECT_EQ(content.text.size(), previewcontent::kTextBytes);
    EXPECT_TRUE(content.text.startsWith(QString(99, 'x') + '\n'));
}

// The item is made by a function because the parameters are built before a test has its tree. It
// returns the path to load, which need not exist.
struct FactsCase {
    const char* name;
    std::function<QString(TempTree&)> make;
    bool exists;
    bool isFolder;
};

class PreviewFacts : public ::testing::TestWithParam<FactsCase> {};

TEST_P(PreviewFacts, WhatIsNotReadShowsItsFacts)
{
    TempTree tree;
    const QString path = GetParam().make(tree);
    const Content content = previewcontent::load(path, QSize(200, 200));
    EXPECT_EQ(content.kind, Content::Kind::Facts);
    EXPECT_EQ(content.facts.exists, GetParam().exists);
    EXPECT_EQ(content.facts.isFolder, GetParam().isFolder);
    // Takes what follows the last slash, so ".../docs" gives "docs".
    EXPECT_EQ(content.facts.name, path.mid(path.lastIndexOf('/') + 1));
}

// Opening a FIFO for reading blocks until a writer comes, and none does here, so a load that
// opened it would hang instead of failing. If mkfifo fails, the check that the item exists shows
// it.
QString fifo(TempTree& tree, const char* name)
{
    const QString path = tree.path(QString::fromLatin1(name));
    mkfifo(platform::toNative(path).constData(), 0600);
    return path;
}

// The extension alone does not decide: a picture name over bytes that do not decode falls back to
// facts, and so does a movie name over plain text. In the binary case the literal is split because
// E would count as a hex digit, and the length of 6 keeps both NULs.
INSTANTIATE_TEST_SUITE_P(
    Items, PreviewFacts,
    ::testing::Values(
        FactsCase{"Folder", [](TempTree& t) { return t.folder("docs"); }, true, true},
        FactsCase{"FifoNamedLikeAPicture", [](TempTree& t) { return fifo(t, "pipe.jpg"); }, true, false},
        FactsCase{"FifoNamedLikeText", [](TempTree& t) { return fifo(t, "pipe.txt"); }, true, false},
        FactsCase{"BinaryFile", [](TempTree& t) { return t.file("data.bin", QByteArray("\x7F" "ELF\0\0", 6)); },
                  true, false},
        FactsCase{"Movie", [](TempTree& t) { return t.file("clip.mp4", "not read"); }, true, false},
        FactsCase{"BrokenPicture", [](TempTree& t) { return t.file("broken.png", "no picture here"); }, true, false},
        FactsCase{"Missing", [](TempTree& t) { return t.path("gone.txt"); }, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewViewTest, OnlyTheNewestItemIsShown)
{
    TempTree tree;
    const QString first = tree.file("first.txt", "first");
    const QString second = tree.file("second.txt", "second");
    PreviewView view;
    view.resize(300, 200);
    view.show();
    // Both paths are set before the test waits, so the first load is overtaken by the second and
    // its result must not appear.
    view.setItemPath(first);
    view.setItemPath(second);
    // While the newest item is loading, the view reports Empty and not the kind of an earlier
    // item.
    EXPECT_TRUE(view.isLoading());
    EXPECT_EQ(view.kind(), Content::Kind::Empty);
    ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
    EXPECT_EQ(view.kind(), Content::Kind::Text);
    EXPECT_EQ(view.content().text, "second");
    // The next text takes the place of the last one.
    view.setItemPath(first);
    ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
    EXPECT_EQ(view.findChild<QPlainTextEdit*>()->toPlainText(), "first");
    // A long text arrives whole, the first screens first.
    QString lines;
    // The size counts UTF-16 units, and the emoji takes two of them, so text handed over in pieces
    // must not be split inside a pair. The loop ends just past 102,400 units, about 118,000 bytes
    // in UTF-8, which is below the 256 KiB limit, so the whole text is expected.
    for (int i = 0; lines.size() < 100 * 1024; ++i)
        lines += QStringLiteral("line %1 \U0001F600\n").arg(i);
    view.setItemPath(tree.file("long.txt", lines.toUtf8()));
    ASSERT_TRUE(waitFor([&] { return !view.isLoading(); }));
    // A second wait is needed because loading may be over before the widget holds all of the text.
    EXPECT_TRUE(waitFor([&] { return view.findChild<QPlainTextEdit*>()->toPlainText() == lines; }));
    // An empty path takes effect at once, without a wait, and leaves no load running.
    view.setItemPath(QString());
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(view.kind(), Content::Kind::Empty);
}

} // namespace
