#pragma once
// The record of one file job (copy, move, delete, move to the Trash, compare)
// and of its items.
//
// Threads: the shell and the Copy/Move dialog fill the record on the main
// thread before the job's worker starts; starting the worker publishes it.
// From then on only optionConflict changes (the copy panel's sheets write it
// on the main thread, the worker reads it afresh at every clash), so it and
// Type are atomics and the other fields are read-only while a job runs.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <memory>

// Values of Action::Type.
enum ActionType : qint64 {
    ActionTypeCopy = 0,
    ActionTypeMove = 1,
    ActionTypeDelete = 2,
    ActionTypeTrash = 3,
};

// Values of Action::optionConflict: what to do when a target already exists.
enum ConflictOption : qint64 {
    ConflictOptionAskConfirm = 0,
    ConflictOptionSkipAll = 1,
    ConflictOptionOverwriteAll = 2,
    ConflictOptionOverwriteOldAll = 3,
    ConflictOptionKeepBothAll = 4,
};

// The titles of the five options in value order, as the Copy/Move dialog's
// pop-up and the copy panel's option sheet show them.
QStringList conflictOptionTitles();

class ActionItem {
public:
    ActionItem() = default;

    // Both full paths are the folders joined with the item's name.
    static ActionItem initWithItem(const QString& item, const QString& sourcePath,
                                   const QString& targetPath, quint64 fileSize, bool isDir,
                                   bool isSymLink);

    // Folders in the listing's sense that are not links: the only ones the
    // engines walk.
    bool isRealDir() const { return isDir && !isSymLink; }

    QString sourcePath;
    QString targetPath;
    quint64 fileSize = 0;
    bool isDir = false;     // folders, packages and links to folders
    bool isSymLink = false;
};

class Action {
public:
    Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    std::atomic<qint64> Type{ActionTypeCopy};
    QString sourcePath;
    QString targetPath;
    QList<ActionItem> listItems;
    QStringList filters;
    std::atomic<qint64> optionConflict{ConflictOptionAskConfirm};
};

// The record is shared by the shell, the dialog and the panel's worker.
using ActionPtr = std::shared_ptr<Action>;
