#pragma once
// A name mask of the find window: the whole name must match, "?" stands for
// one character, "*" for any run of characters including none, letters
// match without regard to case (full Unicode case folding), and every other
// character stands for itself ("[" and "\" included). A mask without "*" is
// found anywhere in the name: it is wrapped as "*mask*".
#include <QString>
#include <string>

class NameMask {
public:
    // The mask as typed; it is wrapped here when it has no "*".
    explicit NameMask(const QString& mask);

    // The name's native bytes; scratch is reused between calls so a walk
    // allocates nothing per name.
    bool matches(const char* name, qsizetype length, std::u32string& scratch) const;
    bool matches(const QString& name) const;

private:
    bool matchesFolded(const std::u32string& name) const;

    std::u32string mask_;
};
