#pragma once
// The failure log: the paths a job could not handle, written to a text file
// on the user's Desktop and opened with the default application, after the
// user has said yes. Copy/move and delete jobs offer it at their end; the
// shell's permission command writes the same log with its own header.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// The three headers, each followed by a blank line.
QString failureLogHeaderCopyMove(); // "*** These items are Failed to Copy/Move ***\n\n"
QString failureLogHeaderDelete();   // "*** These items are Failed to Delete ***\n\n"
QString failureLogHeaderChange();   // "*** These items are Failed to Change ***\n\n"

// The question's title: "'%@' with %ld item(s) have Failed." with the last
// path component of the first failed path and the number of paths.
QString failureLogQuestionTitle(const QStringList& failedPaths);

// "Fernhollow_Log_%@.txt" with the short date and short time of the current
// locale, made safe as a file name (slashes and the like become "_").
QString failureLogFileName(const QDateTime& when);

// How a failed path is written in the log and on standard error: as it is,
// unless it holds a control character (a newline would split its line) or
// a byte that is not UTF-8. Such a path is written in double quotes, with
// "\n", "\t", "\r", "\\", "\"" and "\xNN" for the other control
// characters and for bytes that are not UTF-8.
QString failureLogName(const QString& path);
// "<prefix>: <path as above>\n" on standard error; the path is native bytes.
void printFailureLine(const char* prefix, const QByteArray& nativePath);

// Writes the header and then each path (failureLogName) followed by "\n",
// as UTF-8, into a new file on the Desktop (the XDG desktop folder, made when missing). An existing
// file of the name is never replaced: the log takes the first free numbered
// name instead, so two logs of the same minute both survive. Returns the
// file's path, or "" when it could not be created (nothing is reported).
QString writeFailureLog(const QString& header, const QStringList& failedPaths,
                        const QDateTime& when = QDateTime::currentDateTime());

// The whole offer, on the main thread: asks whether to show the log; on yes
// writes it and opens it with the default application. Returns the written
// path, or "" when the user said no or the file could not be created.
QString offerFailureLog(const QString& header, const QStringList& failedPaths);

// Test seam: called in place of opening the file with the default
// application. An empty function restores the desktop.
void setFailureLogOpenerForTesting(std::function<bool(const QString& path)> opener);
