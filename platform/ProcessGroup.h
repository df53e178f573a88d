#pragma once
// Running an external tool as the console runs it: found only in the
// system's standard executable folders, started in a session and process
// group of its own with no controlling terminal, standard input from
// /dev/null, and standard output and standard error written into one pipe in
// the order the tool writes them. Signals go to the whole group, so whatever
// the tool starts itself stops, goes on and ends with it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

// The folders of the system's standard executable search path,
// confstr(_CS_PATH) ("/bin:/usr/bin" on glibc). Never PATH, never the
// working folder: a "zip" lying in the folder being compressed must not run.
QList<QByteArray> standardExecutableFolders();
// The absolute path of the executable regular file of that name in those
// folders, "" when there is none. A name holding "/" is not a bare name and
// gives "".
QString standardToolPath(const QString& name);

struct SpawnedProcess {
    // The child, which is also the leader of its new process group; -1 when
    // nothing started.
    qint64 pid = -1;
    // The pipe's read end (non-blocking, close-on-exec); -1 when nothing
    // started. The caller closes it.
    int outputFd = -1;
    // errno of the failure when nothing started.
    int error = 0;
};

// Starts the program (an absolute path) with argv[0] = displayName and then
// the arguments, each passed unchanged as one word, in the working folder.
// No shell is involved. Every other descriptor of this process is closed in
// the child, and every signal has its default action there.
SpawnedProcess spawnInOwnSession(const QByteArray& program, const QByteArray& displayName,
                                 const QList<QByteArray>& arguments, const QByteArray& workingFolder);

// Starts the program as spawnInOwnSession does, but with its output going to
// /dev/null and the given environment ("NAME=value" entries), for a program
// that lives on by itself (it outlives this process). outputFd stays -1;
// the caller reaps the child once it ends.
SpawnedProcess spawnDetached(const QByteArray& program, const QByteArray& displayName,
                             const QList<QByteArray>& arguments, const QByteArray& workingFolder,
                             const QList<QByteArray>& environment);
// This process's environment as "NAME=value" entries.
QList<QByteArray> processEnvironment();

enum class GroupSignal {
    Suspend,   // SIGSTOP
    Resume,    // SIGCONT
    Terminate, // SIGTERM
    Kill,      // SIGKILL
};
// Sends the signal to every process of the group. NO when no process of the
// group is left (or the id is not a group).
bool signalProcessGroup(qint64 groupId, GroupSignal signal);
// Some process of the group (a zombie too) still exists.
bool processGroupExists(qint64 groupId);

// Collects the child once it has ended: its exit status (0-255), or 128 plus
// the number of the signal that ended it. Nothing while it still runs; block
// waits for it. A child that is not ours (or already collected) gives -1.
std::optional<int> reapProcess(qint64 pid, bool block);

// One read of what the pipe holds now, at most maxBytes.
struct PipeRead {
    QByteArray data;
    bool endOfFile = false; // every writer has closed its end
};
PipeRead readPipe(int fd, qsizetype maxBytes);
void closeDescriptor(int fd);

} // namespace platform
