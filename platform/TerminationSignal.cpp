#include "platform/TerminationSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The write end of the self-pipe: a signal handler may only do
// async-signal-safe work, so it writes one byte and the event loop does the
// rest.
int signalWriteFd = -1;

void onSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a pending request; losing this byte is fine.
    [[maybe_unused]] const ssize_t written = ::write(signalWriteFd, &byte, 1);
    errno = savedErrno;
}

} // namespace

bool watchTerminationSignals(std::function<void()> handler)
{
    if (signalWriteFd >= 0 || !QCoreApplication::instance())
        return false;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return false;
    signalWriteFd = fds[0];
    const int readFd = fds[1];

    auto* notifier = new QSocketNotifier(readFd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [readFd, handler = std::move(handler)] {
        char buffer[16];
        while (::read(readFd, buffer, sizeof buffer) > 0) {
        }
        handler();
    });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = ::sigaction(SIGTERM, &action, nullptr) == 0;
    ok = ::sigaction(SIGINT, &action, nullptr) == 0 && ok;
    ok = ::sigaction(SIGHUP, &action, nullptr) == 0 && ok;
    return ok;
}

} // namespace platform
