#pragma once
// A host that stands in for the copy panel, a file-system seam that fails on
// purpose, and small helpers for building jobs over real temporary folders.
#include "jobs/Action.h"
#include "jobs/CopyEngine.h"
#include "jobs/CopyEngineHost.h"
#include "platform/FileOps.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QWaitCondition>
#include <atomic>
#include <cerrno>
#include <functional>
#include <sys/stat.h>

// One answer of the conflict sheet: what retOptConflict gets, and whether the
// button also sets the job's option (Overwrite Old, Keep Both, Skip All,
// Overwrite All do; Skip and Overwrite do not).
struct SheetAnswer {
    qint64 answer;
    bool forAll;
};

class FakeCopyHost : public CopyEngineHost {
public:
    explicit FakeCopyHost(ActionPtr job) : action(std::move(job)) {}

    void waitWhilePaused() override
    {
        QMutexLocker lock(&mutex);
        while (paused && !cancelled) {
            waitingInPause = true;
            condition.wait(&mutex);
        }
        waitingInPause = false;
    }
    bool isCancelled() const override { return cancelled; }
    void cancelJob() override
    {
        QMutexLocker lock(&mutex);
        cancelled = true;
        condition.wakeAll();
    }
    void setPaused(bool on)
    {
        QMutexLocker lock(&mutex);
        paused = on;
        condition.wakeAll();
    }

    CopyCounters& counters() override { return counts; }
    void prepareCopy() override { ++prepareCalls; }
    void updateTitle(const QString& text) override { titles << text; }
    void updateTotal() override { ++totalUpdates; }
    void updateFile(int value) override
    {
        fileValues << value;
        if (onUpdateFile)
            onUpdateFile(value);
    }
    qint64 askConflict(const QString& existingTarget, const QString& sourcePath) override
    {
        asked << sourcePath;
        if (onAsk)
            onAsk();
        const SheetAnswer next = answers.isEmpty() ? SheetAnswer{1, false} : answers.takeFirst();
        if (next.forAll)
            action->optionConflict = next.answer;
        return next.answer;
    }
    void addFailure(const QString& path) override { failures << path; }
    void showFailed() override { ++showFailedCalls; }
    void showError(int icon, const QString& title, const QString& message) override { errors << message; }
    void refreshFolderViews(const QString& folder) override { refreshed << folder; }
    void refreshTreeFolder(const QString& folder) override { treeRefreshed << folder; }

    ActionPtr action;
    CopyCounters counts;
    QMutex mutex;
    QWaitCondition condition;
    bool paused = false;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> waitingInPause{false};

    int prepareCalls = 0;
    int totalUpdates = 0;
    int showFailedCalls = 0;
    QStringList titles, asked, failures, errors, refreshed, treeRefreshed;
    QList<int> fileValues;
    QList<SheetAnswer> answers;
    std::function<void(int)> onUpdateFile;
    std::function<void()> onAsk;
};

// The real calls, with the failures a test asks for. Installed for its
// lifetime.
class ScriptedFileOps : public platform::FileOps {
public:
    ScriptedFileOps() { platform::setFileOps(this); }
    ~ScriptedFileOps() override { platform::setFileOps(nullptr); }

    // Paths under this prefix report another device, and renames into or
    // out of it fail with EXDEV: a second file system.
    QByteArray otherVolume;
    // Every rename fails with EXDEV (a bind mount of the same device).
    bool renameAcrossDevices = false;
    // Bytes write() takes per created file before it answers ENOSPC (a
    // file larger than the room left); -1 no limit.
    qint64 writeBudget = -1;
    // false: the kernel copy is "not supported" and files go through read
    // and write.
    bool kernelCopy = true;
    // Errors for renameNoReplace (Keep Both moves aside with it); 0 = real.
    int renameNoReplaceError = 0;
    std::optional<std::optional<platform::FileSystemSpace>> space;
    int renames = 0;
    int createdFiles = 0;

    int status(const QByteArray& path, platform::FileInfo& info, platform::FollowLinks follow) override
    {
        const int rc = FileOps::status(path, info, follow);
        if (rc == 0 && onOtherVolume(path))
            info.device ^= 0x5a5a5a;
        return rc;
    }
    int createTarget(const QByteArray& path, int& fd) override
    {
        ++createdFiles;
        leftForFile = writeBudget;
        return FileOps::createTarget(path, fd);
    }
    int write(int fd, const char* buffer, qint64 length) override
    {
        if (leftForFile >= 0) {
            if (length > leftForFile) {
                FileOps::write(fd, buffer, leftForFile);
                leftForFile = 0;
                return ENOSPC;
            }
            leftForFile -= length;
        }
        return FileOps::write(fd, buffer, length);
    }
    int copyRange(int sourceFd, int targetFd, qint64 length, qint64& copied) override
    {
        copied = 0;
        if (!kernelCopy)
            return ENOSYS;
        if (leftForFile >= 0 && length > leftForFile) {
            FileOps::copyRange(sourceFd, targetFd, leftForFile, copied);
            leftForFile = 0;
            return ENOSPC;
        }
        if (leftForFile >= 0)
            leftForFile -= length;
        return FileOps::copyRange(sourceFd, targetFd, length, copied);
    }
    int rename(const QByteArray& from, const QByteArray& to) override
    {
        ++renames;
        if (crossesDevices(from, to))
            return EXDEV;
        return FileOps::rename(from, to);
    }
    int renameNoReplace(const QByteArray& from, const QByteArray& to) override
    {
        ++renames;
        if (renameNoReplaceError)
            return renameNoReplaceError;
        if (crossesDevices(from, to))
            return EXDEV;
        return FileOps::renameNoReplace(from, to);
    }
    std::optional<platform::FileSystemSpace> fileSystemSpace(const QByteArray& path) override
    {
        if (space)
            return *space;
        return FileOps::fileSystemSpace(path);
    }

private:
    qint64 leftForFile = -1;

    bool onOtherVolume(const QByteArray& path) const
    {
        return !otherVolume.isEmpty() && path.startsWith(otherVolume);
    }
    bool crossesDevices(const QByteArray& from, const QByteArray& to) const
    {
        // Renames of a temporary copy onto its target stay in one folder.
        return renameAcrossDevices ? !to.contains("/.fh-copy-") && !from.contains("/.fh-copy-")
                                   : onOtherVolume(from) != onOtherVolume(to);
    }
};

// An item as the folder listing would report it.
inline ActionItem listedItem(const QString& name, const QString& sourceFolder, const QString& targetFolder)
{
    const QString full = sourceFolder + QLatin1Char('/') + name;
    struct stat own, followed;
    const QByteArray native = QFile::encodeName(full);
    const bool hasOwn = ::lstat(native.constData(), &own) == 0;
    const bool isLink = hasOwn && S_ISLNK(own.st_mode);
    const bool isDir = ::stat(native.constData(), &followed) == 0 && S_ISDIR(followed.st_mode);
    return ActionItem::initWithItem(name, sourceFolder, targetFolder, hasOwn ? quint64(own.st_size) : 0, isDir,
                                    isLink);
}

inline ActionPtr makeJob(const QString& sourceFolder, const QString& targetFolder, const QStringList& names,
                         qint64 option = ConflictOptionAskConfirm, const QStringList& filters = {},
                         ActionType type = ActionTypeCopy)
{
    auto action = std::make_shared<Action>();
    action->Type = type;
    action->sourcePath = sourceFolder;
    action->targetPath = targetFolder;
    action->filters = filters;
    action->optionConflict = option;
    for (const QString& name : names)
        action->listItems.append(listedItem(name, sourceFolder, targetFolder));
    return action;
}

inline void runJob(FakeCopyHost& host, bool isMoving)
{
    CopyEngine engine(host.action, isMoving, host);
    engine.threadWork();
}

inline QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool lexists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

inline struct stat lstatOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}
