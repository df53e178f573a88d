#pragma once
// The shell's side of the file pasteboard: writing the selection to the
// clipboard, turning pasted names into a copy job for a folder, the names a
// paste into the items' own folder gives, and pasting as aliases. Also the
// two target tests a copy or move shares with a paste. No widgets, no
// questions: the controller asks and starts the panels.
#include "jobs/Action.h"
#include "platform/ClipboardFileList.h"

#include <QString>
#include <QStringList>
#include <optional>

// Clears the clipboard and writes the paths as a file list, with the cut
// marker when cut. Nothing is written for an empty list (answer NO).
bool writeFileListToClipboard(const QStringList& paths, bool cut);

// A paste's job: a copy record whose source folder is the first existing
// name's folder and whose items each keep their own folder; cut carries the
// move (the panel's move flag, not the record's type).
struct PasteJob {
    ActionPtr action;
    bool cut = false;
};

// One item per name that exists now, in order; names of vanished items are
// skipped. Nothing when none exists.
std::optional<PasteJob> pasteJobFromList(const platform::PastedFileList& list, const QString& targetFolder);

// The same folder, however it is spelled (links, "..", a second mount of
// it): same device and inode. NO when either cannot be reached.
bool isSameFolder(const QString& first, const QString& second);
// The target folder is the folder or lies below it, compared by real paths
// (links resolved), so no spelling slips a copy into itself.
bool isTargetInsideFolder(const QString& targetFolder, const QString& folder);
// A real folder of the job that the target folder is or lies in: copying
// or moving it there would never end.
bool isTargetInsideItem(const QString& targetFolder, const ActionItem& item);

// The first free "<name>-Copy<n>[.<ext>]" (n from 1) beside targetPath: a
// paste into the items' own folder copies under such a name. A name taken by
// anything, a dangling link included, is not free.
QString copyNameForTarget(const QString& targetPath);

// Makes a symbolic link in the folder for each path, under the path's own
// name; a name already taken there is skipped, and so is a link that cannot
// be made. Nothing is reported.
void createAliasesInFolder(const QStringList& paths, const QString& targetFolder);
