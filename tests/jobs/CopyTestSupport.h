#pragma once
// A host that stands in for the copy panel, a file-system seam that fails on
// purpose, and small helpers for building jobs over real temporary folders.
#include "jobs/Action.h"
#include "jobs/CopyEngine.h"
#include "jobs/CopyEngineHost.h"
#include "jobs/CopyRoutines.h"
#include "platform/FileOps.h"
#include "platform/NativeName.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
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
    qint64 askConflict(const QString& existingTarget, const QString& sourcePath, ConflictKind kind) override
    {
        asked << sourcePath;
        askedKinds << kind;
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
    QList<ConflictKind> askedKinds;
    QList<SheetAnswer> answers;
    std::function<void(int)> onUpdateFile;
    std::function<void()> onAsk;
};

// The real calls, with the failures a test asks for. Installed for its
// lifetime.
class ScriptedFileOps : public platform::FileOps {
public:
    using Folder = platform::Folder;
    using FileInfo = platform::FileInfo;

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
    // Errors for renames that must not replace (Keep Both moves aside with
    // one); 0 = real.
    int renameNoReplaceError = 0;
    // Items at these paths report this owner (another user's files, which
    // the test user cannot make).
    QSet<QByteArray> foreignOwned;
    quint32 foreignUserId = 4242;
    std::optional<std::optional<platform::FileSystemSpace>> space;
    // Called when a walk has looked at an entry and not yet acted on it:
    // the moment another user could swap it.
    std::function<void(const QByteArray& path)> onEntry;
    // Called after each chunk that reached a created file.
    std::function<void()> onChunk;
    // false: the file system has no unnamed files, new files are written
    // under a temporary name too.
    bool unnamedFiles = true;
    int renames = 0;
    int createdFiles = 0;

    int status(const QByteArray& path, FileInfo& info, platform::FollowLinks follow) override
    {
        return faked(path, FileOps::status(path, info, follow), info);
    }
    int statusAt(const Folder& parent, const QByteArray& name, FileInfo& info, platform::FollowLinks follow) override
    {
        return faked(parent.entryPath(name), FileOps::statusAt(parent, name, info, follow), info);
    }
    int folderStatus(const Folder& folder, FileInfo& info) override
    {
        return faked(folder.path(), FileOps::folderStatus(folder, info), info);
    }
    int openSourceAt(const Folder& parent, const QByteArray& name, int& fd, FileInfo& info) override
    {
        return faked(parent.entryPath(name), FileOps::openSourceAt(parent, name, fd, info), info);
    }
    int createFileAt(const Folder& parent, const QByteArray& name, int& fd) override
    {
        ++createdFiles;
        leftForFile = writeBudget;
        return FileOps::createFileAt(parent, name, fd);
    }
    int createUnnamedFileAt(const Folder& parent, int& fd, quint32 mode) override
    {
        if (!unnamedFiles)
            return EOPNOTSUPP;
        ++createdFiles;
        leftForFile = writeBudget;
        return FileOps::createUnnamedFileAt(parent, fd, mode);
    }
    int write(int fd, const char* buffer, qint64 length) override
    {
        int error = 0;
        if (leftForFile >= 0 && length > leftForFile) {
            FileOps::write(fd, buffer, leftForFile);
            leftForFile = 0;
            error = ENOSPC;
        } else {
            if (leftForFile >= 0)
                leftForFile -= length;
            error = FileOps::write(fd, buffer, length);
        }
        if (onChunk)
            onChunk();
        return error;
    }
    int copyRange(int sourceFd, int targetFd, qint64 length, qint64& copied) override
    {
        copied = 0;
        if (!kernelCopy)
            return ENOSYS;
        int error = 0;
        if (leftForFile >= 0 && length > leftForFile) {
            FileOps::copyRange(sourceFd, targetFd, leftForFile, copied);
            leftForFile = 0;
            error = ENOSPC;
        } else {
            error = FileOps::copyRange(sourceFd, targetFd, length, copied);
            if (leftForFile >= 0)
                leftForFile -= copied;
        }
        if (onChunk && copied > 0)
            onChunk();
        return error;
    }
    int renameAt(const Folder& fromParent, const QByteArray& fromName, const Folder& toParent,
                 const QByteArray& toName, platform::RenameMode mode) override
    {
        ++renames;
        if (mode == platform::RenameMode::NoReplace && renameNoReplaceError && !isTemporaryName(fromName))
            return renameNoReplaceError;
        if (crossesDevices(fromParent.entryPath(fromName), toParent.entryPath(toName), fromName, toName))
            return EXDEV;
        return FileOps::renameAt(fromParent, fromName, toParent, toName, mode);
    }
    std::optional<platform::FileSystemSpace> fileSystemSpace(const QByteArray& path) override
    {
        if (space)
            return *space;
        return FileOps::fileSystemSpace(path);
    }
    void beforeEntry(const Folder& parent, const QByteArray& name) override
    {
        if (onEntry)
            onEntry(parent.entryPath(name));
    }

private:
    qint64 leftForFile = -1;

    int faked(const QByteArray& path, int rc, FileInfo& info) const
    {
        if (rc == 0 && onOtherVolume(path))
            info.device ^= 0x5a5a5a;
        if (rc == 0 && foreignOwned.contains(path))
            info.userId = foreignUserId;
        return rc;
    }
    bool onOtherVolume(const QByteArray& path) const
    {
        return !otherVolume.isEmpty() && path.startsWith(otherVolume);
    }
    bool crossesDevices(const QByteArray& from, const QByteArray& to, const QByteArray& fromName,
                        const QByteArray& toName) const
    {
        // Renames of a temporary onto its target stay in one folder.
        if (renameAcrossDevices)
            return !isTemporaryName(toName) && !isTemporaryName(fromName);
        return onOtherVolume(from) != onOtherVolume(to);
    }
};

// An item as the folder listing would report it.
inline ActionItem listedItem(const QString& name, const QString& sourceFolder, const QString& targetFolder)
{
    const QString full = sourceFolder + QLatin1Char('/') + name;
    struct stat own, followed;
    const QByteArray native = platform::toNative(full);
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
    return ::lstat(platform::toNative(path).constData(), &st) == 0;
}

inline struct stat lstatOf(const QString& path)
{
    struct stat st {};
    ::lstat(platform::toNative(path).constData(), &st);
    return st;
}
