// fh_chown PATH USER GROUP
//
// Gives the item at PATH the named owner and group. Runs with administrator
// rights (through pkexec), so it changes exactly the item named: a symbolic
// link itself, never what it points to. Exit status 0 on success, 1 on any
// failure, 2 on wrong use.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: fh_chown PATH USER GROUP\n");
        return 2;
    }
    const char* path = argv[1];
    const struct passwd* user = ::getpwnam(argv[2]);
    if (!user) {
        std::fprintf(stderr, "fh_chown: unknown user: %s\n", argv[2]);
        return 1;
    }
    const uid_t uid = user->pw_uid;
    const struct group* group = ::getgrnam(argv[3]);
    if (!group) {
        std::fprintf(stderr, "fh_chown: unknown group: %s\n", argv[3]);
        return 1;
    }
    if (::lchown(path, uid, group->gr_gid) != 0) {
        std::fprintf(stderr, "fh_chown: %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    return 0;
}
