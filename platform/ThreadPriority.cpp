/*
 * Reads and raises the calling thread's nice value through its kernel thread id.
 */
#include "platform/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

id_t currentThreadId() { return id_t(::syscall(SYS_gettid)); }

} // namespace

int currentThreadNiceValue()
{
    // -1 is a valid nice value, so only errno, cleared beforehand, tells it from a failure.
    errno = 0;
    const int value = ::getpriority(PRIO_PROCESS, currentThreadId());
    return errno == 0 ? value : 0;
}

void lowerCurrentThreadPriority(int niceIncrement)
{
    ::setpriority(PRIO_PROCESS, currentThreadId(), std::min(19, currentThreadNiceValue() + niceIncrement));
}

} // namespace platform
