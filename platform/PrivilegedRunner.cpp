/*
 * Runs a helper program as a child process and exchanges requests with it over a socket pair, one
 * answer line for each request. The constructor spawns the command and blocks until the helper's
 * first line arrives; after that an open socket_ marks a usable session. A failed send, read or
 * parse closes the socket for good, so later requests answer -1 at once. A missing launcher or
 * helper still yields a session object, one built from an empty command. A factory, when set,
 * takes the place of all this in startPrivilegedSession, but not in startHelperSession.
 */
#include "platform/PrivilegedRunner.h"

#include "platform/NativeName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

QMutex g_seamMutex;
PrivilegedSessionFactory g_factory;

// The launcher that asks for the password: pkexec, from the system's own
// program folders only (never PATH or the working folder).
QString pkexecPath()
{
    // With no buffer, confstr returns the size it needs, or 0 when there is no value. The extra
    // byte then leaves an empty string, which the loop skips.
    const size_t length = ::confstr(_CS_PATH, nullptr, 0);
    std::vector<char> buffer(length + 1, 0);
    ::confstr(_CS_PATH, buffer.data(), buffer.size());
    for (const QByteArray& folder : QByteArray(buffer.data()).split(':')) {
        const QByteArray candidate = folder + "/pkexec";
        if (!folder.isEmpty() && ::access(candidate.constData(), X_OK) == 0)
            return fromNative(candidate);
    }
    return QString();
}

// The helper as a child process, talked to over one socket that is its
// standard input and output (a socket, so that writing to a helper that
// has died fails instead of raising SIGPIPE).
class HelperProcess : public PrivilegedSession {
public:
    explicit HelperProcess(const QStringList& command) { start(command); }
    // The socket has to be closed before the wait: waitpid has no time limit, and a helper still
    // waiting for input would block it forever.
    ~HelperProcess() override
    {
        if (socket_ >= 0)
            ::close(socket_); // the helper sees its input end and exits
        if (pid_ > 0)
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
    }

    int request(const QList<QByteArray>& fields) override
    {
        if (socket_ < 0)
            return -1;
        QByteArray message;
        // The fields "a" and "bc" go out as a, NUL, bc, NUL, NUL. A field that is refused returns
        // before anything is sent, so the session stays usable.
        for (const QByteArray& field : fields) {
            // A field can hold no NUL, and an empty one would end the request.
            if (field.isEmpty() || field.contains('\0'))
                return EINVAL;
            message += field;
            message += '\0';
        }
        message += '\0';
        if (!sendAll(message))
            return dead();
        QByteArray line;
        if (!readLine(line))
            return dead();
        // An answer that is not a number means the two sides no longer agree on where they are in
        // the exchange, so the session ends.
        bool ok = false;
        const int status = line.toInt(&ok);
        return ok ? status : dead();
    }

private:
    void start(const QStringList& command)
    {
        int pair[2];
        if (command.isEmpty() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return;
        // These arrays own the bytes argv points into and must stay unchanged until posix_spawn
        // returns.
        std::vector<QByteArray> words;
        for (const QString& word : command)
            words.push_back(toNative(word));
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Both ends of the pair are close-on-exec, but the copies made by dup2 are not, so the
        // helper keeps just descriptors 0 and 1 of it. The parent closes its own copy of that end
        // after the spawn; otherwise readLine would not see the stream end when the helper exits.
        posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
        pid_t pid = 0;
        const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pair[1]);
        if (error != 0) {
            ::close(pair[0]);
            return;
        }
        // Stored before the first read, so that the destructor collects the child even when it
        // never reports ready.
        pid_ = pid;
        socket_ = pair[0];
        // The helper's first line tells that it runs: pkexec ends without it
        // when the password was refused or no agent could ask.
        QByteArray line;
        if (!readLine(line) || line != "ready")
            dead();
    }

    // Leaves pid_ set, because the child still has to be collected by the destructor. Calling it
    // again does no more than return -1.
    int dead()
    {
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = -1;
        return -1;
    }

    bool sendAll(const QByteArray& bytes)
    {
        // A stream socket may take part of the data: if 6 of 10 bytes go out, the next send starts
        // at offset 6 with 4 left.
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(socket_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // Bytes after the newline stay in pending_ for the next call: "ready\n0\n" received at once
    // gives "ready" now and "0" next time. A stream that ends in the middle of a line gives false.
    bool readLine(QByteArray& line)
    {
        line.clear();
        for (;;) {
            const qsizetype end = pending_.indexOf('\n');
            if (end >= 0) {
                line = pending_.left(end);
                pending_.remove(0, end + 1);
                return true;
            }
            char buffer[256];
            const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            pending_.append(buffer, n);
        }
    }

    pid_t pid_ = -1;
    int socket_ = -1;
    QByteArray pending_;
};

} // namespace

std::unique_ptr<PrivilegedSession> startPrivilegedSession()
{
    PrivilegedSessionFactory factory;
    {
        // The factory is copied under the lock and called outside it, so a factory may itself call
        // the setter without a deadlock.
        QMutexLocker lock(&g_seamMutex);
        factory = g_factory;
    }
    if (factory)
        return factory();
    const QString pkexec = pkexecPath();
    if (pkexec.isEmpty())
        return std::make_unique<HelperProcess>(QStringList());
    return startHelperSession({pkexec});
}

std::unique_ptr<PrivilegedSession> startHelperSession(const QStringList& launcher)
{
    const QString helper = privilegedHelperPath(QStringLiteral("fh_jobhelper"));
    // Without this check the launcher would be started with an empty word as its program.
    if (helper.isEmpty())
        return std::make_unique<HelperProcess>(QStringList());
    return std::make_unique<HelperProcess>(launcher + QStringList{helper});
}

void setPrivilegedSessionFactoryForTesting(PrivilegedSessionFactory factory)
{
    QMutexLocker lock(&g_seamMutex);
    g_factory = std::move(factory);
}

QString privilegedHelperPath(const QString& toolName)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // From "/usr/bin" this gives "/usr/libexec/fernhollow/" plus the name; the installed tool wins
    // over one beside the program.
    const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/../libexec/fernhollow/") + toolName);
    if (QFileInfo(installed).isFile())
        return installed;
    const QString beside = programFolder + QLatin1Char('/') + toolName;
    if (QFileInfo(beside).isFile())
        return beside;
    return QString();
}

} // namespace platform
