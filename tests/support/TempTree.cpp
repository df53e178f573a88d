/*
 * Builds throwaway trees on disk for tests, reads a tree back as a map that can be compared, and
 * polls for conditions while events keep flowing. The makers join a relative name to the temporary
 * folder's path and return the full path, ready to hand to the code being tested. Modes go on
 * last, because a restrictive one would block the writing before it. The destructor undoes such
 * modes before it deletes anything.
 */
#include "TempTree.h"

#include "platform/NativeName.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <filesystem>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

TempTree::TempTree()
    : dir_(QDir::tempPath() + QStringLiteral("/fh-tree-XXXXXX"))
{
}

TempTree::~TempTree()
{
    // Qt's own removal names entries by decoded text and leaves behind those
    // it cannot name; the kernel's walk takes every one. Folders a test made
    // unreadable are opened up first (links are never followed).
    const auto openUp = [](const char* path, const struct stat* status, int type, struct FTW*) {
        // FTW_DNR marks a folder the walk could not read. The owner's bits are added to the mode
        // it has: 0500 becomes 0700, 0055 becomes 0755.
        if (type == FTW_D || type == FTW_DNR)
            ::chmod(path, (status->st_mode & 07777) | S_IRWXU);
        return 0;
    };
    const auto removeOne = [](const char* path, const struct stat*, int, struct FTW*) {
        ::remove(path);
        return 0; // on to the next entry whatever happened
    };
    // The root is opened by hand, since both walks start by reading it. FTW_DEPTH then visits
    // contents before their folder, which remove() can delete only when empty. Qt's own removal
    // runs after this body, when dir_ is destroyed.
    const QByteArray root = platform::toNative(dir_.path());
    ::chmod(root.constData(), 0700);
    ::nftw(root.constData(), openUp, 16, FTW_PHYS);
    ::nftw(root.constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
}

QString TempTree::nativeFile(const QByteArray& relative, const QByteArray& contents)
{
    // The bytes are joined without decoding, so a name that is not UTF-8 reaches the disk
    // unchanged.
    const QByteArray full = platform::toNative(dir_.path()) + '/' + relative;
    const int fd = ::open(full.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, contents.constData(), size_t(contents.size()));
        ::close(fd);
    }
    return platform::fromNative(full);
}

QString TempTree::path(const QString& relative) const
{
    return dir_.path() + QLatin1Char('/') + relative;
}

QString TempTree::file(const QString& relative, const QByteArray& contents, int mode)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(contents);
    f.close();
    // Set after the contents are written and the file closed, and by chmod, which the umask does
    // not trim.
    if (mode >= 0)
        ::chmod(QFile::encodeName(full).constData(), static_cast<mode_t>(mode));
    return full;
}

QString TempTree::folder(const QString& relative, int mode)
{
    const QString full = path(relative);
    // Parents made on the way keep the default mode; only the last folder gets the given one.
    QDir().mkpath(full);
    if (mode >= 0)
        ::chmod(QFile::encodeName(full).constData(), static_cast<mode_t>(mode));
    return full;
}

QString TempTree::symlink(const QString& relative, const QString& target)
{
    const QString full = path(relative);
    // The target is stored as written, so it may be relative or point at nothing.
    QDir().mkpath(QFileInfo(full).absolutePath());
    ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(full).constData());
    return full;
}

bool TempTree::setTime(const QString& absolute, const QDateTime& when)
{
    struct timeval times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(when.toSecsSinceEpoch());
    times[0].tv_usec = times[1].tv_usec = 0;
    // lutimes changes a link itself, not its target. Times are whole seconds: 10.75 s is stored as
    // 10 s.
    return ::lutimes(QFile::encodeName(absolute).constData(), times) == 0;
}

QMap<QString, QByteArray> TempTree::snapshot(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString full = it.next();
        const QFileInfo info(full);
        const QString rel = base.relativeFilePath(full);
        // Links are tested first because isDir() follows them and would report a linked folder as
        // "dir".
        if (info.isSymLink())
            out.insert(rel, "link:" + QByteArray::fromStdString(
                std::filesystem::read_symlink(QFile::encodeName(full).toStdString()).string()));
        else if (info.isDir())
            out.insert(rel, "dir");
        else {
            QFile f(full);
            out.insert(rel, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
        }
    }
    return out;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        // Pending events run here, so work queued to this thread can make the condition true. The
        // short sleep keeps an idle wait from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}
