#pragma once
// Korean text in the Windows code page (CP949, a superset of EUC-KR) turned
// into UTF-8 by glibc's iconv, for matching text in files written on systems
// that still store Korean that way.
#include <cstddef>
#include <string>

namespace platform {

// A quick test of the byte structure alone: every byte above 127 starts a
// pair whose second byte the code page allows after it. Cheap, and never
// stricter than the converter, so a NO settles it without iconv; a YES still
// needs decode().
bool mayBeCp949(const char* bytes, std::size_t length);

// One converter per thread of use; not shareable between threads.
class Cp949Decoder {
public:
    Cp949Decoder();
    ~Cp949Decoder();
    Cp949Decoder(const Cp949Decoder&) = delete;
    Cp949Decoder& operator=(const Cp949Decoder&) = delete;

    // The whole text as UTF-8 in out (replaced). NO when any part of it is
    // not CP949, or the converter is missing; out is then unspecified.
    bool decode(const char* bytes, std::size_t length, std::string& out);

private:
    void* cd_;
};

} // namespace platform
