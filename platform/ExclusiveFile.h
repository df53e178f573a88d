#pragma once
// A new, empty file made under a name nobody else holds: creation fails when
// anything at all is there, a dangling link included, so the name is ours
// from that moment and nothing planted under it is ever written through.
#include <QString>

namespace platform {

// Creates the empty file (mode 0666 less the umask); 0, or the errno value
// of the failure (EEXIST when the name is taken).
int createNewFile(const QString& path);

// Removes a file made that way again; YES when nothing is left at the path.
bool removeNewFile(const QString& path);

} // namespace platform
