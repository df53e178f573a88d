#include "dialogs/NameMask.h"

#include "platform/NativeName.h"

#include <QChar>

namespace {

void foldInPlace(std::u32string& text)
{
    for (char32_t& c : text)
        c = c < 0x80 ? ((c >= 'A' && c <= 'Z') ? c + 32 : c) : QChar::toCaseFolded(c);
}

} // namespace

NameMask::NameMask(const QString& mask)
{
    const QString wrapped = mask.contains(QLatin1Char('*')) ? mask : QLatin1Char('*') + mask + QLatin1Char('*');
    // Through the native bytes, so a mask that holds a name's stray byte
    // matches that byte.
    const QByteArray bytes = platform::toNative(wrapped);
    platform::appendNativeCodePoints(bytes.constData(), bytes.size(), mask_);
    foldInPlace(mask_);
}

bool NameMask::matches(const char* name, qsizetype length, std::u32string& scratch) const
{
    scratch.clear();
    platform::appendNativeCodePoints(name, length, scratch);
    foldInPlace(scratch);
    return matchesFolded(scratch);
}

bool NameMask::matches(const QString& name) const
{
    const QByteArray bytes = platform::toNative(name);
    std::u32string scratch;
    return matches(bytes.constData(), bytes.size(), scratch);
}

bool NameMask::matchesFolded(const std::u32string& name) const
{
    // Greedy with one step back to the last star: each star only ever
    // widens, so this takes time proportional to the product of the lengths
    // at worst and is linear for the usual masks.
    const std::size_t n = name.size();
    const std::size_t m = mask_.size();
    std::size_t s = 0;
    std::size_t p = 0;
    std::size_t starP = std::u32string::npos;
    std::size_t starS = 0;
    while (s < n) {
        if (p < m && mask_[p] == U'*') {
            starP = p++;
            starS = s;
        } else if (p < m && (mask_[p] == U'?' || mask_[p] == name[s])) {
            ++p;
            ++s;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            s = ++starS;
        } else {
            return false;
        }
    }
    while (p < m && mask_[p] == U'*')
        ++p;
    return p == m;
}
