#pragma once
// Reading the small text files of /proc, which report a size of 0 and are
// read to their end. The gauges read two of them every 1.5 seconds for the
// life of the program, so a reader keeps its descriptor and its buffer: a
// read is then one seek and one or two reads, with nothing allocated.
#include <QString>
#include <string>

namespace platform {

class ProcFileReader {
public:
    ProcFileReader() = default;
    ProcFileReader(const ProcFileReader&) = delete;
    ProcFileReader& operator=(const ProcFileReader&) = delete;
    ~ProcFileReader();

    // The whole file again into text(); false when it cannot be opened or
    // read. Files under /proc stay open between reads; any other file (a
    // test's fixture) is opened each time, so a removed one fails.
    bool read(const QString& path);
    // NUL-terminated, as std::string is.
    const std::string& text() const { return text_; }

private:
    void close();

    QString path_;
    int fd_ = -1;
    std::string text_;
};

// The number at p and the position after it, skipping blanks before it;
// nothing taken (p itself back) when no digit follows.
const char* parseUnsigned(const char* p, unsigned long long& value);

} // namespace platform
