#pragma once
// Where thumbnails come from, and the threads that make them.
//
// A thumbnail is the desktop's cached one (ThumbnailCache.h) when it is
// still valid, else the picture decoded at the cache's size class and
// written back for every program to use, else nothing. Only files whose name
// says they are pictures are decoded. Requests run on a pool of four threads,
// less urgent than the one that draws the window,
// shared by the whole program; a caller waits for its request half a second
// at most, and a request given up before it started is dropped, so files
// that hang their reader can occupy the four threads but never pile up more.
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace filepreview {

// How much nicer than the program the pool's threads run, so that they yield
// to the thread that draws the window.
constexpr int kPoolNiceIncrement = 5;

// The thumbnail of the file for a size, as the pool makes it; null when the
// file has none. Runs on the calling thread.
QImage thumbnailOfFile(const QString& path, const QSize& size);

// The picture scaled down to fit the size, aspect kept; never enlarged.
QImage fittedInto(const QImage& picture, const QSize& size);

// The thumbnail of the file for the size, made on the pool; null when it has
// none or was not ready within the wait.
QImage awaitThumbnail(const QString& path, const QSize& size, int waitMilliseconds = 500);

// A request nobody waits for, as the thumbnail grid makes them: the pool
// serves it once no waiting caller's request is queued, the newest such
// request first, and hands the thumbnail (null when the file has none) to
// done on the pool thread. A request given up before its result was handed
// over is dropped, and done never runs. A thumbnail decoded for it is
// written to the desktop's cache afterwards, once nothing is queued.
class ThumbnailRequest {
public:
    virtual ~ThumbnailRequest() = default;
    virtual void giveUp() = 0;
};
std::shared_ptr<ThumbnailRequest> requestThumbnail(const QString& path, const QSize& size,
                                                   std::function<void(const QImage&)> done);

// Test seam: what the pool runs in place of thumbnailOfFile; an empty
// function restores it.
using Source = std::function<QImage(const QString& path, const QSize& size)>;
void setSourceForTesting(Source source);

// At quit: drops the queued requests and gives the running ones up to the
// time-out to end.
void stopThumbnailThreads(int timeoutMilliseconds = 1000);

// How many pool threads exist (at most four), and how many requests wait
// for one.
int threadCount();
int queuedCount();

} // namespace filepreview
