#pragma once
// The worker of a copy, move or paste job: counts the work, refuses a move
// into its own folder and a target without room, then handles the items one
// by one (masks, clashes, links, renames within one file system, copies of
// files and trees, administrator rights where the user cannot write, and
// the removal of what a move carried over), and finally asks for the views
// to be refreshed and the failures to be offered.
//
// It runs on the panel's worker thread and reaches the panel only through
// its CopyEngineHost, so tests drive it with a fake host and no window. The
// panel's common end (its own cancel flag, closing, the file-job indicator)
// follows threadWork and is the panel's.
#include "jobs/Action.h"
#include "jobs/CopyEngineHost.h"
#include "jobs/CopyRoutines.h"
#include "platform/FileOps.h"

#include <QByteArray>
#include <memory>
#include <optional>

class AuthorizationCommand;

class CopyEngine {
public:
    // isMoving: a move, or a paste of cut items.
    CopyEngine(ActionPtr action, bool isMoving, CopyEngineHost& host);
    ~CopyEngine();
    CopyEngine(const CopyEngine&) = delete;
    CopyEngine& operator=(const CopyEngine&) = delete;

    // The whole job, on the calling thread.
    void threadWork();

    // A move whose source and target folders are on one file system
    // (decided while counting, at the first item).
    bool isSameVolumeMove() const { return sameVolumeMove_; }

private:
    // The open folder of a path, kept while the next items share it.
    struct OpenFolder {
        QByteArray path;
        platform::Folder folder;
        int error = 0;
    };

    // Counting; false when the job is refused or cancelled.
    bool countItems(CopyContext& context);
    bool hasRoomForCopy();
    void handleItem(CopyContext& context, const ActionItem& item);
    void finish(CopyContext& context);

    // The item through the privileged helper, where the user cannot write.
    EntryOutcome transferPrivileged(CopyContext& context, const ActionItem& item,
                                    const platform::Folder& targetParent, const QByteArray& targetName,
                                    bool fileLike, bool sameVolume);
    const platform::Folder* folderOf(OpenFolder& cache, const QByteArray& path);
    AuthorizationCommand& authorization();

    ActionPtr action_;
    bool isMoving_;
    CopyEngineHost& host_;
    bool sameVolumeMove_ = false;
    std::unique_ptr<AuthorizationCommand> authorization_;
    OpenFolder sources_;
    OpenFolder targets_;
};
