// fh_jobhelper
//
// Carries out the privileged commands of one file job. It is started once
// per job through pkexec, so the user is asked for the password once, and
// ends when its standard input ends.
//
// It first writes "ready\n". Then it reads requests from standard input:
// each is a list of fields, every field ended by a NUL byte, and an empty
// field ends the request. It answers each with one line on standard output:
// the status as a decimal number, 0 when done, else the errno value of the
// failure or the exit status of the tool it ran.
//
//   copy SOURCE TARGET        a copy as "cp -a -f" makes it; an existing
//                             folder TARGET receives SOURCE under its own name
//   move SOURCE TARGET        a move as "mv -f" makes it, the same way
//   move-new SOURCE TARGET    a move to exactly TARGET that never replaces
//   delete PATH               removes the item and everything below it, on
//                             its own file system only
//   mode PATH OCTAL           the item's permission bits (never through a link)
//   mkdir PATH                a new folder
//   date PATH DATE            fh_chtime PATH DATE
//   owner PATH USER GROUP     fh_chown PATH USER GROUP
//
// Every PATH is absolute. The helper resolves the folder that holds it
// itself, refusing any symbolic link on the way (a folder swapped for a
// link while the password was asked cannot redirect it), and acts on that
// open folder: the tools it runs get the item as /proc/self/fd/N/NAME.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kMaxField = 1 << 16;
constexpr size_t kMaxFields = 8;

// A descriptor that closes itself.
struct Fd {
    int fd = -1;
    explicit Fd(int value = -1) : fd(value) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Opens a folder given by an absolute path, following no link at all.
int openNoLinks(const std::string& path)
{
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS)
        return fd >= 0 ? int(fd) : -errno;
    // No openat2 (kernels before 5.6): one component at a time.
    int current = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (current < 0)
        return -errno;
    size_t start = 1;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        const int next = ::openat(current, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(current);
        if (next < 0)
            return -(error == ENOTDIR ? ELOOP : error);
        current = next;
    }
    return current;
}

// An item named by path: its open parent folder and its name there.
struct Place {
    Fd parent;
    std::string name;

    // The item as the tools see it.
    std::string pinned() const { return "/proc/self/fd/" + std::to_string(parent.fd) + "/" + name; }
};

int resolve(const std::string& path, Place& place)
{
    std::string clean = path;
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    if (clean.empty() || clean[0] != '/')
        return EINVAL;
    const size_t slash = clean.rfind('/');
    place.name = clean.substr(slash + 1);
    if (place.name.empty() || place.name == "." || place.name == "..")
        return EINVAL;
    const int fd = openNoLinks(slash == 0 ? std::string("/") : clean.substr(0, slash));
    if (fd < 0)
        return -fd;
    place.parent.fd = fd;
    return 0;
}

// The target of a copy or move: inside TARGET when it is a folder (under the
// source's name), else TARGET itself.
int resolveTarget(const std::string& target, const Place& source, Place& place)
{
    const int folder = openNoLinks(target);
    if (folder >= 0) {
        place.parent.fd = folder;
        place.name = source.name;
        return 0;
    }
    return resolve(target, place);
}

std::string folderOfThisProgram()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    std::string path(buffer, size_t(n));
    return path.substr(0, path.rfind('/'));
}

// Runs a tool with the places' folders open in it; its output goes to our
// standard error, never into the answers.
int runTool(const std::string& tool, const std::vector<std::string>& arguments, const std::vector<const Place*>& places)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return errno;
    if (pid == 0) {
        for (const Place* place : places)
            ::fcntl(place->parent.fd, F_SETFD, 0);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0)
            ::dup2(null, 0);
        ::dup2(2, 1);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return errno;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

int copyOrMove(const std::vector<std::string>& fields, bool move, bool replace)
{
    Place source, target;
    if (int error = resolve(fields[1], source))
        return error;
    if (int error = replace ? resolveTarget(fields[2], source, target) : resolve(fields[2], target))
        return error;
    if (move) {
        const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
        if (::renameat2(source.parent.fd, source.name.c_str(), target.parent.fd, target.name.c_str(), flags) == 0)
            return 0;
        if (errno != EXDEV)
            return errno;
        // Across file systems the tool copies and then removes.
        return runTool("/bin/mv", {replace ? "-f" : "-n", "-T", "--", source.pinned(), target.pinned()},
                       {&source, &target});
    }
    return runTool("/bin/cp", {"-a", "-f", "-T", "--", source.pinned(), target.pinned()}, {&source, &target});
}

int changeMode(const std::string& path, const std::string& octal)
{
    char* end = nullptr;
    const unsigned long mode = std::strtoul(octal.c_str(), &end, 8);
    if (octal.empty() || *end != 0 || mode > 07777)
        return EINVAL;
    Place place;
    if (int error = resolve(path, place))
        return error;
    Fd item(::openat(place.parent.fd, place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (item.fd < 0)
        return errno;
    struct stat st;
    if (::fstat(item.fd, &st) != 0)
        return errno;
    // chmod would change what the link points to.
    if (S_ISLNK(st.st_mode))
        return ELOOP;
    const std::string magic = "/proc/self/fd/" + std::to_string(item.fd);
    return ::chmod(magic.c_str(), mode_t(mode)) == 0 ? 0 : errno;
}

int handle(const std::vector<std::string>& fields)
{
    const std::string& op = fields[0];
    const size_t count = fields.size();
    if ((op == "copy" || op == "move" || op == "move-new") && count == 3)
        return copyOrMove(fields, op != "copy", op != "move-new");
    if (op == "delete" && count == 2) {
        Place place;
        if (int error = resolve(fields[1], place))
            return error;
        return runTool("/bin/rm", {"-r", "-f", "--one-file-system", "--", place.pinned()}, {&place});
    }
    if (op == "mode" && count == 3)
        return changeMode(fields[1], fields[2]);
    if (op == "mkdir" && count == 2) {
        Place place;
        if (int error = resolve(fields[1], place))
            return error;
        return ::mkdirat(place.parent.fd, place.name.c_str(), 0755) == 0 ? 0 : errno;
    }
    if ((op == "date" && count == 3) || (op == "owner" && count == 4)) {
        Place place;
        if (int error = resolve(fields[1], place))
            return error;
        std::vector<std::string> arguments{place.pinned()};
        arguments.insert(arguments.end(), fields.begin() + 2, fields.end());
        const std::string tool = folderOfThisProgram() + (op == "date" ? "/fh_chtime" : "/fh_chown");
        return runTool(tool, arguments, {&place});
    }
    return EINVAL;
}

// One request, or false when the input has ended (or is not ours).
bool readRequest(std::vector<std::string>& fields)
{
    fields.clear();
    std::string field;
    for (;;) {
        const int c = std::getchar();
        if (c == EOF)
            return false;
        if (c != 0) {
            if (field.size() >= kMaxField)
                return false;
            field.push_back(char(c));
            continue;
        }
        if (field.empty())
            return !fields.empty();
        if (fields.size() >= kMaxFields)
            return false;
        fields.push_back(field);
        field.clear();
    }
}

} // namespace

int main()
{
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<std::string> fields;
    while (readRequest(fields)) {
        std::printf("%d\n", handle(fields));
        std::fflush(stdout);
    }
    return 0;
}
