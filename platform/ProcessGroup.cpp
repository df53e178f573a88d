/*
 * Finds tools in the system's standard folders, starts them in sessions of their own, and then
 * signals, reads and collects them. Both ways of starting share prepare, which sets up the child's
 * signals and descriptors, and differ in where output goes and which environment is passed. The
 * caller keeps the returned pid, which is also the group id for the signal functions, and the
 * pipe's read end. It must still call reapProcess once the child ends, or a zombie remains that
 * processGroupExists goes on counting.
 */
#include "platform/ProcessGroup.h"

#include "platform/NativeName.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

int signalNumber(GroupSignal signal)
{
    switch (signal) {
    case GroupSignal::Suspend:
        return SIGSTOP;
    case GroupSignal::Resume:
        return SIGCONT;
    case GroupSignal::Terminate:
        return SIGTERM;
    case GroupSignal::Kill:
        return SIGKILL;
    }
    return SIGTERM;
}

// The attributes and descriptor actions of one start, released on every path.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    // Each flag is set once its init call has succeeded, since destroying an object that was never
    // initialised is undefined.
    bool attributesMade = false;
    bool actionsMade = false;

    ~SpawnSetup()
    {
        if (actionsMade)
            posix_spawn_file_actions_destroy(&actions);
        if (attributesMade)
            posix_spawnattr_destroy(&attributes);
    }
};

// Returns 0 or an error number; the posix_spawn functions return their error and do not set errno.
// A negative writeEnd sends the output to /dev/null. The child carries out the file actions in the
// order they are added, so closing the higher descriptors comes last: done earlier, it would close
// writeEnd before it is copied.
int prepare(SpawnSetup& setup, int writeEnd, const QByteArray& workingFolder)
{
    if (int rc = posix_spawnattr_init(&setup.attributes))
        return rc;
    setup.attributesMade = true;
    // A session of its own: its own process group and no terminal, so the
    // tool can neither read from one nor be stopped by one, and our signals
    // reach it and its children at once.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (int rc = posix_spawnattr_setflags(&setup.attributes, flags))
        return rc;
    // The child would otherwise inherit the signals blocked in the calling thread, and a blocked
    // SIGTERM would stay pending instead of ending the tool.
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    // Signals this process ignores (SIGPIPE) would stay ignored in the tool.
    posix_spawnattr_setsigdefault(&setup.attributes, &all);

    if (int rc = posix_spawn_file_actions_init(&setup.actions))
        return rc;
    setup.actionsMade = true;
    if (int rc = posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0))
        return rc;
    if (writeEnd < 0) {
        // Nothing reads what a detached program writes.
        for (const int fd : {STDOUT_FILENO, STDERR_FILENO})
            if (int rc = posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null", O_WRONLY, 0))
                return rc;
    } else {
        if (int rc = posix_spawn_file_actions_adddup2(&setup.actions, writeEnd, STDOUT_FILENO))
            return rc;
        if (int rc = posix_spawn_file_actions_adddup2(&setup.actions, writeEnd, STDERR_FILENO))
            return rc;
    }
    // The program's path is absolute, so changing the folder does not change which file is run.
    if (!workingFolder.isEmpty())
        if (int rc = posix_spawn_file_actions_addchdir_np(&setup.actions, workingFolder.constData()))
            return rc;
    // Nothing else of ours (watches, sockets, other pipes) reaches the tool.
    return posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
}

// NULL-terminated pointers into the words, which must outlive them.
std::vector<char*> wordPointers(QList<QByteArray>& words)
{
    std::vector<char*> pointers;
    pointers.reserve(size_t(words.size()) + 1);
    for (QByteArray& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

QList<QByteArray> argumentWords(const QByteArray& program, const QByteArray& displayName,
                                const QList<QByteArray>& arguments)
{
    QList<QByteArray> words;
    words.reserve(arguments.size() + 1);
    words.append(displayName.isEmpty() ? program : displayName);
    words.append(arguments);
    return words;
}

} // namespace

QList<QByteArray> standardExecutableFolders()
{
    QList<QByteArray> folders;
    // The length counts the final NUL: "/bin:/usr/bin" gives 14.
    const size_t length = ::confstr(_CS_PATH, nullptr, 0);
    if (length == 0)
        return folders;
    std::vector<char> text(length);
    ::confstr(_CS_PATH, text.data(), text.size());
    for (const QByteArray& folder : QByteArray(text.data()).split(':'))
        // Only absolute folders: an empty entry would mean the working folder.
        if (folder.startsWith('/'))
            folders.append(folder);
    return folders;
}

QString standardToolPath(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return QString();
    const QByteArray native = toNative(name);
    for (const QByteArray& folder : standardExecutableFolders()) {
        const QByteArray candidate = folder + '/' + native;
        struct stat st;
        // The file type is checked as well because access with X_OK also succeeds on a folder that
        // may be entered. The first folder with a match wins.
        if (::stat(candidate.constData(), &st) == 0 && S_ISREG(st.st_mode)
            && ::access(candidate.constData(), X_OK) == 0)
            return fromNative(candidate);
    }
    return QString();
}

SpawnedProcess spawnInOwnSession(const QByteArray& program, const QByteArray& displayName,
                                 const QList<QByteArray>& arguments, const QByteArray& workingFolder)
{
    SpawnedProcess result;
    if (!program.startsWith('/')) {
        result.error = ENOENT;
        return result;
    }
    int ends[2];
    // Setting close-on-exec as the pipe is made leaves no moment in which another thread's child
    // could inherit it. The later O_NONBLOCK affects the read end alone, so the tool's writes
    // still block while the pipe is full.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        result.error = errno;
        return result;
    }
    SpawnSetup setup;
    if (const int rc = prepare(setup, ends[1], workingFolder)) {
        ::close(ends[0]);
        ::close(ends[1]);
        result.error = rc;
        return result;
    }

    QList<QByteArray> words = argumentWords(program, displayName, arguments);
    std::vector<char*> argv = wordPointers(words);
    pid_t pid = -1;
    // The write end is closed right after this call, whether it worked or not: while this process
    // held it open, the pipe would never report its end.
    const int rc = ::posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes, argv.data(), environ);
    ::close(ends[1]);
    if (rc != 0) {
        ::close(ends[0]);
        result.error = rc;
        return result;
    }
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    result.pid = pid;
    result.outputFd = ends[0];
    return result;
}

SpawnedProcess spawnDetached(const QByteArray& program, const QByteArray& displayName,
                             const QList<QByteArray>& arguments, const QByteArray& workingFolder,
                             const QList<QByteArray>& environment)
{
    SpawnedProcess result;
    if (!program.startsWith('/')) {
        result.error = ENOENT;
        return result;
    }
    SpawnSetup setup;
    if (const int rc = prepare(setup, -1, workingFolder)) {
        result.error = rc;
        return result;
    }
    QList<QByteArray> words = argumentWords(program, displayName, arguments);
    std::vector<char*> argv = wordPointers(words);
    // A copy, because wordPointers needs arrays it may modify. An empty list gives the program an
    // empty environment, not this process's own.
    QList<QByteArray> variables = environment;
    std::vector<char*> envp = wordPointers(variables);
    pid_t pid = -1;
    if (const int rc = ::posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes, argv.data(),
                                     envp.data())) {
        result.error = rc;
        return result;
    }
    result.pid = pid;
    return result;
}

QList<QByteArray> processEnvironment()
{
    QList<QByteArray> variables;
    // environ itself is null after clearenv, hence the check on entry.
    for (char** entry = environ; entry && *entry; ++entry)
        variables.append(QByteArray(*entry));
    return variables;
}

bool signalProcessGroup(qint64 groupId, GroupSignal signal)
{
    // Negating smaller ids would change what kill means: 1 becomes -1, every process we may
    // signal, and 0 means our own group.
    if (groupId <= 1)
        return false;
    return ::kill(-pid_t(groupId), signalNumber(signal)) == 0;
}

bool processGroupExists(qint64 groupId)
{
    if (groupId <= 1)
        return false;
    // Signal 0 delivers nothing and just tests for existence. EPERM means that processes exist but
    // may not be signalled.
    return ::kill(-pid_t(groupId), 0) == 0 || errno == EPERM;
}

std::optional<int> reapProcess(qint64 pid, bool block)
{
    // For waitpid, 0 and negative numbers mean groups or any child, so they could collect a child
    // that belongs to another caller.
    if (pid <= 0)
        return -1;
    int status = 0;
    pid_t rc;
    do
        rc = ::waitpid(pid_t(pid), &status, block ? 0 : WNOHANG);
    while (rc < 0 && errno == EINTR);
    // With WNOHANG, 0 means the child has not ended yet. A child ended by SIGKILL (9) gives 137
    // below.
    if (rc == 0)
        return std::nullopt;
    if (rc < 0)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Gives data, nothing yet, or the end. maxBytes must be above 0, since a read of 0 bytes returns 0
// and would look like the end.
PipeRead readPipe(int fd, qsizetype maxBytes)
{
    PipeRead result;
    if (fd < 0) {
        result.endOfFile = true;
        return result;
    }
    // Sized for the largest read first, then cut to the bytes that arrived.
    result.data.resize(maxBytes);
    ssize_t got;
    do
        got = ::read(fd, result.data.data(), size_t(maxBytes));
    while (got < 0 && errno == EINTR);
    if (got > 0) {
        result.data.resize(got);
        return result;
    }
    result.data.clear();
    // Nothing yet (EAGAIN) is not the end; a read error is.
    result.endOfFile = got == 0 || errno != EAGAIN;
    return result;
}

void closeDescriptor(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace platform
