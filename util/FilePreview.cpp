#include "util/FilePreview.h"

#include "platform/ThreadPriority.h"
#include "platform/ThumbnailCache.h"
#include "util/FileIcons.h"
#include "util/ImageReading.h"
#include "util/ImageTools.h"

#include <QDeadlineTimer>
#include <QMimeDatabase>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace filepreview {

namespace {

constexpr int kPoolSize = 4;
// Thumbnails made for a request nobody waits for are written to the cache
// once no request is queued; beyond this many waiting writes each is made at
// once, so a long scroll holds no more pictures than these.
constexpr qsizetype kMaxDeferredWrites = 64;

// Shared by a waiting caller and the pool thread that serves it; a request
// nobody waits for carries its hand-over instead.
struct Request {
    QString path;
    QSize size;
    QImage result;
    bool done = false;
    bool givenUp = false;
    std::function<void(const QImage&)> deliver;
};

// Below: the thumbnail of thumbnailOfFile.
QImage makeThumbnail(const QString& path, const QSize& size, std::function<void()>* writeBack);

class Pool {
public:
    // Queues the request; NO once the pool has been stopped.
    bool submit(const std::shared_ptr<Request>& request)
    {
        std::unique_lock<std::mutex> locker(lock_);
        if (stopped_)
            return false;
        queue_.push_back(request);
        startThreadIfNeeded();
        wake_.notify_one();
        return true;
    }

    // Waits for the request; once the wait is over the request is given up
    // in the same step that looks for its result, so a late result is
    // dropped and a request not yet started leaves the queue.
    QImage await(const std::shared_ptr<Request>& request, int waitMilliseconds)
    {
        std::unique_lock<std::mutex> locker(lock_);
        done_.wait_for(locker, std::chrono::milliseconds(waitMilliseconds), [&] { return request->done; });
        request->givenUp = true;
        if (!request->done)
            std::erase(queue_, request);
        return request->done ? request->result : QImage();
    }

    // Queues a request nobody waits for; NO once the pool has been stopped.
    bool submitLater(const std::shared_ptr<Request>& request)
    {
        std::unique_lock<std::mutex> locker(lock_);
        if (stopped_)
            return false;
        later_.push_back(request);
        startThreadIfNeeded();
        wake_.notify_one();
        return true;
    }

    void giveUp(const std::shared_ptr<Request>& request)
    {
        std::unique_lock<std::mutex> locker(lock_);
        request->givenUp = true;
        std::erase(later_, request);
    }

    void stop(int timeoutMilliseconds)
    {
        std::vector<QThread*> threads;
        {
            std::unique_lock<std::mutex> locker(lock_);
            stopped_ = true;
            queue_.clear();
            later_.clear();
            writes_.clear();
            threads = threads_;
            wake_.notify_all();
        }
        const QDeadlineTimer deadline(timeoutMilliseconds);
        for (QThread* thread : threads)
            thread->wait(deadline);
        // A thread that hangs in a read is left behind; the others are gone,
        // and the pool serves again should anyone ask (tests do).
        std::unique_lock<std::mutex> locker(lock_);
        std::erase_if(threads_, [](QThread* thread) {
            if (!thread->isFinished())
                return false;
            delete thread;
            return true;
        });
        stopped_ = false;
    }

    void setSource(Source source)
    {
        std::unique_lock<std::mutex> locker(lock_);
        source_ = std::move(source);
    }

    int threadCount()
    {
        std::unique_lock<std::mutex> locker(lock_);
        return int(threads_.size());
    }

    int queuedCount()
    {
        std::unique_lock<std::mutex> locker(lock_);
        return int(queue_.size() + later_.size());
    }

private:
    // An idle thread counts until it has woken and taken its request, so a
    // burst of requests starts as many threads as it needs, up to four.
    void startThreadIfNeeded()
    {
        if (int(threads_.size()) < kPoolSize && qsizetype(queue_.size() + later_.size()) > idle_)
            startThread();
    }

    void startThread()
    {
        QThread* thread = QThread::create([this] {
            platform::lowerCurrentThreadPriority(kPoolNiceIncrement);
            serve();
        });
        thread->setObjectName(QStringLiteral("thumbnails"));
        threads_.push_back(thread);
        thread->start();
    }

    void serve()
    {
        std::unique_lock<std::mutex> locker(lock_);
        for (;;) {
            ++idle_;
            wake_.wait(locker,
                       [this] { return stopped_ || !queue_.empty() || !later_.empty() || !writes_.empty(); });
            --idle_;
            if (stopped_)
                return;
            if (queue_.empty() && later_.empty()) {
                const std::function<void()> write = std::move(writes_.front());
                writes_.pop_front();
                locker.unlock();
                write();
                locker.lock();
                continue;
            }
            // A waiting caller gives up after half a second: its request goes
            // first. Of the others the newest is what the user looks at now.
            std::shared_ptr<Request> request;
            if (!queue_.empty()) {
                request = queue_.front();
                queue_.pop_front();
            } else {
                request = later_.back();
                later_.pop_back();
            }
            const Source source = source_;
            locker.unlock();
            // A caller waiting for its picture also waits for its write; the
            // others see theirs before it is written.
            std::function<void()> write;
            QImage picture = source ? source(request->path, request->size)
                                    : makeThumbnail(request->path, request->size, request->deliver ? &write : nullptr);
            locker.lock();
            if (write) {
                if (writes_.size() < kMaxDeferredWrites) {
                    writes_.push_back(std::move(write));
                } else {
                    locker.unlock();
                    write();
                    locker.lock();
                }
            }
            if (request->givenUp)
                continue;
            if (request->deliver) {
                // Handed over outside the lock; a give-up from now on is too
                // late and changes nothing.
                const std::function<void(const QImage&)> deliver = std::move(request->deliver);
                request->done = true;
                locker.unlock();
                deliver(picture);
                locker.lock();
                continue;
            }
            request->result = std::move(picture);
            request->done = true;
            done_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<Request>> queue_;
    std::deque<std::shared_ptr<Request>> later_;
    std::deque<std::function<void()>> writes_;
    std::vector<QThread*> threads_;
    int idle_ = 0;
    bool stopped_ = false;
    Source source_;
};

Pool& pool()
{
    // Never destroyed: a thread hanging in a read at exit must find it.
    static Pool* shared = new Pool;
    return *shared;
}

bool isPictureName(const QString& path)
{
    static const QMimeDatabase database;
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().startsWith(QLatin1String("image/"));
}

// The thumbnail of thumbnailOfFile; a picture made from the file is written
// to the cache at once, or, with writeBack, handed back as that write.
QImage makeThumbnail(const QString& path, const QSize& size, std::function<void()>* writeBack)
{
    ImageFileReader file(path);
    if (!file.isOpen() || size.isEmpty())
        return QImage();
    const int classSize = platform::thumbnailClassFor(std::max(size.width(), size.height()));
    if (classSize) {
        QImage cached = platform::readThumbnail(file.nativePath(), file.mtimeSeconds(), classSize);
        if (!cached.isNull())
            return cached;
    }
    if (!isPictureName(path))
        return QImage();
    const QSize box = classSize ? QSize(classSize, classSize) : size;
    QImage picture = file.readFitting(box);
    if (!picture.isNull() && classSize) {
        const QByteArray native = file.nativePath();
        const qint64 mtime = file.mtimeSeconds();
        if (writeBack)
            *writeBack = [native, mtime, classSize, picture] {
                platform::writeThumbnail(native, mtime, classSize, picture);
            };
        else
            platform::writeThumbnail(native, mtime, classSize, picture);
    }
    return picture;
}

class PoolRequest : public ThumbnailRequest {
public:
    explicit PoolRequest(std::shared_ptr<Request> request) : request_(std::move(request)) {}
    void giveUp() override { pool().giveUp(request_); }

private:
    std::shared_ptr<Request> request_;
};

} // namespace

QImage fittedInto(const QImage& picture, const QSize& size)
{
    if (picture.width() <= size.width() && picture.height() <= size.height())
        return picture;
    return smoothlyScaled(picture, size, Qt::KeepAspectRatio);
}

QImage thumbnailOfFile(const QString& path, const QSize& size)
{
    return makeThumbnail(path, size, nullptr);
}

QImage awaitThumbnail(const QString& path, const QSize& size, int waitMilliseconds)
{
    auto request = std::make_shared<Request>();
    request->path = path;
    request->size = size;
    if (!pool().submit(request))
        return QImage();
    return pool().await(request, waitMilliseconds);
}

std::shared_ptr<ThumbnailRequest> requestThumbnail(const QString& path, const QSize& size,
                                                   std::function<void(const QImage&)> done)
{
    auto request = std::make_shared<Request>();
    request->path = path;
    request->size = size;
    request->deliver = std::move(done);
    if (!pool().submitLater(request))
        request->givenUp = true;
    return std::make_shared<PoolRequest>(request);
}

void setSourceForTesting(Source source)
{
    pool().setSource(std::move(source));
}

void stopThumbnailThreads(int timeoutMilliseconds)
{
    pool().stop(timeoutMilliseconds);
}

int threadCount()
{
    return pool().threadCount();
}

int queuedCount()
{
    return pool().queuedCount();
}

} // namespace filepreview

QImage imageWithPreviewOfFileAtPath(const QString& path, const QSize& size, bool asIcon)
{
    if (path.isEmpty() || size.isEmpty())
        return QImage();
    const QImage thumbnail = filepreview::awaitThumbnail(path, size);
    if (!thumbnail.isNull())
        return asIcon ? resizeImageWithRatio(filepreview::fittedInto(thumbnail, size), size)
                      : filepreview::fittedInto(thumbnail, size);
    return fileicons::imageForPath(path, size);
}

QImage imageWithPath(const QString& path, const QSize& size)
{
    return imageWithPreviewOfFileAtPath(path, size, false);
}
