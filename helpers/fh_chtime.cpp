// fh_chtime PATH yyyy-MM-dd,HH:mm:ss
//
// Gives the item at PATH that local time as its access and modification
// time. Runs with administrator rights (through pkexec), so it changes
// exactly the item named: a symbolic link itself, never what it points to.
// Exit status 0 on success, 1 on any failure, 2 on wrong use.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Exactly "yyyy-MM-dd,HH:mm:ss", every field in range.
bool parseLocalTime(const char* text, struct tm& tm)
{
    if (std::strlen(text) != 19)
        return false;
    int year, month, day, hour, minute, second;
    char tail;
    if (std::sscanf(text, "%4d-%2d-%2d,%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &tail) != 6)
        return false;
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59
        || second > 60 || hour < 0 || minute < 0 || second < 0)
        return false;
    std::memset(&tm, 0, sizeof tm);
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Let the zone's rules decide summer time for that date.
    tm.tm_isdst = -1;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fh_chtime PATH yyyy-MM-dd,HH:mm:ss\n");
        return 2;
    }
    struct tm tm;
    if (!parseLocalTime(argv[2], tm)) {
        std::fprintf(stderr, "fh_chtime: not a date: %s\n", argv[2]);
        return 2;
    }
    const int day = tm.tm_mday;
    const time_t when = std::mktime(&tm);
    // mktime moves 31 February to March: refuse dates that do not exist.
    if (when == static_cast<time_t>(-1) || tm.tm_mday != day) {
        std::fprintf(stderr, "fh_chtime: not a date: %s\n", argv[2]);
        return 2;
    }
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = when;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (::utimensat(AT_FDCWD, argv[1], times, AT_SYMLINK_NOFOLLOW) != 0) {
        std::fprintf(stderr, "fh_chtime: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    return 0;
}
