/*
 * Reads a whole file into a reused buffer and parses numbers out of such text. The descriptor
 * survives from one read to the next only for the same path under /proc and after a read without
 * error.
 */
#include "platform/ProcFile.h"

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

ProcFileReader::~ProcFileReader() { close(); }

void ProcFileReader::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool ProcFileReader::read(const QString& path)
{
    const bool keep = path.startsWith(QLatin1String("/proc/"));
    if (path != path_ || !keep)
        close();
    path_ = path;
    if (fd_ < 0)
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    else if (::lseek(fd_, 0, SEEK_SET) != 0)
        close();
    if (fd_ < 0)
        return false;
    text_.clear();
    if (text_.capacity() < 4096)
        text_.reserve(4096);
    bool ok = true;
    for (;;) {
        const size_t used = text_.size();
        text_.resize(text_.capacity());
        const ssize_t n = ::read(fd_, text_.data() + used, text_.size() - used);
        if (n <= 0) {
            text_.resize(used);
            ok = n == 0;
            break;
        }
        text_.resize(used + size_t(n));
        // A full buffer would make the next read ask for 0 bytes and mistake the answer for the
        // end of the file.
        if (text_.size() == text_.capacity())
            text_.reserve(text_.capacity() * 2);
    }
    if (!ok || !keep)
        close();
    return ok;
}

const char* parseUnsigned(const char* p, unsigned long long& value)
{
    const char* q = p;
    while (*q == ' ' || *q == '\t')
        ++q;
    // strtoull would accept a sign and turn "-5" into a huge value, so a digit is required first.
    if (!std::isdigit(static_cast<unsigned char>(*q)))
        return p;
    char* end = nullptr;
    value = std::strtoull(q, &end, 10);
    return end;
}

} // namespace platform
