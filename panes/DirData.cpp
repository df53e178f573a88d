#include "panes/DirData.h"

#include "model/Settings.h"
#include "platform/NativeName.h"
#include "util/PathComponents.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

quint64 nextSerial()
{
    static quint64 serial = 0;
    return ++serial;
}

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// The whole link text, however long: readlink is asked again with a larger
// buffer while it fills the one it was given.
bool readLinkText(int folder, const char* name, std::string& text)
{
    std::size_t size = 256;
    for (;;) {
        text.resize(size);
        const ssize_t length = ::readlinkat(folder, name, text.data(), size);
        if (length < 0)
            return false;
        if (std::size_t(length) < size) {
            text.resize(std::size_t(length));
            return true;
        }
        size *= 2;
    }
}

// A symbolic link counts as a folder when what its text names is one; a
// relative text is taken from the link's own folder, and the item it names is
// looked at without following it further.
bool linkNamesFolder(int folder, const char* name)
{
    std::string text;
    if (!readLinkText(folder, name, text) || text.empty())
        return false;
    struct stat target {};
    const int base = text.front() == '/' ? AT_FDCWD : folder;
    if (::fstatat(base, text.c_str(), &target, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISDIR(target.st_mode);
}

bool isChildFolder(int folder, const struct dirent* entry)
{
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
        struct stat status {};
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_DIR)
        return true;
    return type == DT_LNK && linkNamesFolder(folder, entry->d_name);
}

} // namespace

DirData::DirData(const QString& path, DirData* parent)
    : relativePath_(path == QLatin1String("/") ? path : pathtext::lastComponent(path))
    , parent_(parent)
    , serial_(nextSerial())
{
}

DirData::~DirData() = default;

DirData* DirData::rootItem()
{
    static DirData root(QStringLiteral("/"), nullptr);
    return &root;
}

QString DirData::fullPath() const
{
    if (!parent_)
        return relativePath_;
    return pathtext::joinPath(parent_->fullPath(), relativePath_);
}

const std::vector<std::unique_ptr<DirData>>& DirData::children()
{
    if (!read_)
        adoptChildren(readChildNames(platform::toNative(fullPath()), appSettings->isShowingHiddenItems()));
    return children_;
}

void DirData::refresh()
{
    forgetChildren();
    children();
}

qsizetype DirData::numberOfChildren() { return qsizetype(children().size()); }

DirData* DirData::childAtIndex(qsizetype index)
{
    const auto& list = children();
    return index >= 0 && index < qsizetype(list.size()) ? list[std::size_t(index)].get() : nullptr;
}

DirData* DirData::childNamed(const QString& name) const
{
    for (const std::unique_ptr<DirData>& child : children_)
        if (child->relativePath_ == name)
            return child.get();
    return nullptr;
}

std::vector<QString> DirData::readChildNames(const QByteArray& nativePath, bool showHidden)
{
    std::vector<QString> names;
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        std::fprintf(stderr, "cannot open directory: %s\n", nativePath.constData());
        return names;
    }
    const int folder = ::dirfd(dir);
    while (const struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (isDotOrDotDot(name) || (!showHidden && name[0] == '.'))
            continue;
        if (isChildFolder(folder, entry))
            names.push_back(platform::fromNative(name, qsizetype(std::strlen(name))));
    }
    ::closedir(dir);
    return names;
}

void DirData::adoptChildren(const std::vector<QString>& names)
{
    children_.clear();
    children_.reserve(names.size());
    for (const QString& name : names) {
        // An entry's name holds no "/": it is its own last component.
        auto child = std::make_unique<DirData>(name, this);
        child->indexInParent_ = qsizetype(children_.size());
        children_.push_back(std::move(child));
    }
    read_ = true;
}

void DirData::forgetChildren()
{
    children_.clear();
    read_ = false;
}
