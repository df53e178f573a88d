#pragma once
// Our own files that exist but cannot be read (damaged, foreign, refused by
// the reader, no permission). Each is renamed aside before anything of ours
// writes a new file in its place, so the user's tabs, bookmarks and hotkeys
// are never overwritten with defaults; the user is told once, after the
// window shows.
//
// Main thread only.
#include <QList>
#include <QString>
#include <optional>

struct SetAsideFile {
    QString original; // where the file was
    QString renamed;  // where it is now
};

// Renames what is at path to "<path>.unreadable-<yyyymmdd-HHMMSS>" (with
// "-2", "-3", ... added while that name is taken) and remembers it. Nothing
// when nothing is at path or the rename fails.
std::optional<QString> setAsideUnreadableFile(const QString& path);

// The files set aside so far in this run, in order; taking them empties the
// list, so each is reported once.
QList<SetAsideFile> takeSetAsideFiles();

// Something is at the path (a dangling link included).
bool fileIsPresent(const QString& path);
