#include "platform/VolumeEject.h"

#include "platform/NativeName.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <gio/gio.h>

#include <memory>

namespace platform {
namespace {

template <typename T>
struct GObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

QMutex g_seamMutex;
std::function<bool(const QString&)> g_ejector;

// The answer a waiting worker reads; set once.
struct EjectResult {
    QMutex lock;
    QWaitCondition changed;
    bool finished = false;
    bool ok = false;

    void finish(bool result)
    {
        QMutexLocker locker(&lock);
        if (finished)
            return;
        ok = result;
        finished = true;
        changed.wakeAll();
    }
};

// Whoever holds the request last answers for it: a request that is dropped
// unanswered (the application ended first, GIO never called back) reads as a
// failure instead of leaving the worker waiting.
struct EjectRequest {
    std::shared_ptr<EjectResult> result;
    QString mountPoint;
    GObjectPtr<GMountOperation> operation;
    ~EjectRequest() { result->finish(false); }
};

void onEjected(GObject* source, GAsyncResult* asyncResult, gpointer data)
{
    std::unique_ptr<EjectRequest> request(static_cast<EjectRequest*>(data));
    GError* error = nullptr;
    const bool ok = g_mount_eject_with_operation_finish(G_MOUNT(source), asyncResult, &error);
    if (error)
        g_error_free(error);
    request->result->finish(ok);
}

void onUnmounted(GObject* source, GAsyncResult* asyncResult, gpointer data)
{
    std::unique_ptr<EjectRequest> request(static_cast<EjectRequest*>(data));
    GError* error = nullptr;
    const bool ok = g_mount_unmount_with_operation_finish(G_MOUNT(source), asyncResult, &error);
    if (error)
        g_error_free(error);
    request->result->finish(ok);
}

// Main thread: finds the mount and starts GIO's request.
void startEject(std::unique_ptr<EjectRequest> request)
{
    GObjectPtr<GFile> file(g_file_new_for_path(toNative(request->mountPoint).constData()));
    GError* error = nullptr;
    GObjectPtr<GMount> mount(g_file_find_enclosing_mount(file.get(), nullptr, &error));
    if (error)
        g_error_free(error);
    if (!mount)
        return;
    // The enclosing mount of a folder inside a volume is that volume: only
    // the volume's own mount point may be unmounted.
    GObjectPtr<GFile> root(g_mount_get_root(mount.get()));
    char* rootPath = root ? g_file_get_path(root.get()) : nullptr;
    const bool isThatVolume = rootPath && fromNative(QByteArray(rootPath)) == request->mountPoint;
    g_free(rootPath);
    if (!isThatVolume)
        return;

    request->operation.reset(g_mount_operation_new());
    GMountOperation* operation = request->operation.get();
    if (g_mount_can_eject(mount.get()))
        g_mount_eject_with_operation(mount.get(), G_MOUNT_UNMOUNT_NONE, operation, nullptr, onEjected,
                                     request.release());
    else if (g_mount_can_unmount(mount.get()))
        g_mount_unmount_with_operation(mount.get(), G_MOUNT_UNMOUNT_NONE, operation, nullptr, onUnmounted,
                                       request.release());
}

} // namespace

bool unmountAndEjectVolume(const QString& mountPoint)
{
    std::function<bool(const QString&)> ejector;
    {
        QMutexLocker locker(&g_seamMutex);
        ejector = g_ejector;
    }
    if (ejector)
        return ejector(mountPoint);

    QCoreApplication* application = QCoreApplication::instance();
    if (mountPoint.isEmpty() || !application || QThread::currentThread() == application->thread())
        return false;

    auto result = std::make_shared<EjectResult>();
    auto request = std::make_shared<std::unique_ptr<EjectRequest>>(std::make_unique<EjectRequest>());
    (*request)->result = result;
    (*request)->mountPoint = QDir::cleanPath(mountPoint);
    // GIO's volume objects belong to the main loop, so the request starts there.
    QMetaObject::invokeMethod(application, [request] { startEject(std::move(*request)); }, Qt::QueuedConnection);
    request.reset();

    QMutexLocker locker(&result->lock);
    while (!result->finished)
        result->changed.wait(&result->lock);
    return result->ok;
}

void setVolumeEjectorForTesting(std::function<bool(const QString&)> ejector)
{
    QMutexLocker locker(&g_seamMutex);
    g_ejector = std::move(ejector);
}

} // namespace platform
