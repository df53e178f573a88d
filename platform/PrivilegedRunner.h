#pragma once
// Runs one program with administrator rights and waits for it.
//
// The desktop's answer is pkexec, given the program and each argument as
// separate words (no shell, no command text). polkit's agent asks for the
// password. Tests have neither a system bus nor an agent, so they install a
// runner of their own.
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// The program's exit status: the tool's own, or pkexec's 126 (the request
// was dismissed) or 127 (not authorized, no agent). -1 when nothing could be
// started. Blocks the calling thread until the program has ended; never call
// it on the main thread of a window that must stay responsive.
int runPrivileged(const QString& program, const QStringList& arguments);

using PrivilegedRunnerFunction = std::function<int(const QString& program, const QStringList& arguments)>;
// A test's stand-in; an empty function returns to pkexec.
void setPrivilegedRunner(PrivilegedRunnerFunction runner);

// Where a helper tool shipped with the program lives: <prefix>/libexec/fernhollow
// when the program is installed under <prefix>/bin, else the program's own
// folder (the build tree). "" when the tool is in neither.
QString privilegedHelperPath(const QString& toolName);

} // namespace platform
