// Thumbnails through the desktop's cache, and the threads that make them.
#include "util/FilePreview.h"

#include "platform/NativeName.h"
#include "platform/ThumbnailCache.h"
#include "support/ImageFixtures.h"
#include "support/TempTree.h"
#include "util/FileIcons.h"
#include "util/ImageTools.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

namespace {

// Writes the foreign cache entry in one test, which skips itself when the program is absent.
const QString kConvert = QStringLiteral("/usr/bin/convert");

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

qint64 mtimeOf(const QByteArray& path)
{
    // Zero-initialised, so a path that cannot be read gives 0. Only whole seconds are returned,
    // the form in which Thumb::MTime is compared below.
    struct stat st {};
    ::stat(path.constData(), &st);
    return st.st_mtim.tv_sec;
}

// The cache file as the freedesktop rules name it, worked out here on its own.
QString expectedCacheFile(const QByteArray& nativePath, const char* sizeClass)
{
    const QByteArray uri = "file://" + nativePath.toPercentEncoding("/");
    return qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/thumbnails/") + QLatin1String(sizeClass)
           + QLatin1Char('/') + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex())
           + QStringLiteral(".png");
}

// One flat colour makes the result recognisable from a single pixel at whatever size it is scaled
// to.
QString photo(TempTree& tree, const QString& name, QColor color, QSize size = QSize(640, 480))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = tree.path(name);
    image.save(path, "JPEG", 95);
    return path;
}

bool near(QRgb a, QColor b)
{
    // JPEG coding and scaling shift colours slightly, so each channel may be off by up to 23. Pure
    // red, green and blue remain far apart under this limit.
    return std::abs(qRed(a) - b.red()) < 24 && std::abs(qGreen(a) - b.green()) < 24 && std::abs(qBlue(a) - b.blue()) < 24;
}

class Thumbnails : public ::testing::Test {
protected:
    // Starts each test with an empty cache, so an entry left by an earlier one cannot answer in
    // place of fresh work.
    void SetUp() override { QDir(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/thumbnails")).removeRecursively(); }
    // Runs even after a failed ASSERT has left the test early, so a replaced source does not carry
    // over into the next test.
    void TearDown() override { filepreview::setSourceForTesting({}); }
    TempTree tree;
};

TEST_F(Thumbnails, ClassesCoverTheWantedSize)
{
    // The smallest class that covers the wanted size is chosen: 128 still fits the first, 129
    // needs 256. Above 512 the answer is 0, for no class.
    const struct { int wanted; int classSize; } cases[] = {
        {22, 128}, {128, 128}, {129, 256}, {180, 256}, {360, 512}, {512, 512}, {513, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::thumbnailClassFor(c.wanted), c.classSize) << c.wanted;
}

TEST_F(Thumbnails, AnotherProgramsEntryIsUsedAndAStaleOneRewritten)
{
    if (!QFile::exists(kConvert))
        GTEST_SKIP() << "ImageMagick is not installed";
    const QString path = photo(tree, QStringLiteral("red.jpg"), Qt::red);
    const QByteArray bytes = native(path);
    const QString cacheFile = expectedCacheFile(bytes, "normal");
    QDir().mkpath(QFileInfo(cacheFile).absolutePath());
    const QByteArray uri = "file://" + bytes.toPercentEncoding("/");
    const auto entry = [&](qint64 mtime) {
        // A green entry for a red photo: only a thumbnail read from the
        // cache, undecoded, can be green.
        QProcess::execute(kConvert, {QStringLiteral("-size"), QStringLiteral("128x96"), QStringLiteral("xc:#00ff00"),
                                     QStringLiteral("-set"), QStringLiteral("Thumb::URI"), QString::fromLatin1(uri),
                                     QStringLiteral("-set"), QStringLiteral("Thumb::MTime"), QString::number(mtime),
                                     QStringLiteral("PNG32:") + cacheFile});
    };

    // The recorded time equals the photo's, so the entry counts as current and its green must come
    // through.
    entry(mtimeOf(bytes));
    const QImage fresh = filepreview::thumbnailOfFile(path, QSize(22, 22));
    ASSERT_FALSE(fresh.isNull());
    EXPECT_TRUE(near(fresh.pixel(10, 10), QColor(0, 255, 0)));

    // The same green entry, now recorded 100 seconds before the photo's time. It must be ignored,
    // and red decoded from the photo itself.
    entry(mtimeOf(bytes) - 100);
    const QImage remade = filepreview::thumbnailOfFile(path, QSize(22, 22));
    ASSERT_FALSE(remade.isNull());
    EXPECT_TRUE(near(remade.pixel(10, 10), QColor(255, 0, 0)));
    // Read back from disk, to show that the stale entry was replaced as well as bypassed.
    const QImage rewritten(cacheFile);
    EXPECT_EQ(rewritten.text(QStringLiteral("Thumb::MTime")), QString::number(mtimeOf(bytes)));
    EXPECT_TRUE(near(rewritten.pixel(10, 10), QColor(255, 0, 0)));
}

void writeJpeg(const QByteArray& nativePath, QColor color, QSize size)
{
    // The picture is encoded in memory and written with fopen, which takes the name as raw bytes;
    // a QString path might not carry a name that is not UTF-8. A failed ASSERT here leaves only
    // this helper, not the test that called it.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    FILE* out = std::fopen(nativePath.constData(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(jpeg.constData(), 1, size_t(jpeg.size()), out);
    std::fclose(out);
}

TEST_F(Thumbnails, OursCarryTheKeysUnderTheUrisHash)
{
    // The side is the longer edge expected in the cache. A 1200 x 800 photo shrinks to 128 or 512
    // on that edge, while the 60 x 40 one keeps its 60.
    const struct { QByteArray name; QSize wanted; const char* sizeClass; int side; } cases[] = {
        {QByteArray("Holiday photo.jpg"), {22, 22}, "normal", 128},
        {QByteArray("caf\xe9.jpg"), {22, 22}, "normal", 128}, // not UTF-8
        {QByteArray("big.jpg"), {360, 360}, "x-large", 512},
        {QByteArray("small.jpg"), {22, 22}, "normal", 60}, // never enlarged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // An empty relative path yields the tree's folder with a slash at its end, so the raw name
        // can be appended directly.
        const QByteArray bytes = native(tree.path(QString())) + c.name;
        writeJpeg(bytes, Qt::blue, c.side == 60 ? QSize(60, 40) : QSize(1200, 800));
        const QImage thumbnail = filepreview::thumbnailOfFile(platform::fromNative(bytes), c.wanted);
        ASSERT_FALSE(thumbnail.isNull());
        EXPECT_TRUE(near(thumbnail.pixel(5, 5), QColor(0, 0, 255)));

        const QString cacheFile = expectedCacheFile(bytes, c.sizeClass);
        const QImage entry(cacheFile);
        ASSERT_FALSE(entry.isNull()) << cacheFile.toStdString();
        EXPECT_EQ(std::max(entry.width(), entry.height()), c.side);
        EXPECT_EQ(entry.text(QStringLiteral("Thumb::URI")).toLatin1(), "file://" + bytes.toPercentEncoding("/"));
        EXPECT_EQ(entry.text(QStringLiteral("Thumb::MTime")), QString::number(mtimeOf(bytes)));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(cacheFile).constData(), &st), 0);
        // The entry must be readable and writable by its owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // Nothing but the entries is left in the cache.
    const QStringList normal = QDir(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/thumbnails/normal"))
                                   .entryList(QDir::Files | QDir::Hidden);
    // Three of the four cases belong to "normal"; the big one went to "x-large". Hidden files are
    // listed too, so a leftover temporary file would raise the count.
    EXPECT_EQ(normal.size(), 3) << normal.join(QLatin1Char(' ')).toStdString();
}

TEST_F(Thumbnails, TurnedPhotosStayTurned)
{
    // Stored 400 x 300, shown turned by a quarter (EXIF orientation 6).
    const QString path = tree.file(QStringLiteral("turned.jpg"), jpegWithOrientation(400, 300, 6));
    // Turned, the photo is 300 x 400. Fitted to 128 it is 300 * 128 / 400 = 96 wide; fitted to 40
    // it is 30 wide. Without the turn, width and height would be swapped.
    EXPECT_EQ(filepreview::thumbnailOfFile(path, QSize(22, 22)).size(), QSize(96, 128));
    EXPECT_EQ(imageWithPreviewOfFileAtPath(path, QSize(40, 40), false).size(), QSize(30, 40));
    EXPECT_EQ(imageWithPath(path).size(), QSize(300, 400));
}

TEST_F(Thumbnails, TwoColourPicturesKeepTheirColours)
{
    // One bit per pixel with a palette, as drawing programs save a flat
    // picture: left half red, right half blue.
    QImage flat(640, 480, QImage::Format_Mono);
    // Index 0 is red and 1 is blue. The fill makes everything blue, then the loop clears the left
    // half to red.
    flat.setColorTable({qRgb(200, 40, 40), qRgb(40, 100, 200)});
    flat.fill(1);
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width() / 2; ++x)
            flat.setPixel(x, y, 0);
    const QString path = tree.path(QStringLiteral("flat.png"));
    ASSERT_TRUE(flat.save(path, "PNG"));
    // Makes sure the file really reads back with one bit per pixel; otherwise the test would pass
    // without touching the palette case.
    ASSERT_EQ(QImageReader(path).imageFormat(), QImage::Format_Mono);

    const QImage thumbnail = filepreview::thumbnailOfFile(path, QSize(180, 180));
    // A wish for 180 is served from the 256 class, so 640 x 480 becomes 256 x 192. The fitted
    // picture below is scaled to the wish itself: 180 x 135.
    ASSERT_EQ(thumbnail.size(), QSize(256, 192));
    const QImage fitted = filepreview::fittedInto(QImage(path), QSize(180, 180));
    ASSERT_EQ(fitted.size(), QSize(180, 135));
    for (const QImage& picture : {thumbnail, fitted}) {
        // Sampled at a quarter and three quarters of the width, well away from the middle, where
        // scaling may blend the two colours.
        EXPECT_TRUE(near(picture.pixel(picture.width() / 4, picture.height() / 2), QColor(200, 40, 40)));
        EXPECT_TRUE(near(picture.pixel(picture.width() * 3 / 4, picture.height() / 2), QColor(40, 100, 200)));
    }
}

TEST_F(Thumbnails, OnlyPicturesAreDecoded)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Holds valid PNG data under a text name, so a null result shows that the name decides. The
    // folder below has the opposite mismatch, a picture's name without a picture.
    ASSERT_TRUE(image.save(tree.path(QStringLiteral("picture.txt")), "PNG"));
    EXPECT_TRUE(filepreview::thumbnailOfFile(tree.path(QStringLiteral("picture.txt")), QSize(22, 22)).isNull());
    EXPECT_TRUE(filepreview::thumbnailOfFile(tree.folder(QStringLiteral("folder.jpg")), QSize(22, 22)).isNull());
    EXPECT_TRUE(filepreview::thumbnailOfFile(tree.path(QStringLiteral("missing.jpg")), QSize(22, 22)).isNull());
}

// A source that holds every request until the test lets it go.
struct HangingSource {
    // Guards released, which the condition variable waits on. The two counters are atomic so that
    // a test can read them without this lock.
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    std::atomic<int> running{0};
    std::atomic<int> started{0};

    QImage operator()()
    {
        // Counts every call that ever arrived and never goes down, whereas running falls again as
        // calls leave.
        ++started;
        ++running;
        std::unique_lock<std::mutex> locker(lock);
        // The predicate is checked before sleeping, so a call that arrives after release() passes
        // straight through.
        changed.wait(locker, [this] { return released; });
        --running;
        QImage late(22, 22, QImage::Format_RGB32);
        late.fill(Qt::magenta);
        return late;
    }
    void release()
    {
        std::lock_guard<std::mutex> locker(lock);
        released = true;
        changed.notify_all();
    }
};

TEST_F(Thumbnails, ASlowSourceGivesTheIconAndItsLateResultIsDropped)
{
    // Shared with the lambda below, so the source lives as long as either the test or the
    // installed function still holds it.
    auto source = std::make_shared<HangingSource>();
    filepreview::setSourceForTesting([source](const QString&, const QSize&) { return (*source)(); });
    const QString path = photo(tree, QStringLiteral("slow.jpg"), Qt::red);
    const QImage shown = imageWithPreviewOfFileAtPath(path, QSize(22, 22), true);
    // The icon, drawn on this (the main) thread, not the hanging thumbnail.
    EXPECT_EQ(shown, fileicons::imageForPath(path, QSize(22, 22)));
    EXPECT_FALSE(shown.isNull());
    // The release comes before the stop, because a thread held in the source cannot end until it
    // is let go. With running at 0 afterwards, no call is left inside.
    source->release();
    filepreview::stopThumbnailThreads();
    EXPECT_EQ(source->running.load(), 0);
}

TEST_F(Thumbnails, HangingFilesOccupyFourThreadsAtMost)
{
    auto source = std::make_shared<HangingSource>();
    filepreview::setSourceForTesting([source](const QString&, const QSize&) { return (*source)(); });
    // Each wait has a limit of 1 and the source never answers, so every call must come back with a
    // null image. A thousand distinct paths would show up as extra threads if each hanging file
    // got its own.
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(filepreview::awaitThumbnail(QStringLiteral("/hanging/%1.jpg").arg(i), QSize(22, 22), 1).isNull());
    EXPECT_LE(filepreview::threadCount(), 4);
    // Requests given up before a thread took them were dropped, not run.
    EXPECT_LE(source->started.load(), 4);
    source->release();
    filepreview::stopThumbnailThreads();
    filepreview::setSourceForTesting({});
    // The pool serves again afterwards.
    const QString path = photo(tree, QStringLiteral("after.jpg"), Qt::red);
    EXPECT_FALSE(filepreview::awaitThumbnail(path, QSize(22, 22)).isNull());
}

// Requests nobody waits for (the grid's): after the waiting callers' ones, the
// newest first, and one given up before its turn is never run or handed over.
TEST_F(Thumbnails, RequestsNobodyWaitsForComeLastAndNewestFirst)
{
    // Four requests hold the four threads until their gates open, one by one.
    std::mutex lock;
    std::condition_variable changed;
    // The gate counter: block n proceeds once opened is greater than n. Setting it to 1 frees only
    // /block/0, and 4 frees them all.
    int opened = 0;
    std::atomic<int> held{0};
    QStringList order;
    filepreview::setSourceForTesting([&](const QString& path, const QSize&) {
        std::unique_lock<std::mutex> locker(lock);
        if (path.startsWith(QLatin1String("/block/"))) {
            ++held;
            // "/block/" is seven characters long, so "/block/3" gives gate 3.
            const int gate = path.mid(7).toInt();
            changed.wait(locker, [&] { return opened > gate; });
            return QImage();
        }
        // Appended with the lock held, so the list shows the order in which the pool took the
        // requests.
        order << path;
        return QImage();
    });
    QStringList delivered;
    const auto request = [&](const QString& path) {
        return filepreview::requestThumbnail(path, QSize(64, 64), [&, path](const QImage&) {
            std::lock_guard<std::mutex> locker(lock);
            delivered << path;
        });
    };
    std::vector<std::shared_ptr<filepreview::ThumbnailRequest>> blockers;
    for (int i = 0; i < 4; ++i)
        blockers.push_back(request(QStringLiteral("/block/%1").arg(i)));
    // All four threads must be held before anything else is queued, or a free one would take a
    // request at once and spoil the order.
    ASSERT_TRUE(waitFor([&] { return held.load() == 4; }));

    const auto first = request(QStringLiteral("/grid/first"));
    const auto dropped = request(QStringLiteral("/grid/dropped"));
    const auto newest = request(QStringLiteral("/grid/newest"));
    dropped->giveUp();
    std::thread waiting([] { filepreview::awaitThumbnail(QStringLiteral("/waited"), QSize(64, 64), 5000); });
    // The first, the newest and the waited request make three; the one given up no longer counts.
    // Waiting for this also ensures that the other thread's request has arrived before a gate
    // opens.
    ASSERT_TRUE(waitFor([] { return filepreview::queuedCount() == 3; }));
    // One thread comes free and takes the queue in its order.
    {
        std::lock_guard<std::mutex> locker(lock);
        // With just one thread free, the queued requests run one after another, which makes their
        // order certain.
        opened = 1;
        changed.notify_all();
    }
    waiting.join();
    ASSERT_TRUE(waitFor([&] {
        // The pool's thread may be appending at this moment, so the size is read under the same
        // lock.
        std::lock_guard<std::mutex> locker(lock);
        return order.size() == 3;
    }));
    {
        std::lock_guard<std::mutex> locker(lock);
        // Frees the other three threads, which could not end while held at their gates.
        opened = 4;
        changed.notify_all();
    }
    // The source and the callbacks refer to this test's local variables, so the threads are
    // stopped before those go out of scope, and before the lists are read without the lock.
    filepreview::stopThumbnailThreads();
    filepreview::setSourceForTesting({});
    // The awaited request overtakes both grid requests although it was queued last, and between
    // those two the later one goes first.
    EXPECT_EQ(order, (QStringList{"/waited", "/grid/newest", "/grid/first"}));
    EXPECT_TRUE(delivered.contains(QStringLiteral("/grid/first")));
    EXPECT_TRUE(delivered.contains(QStringLiteral("/grid/newest")));
    EXPECT_FALSE(delivered.contains(QStringLiteral("/grid/dropped")));
}

} // namespace
