#pragma once
// Work with administrator rights: one helper of ours (fh_jobhelper) started
// once through pkexec for a whole job, so the user is asked for the password
// at most once per job, whatever the job's number of privileged commands.
// The helper resolves every path itself without following links and acts on
// the folder it opened.
//
// Tests have neither a system bus nor a polkit agent: they replace the
// launcher (pkexec) by their own command, or the whole session by a fake.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {

class PrivilegedSession {
public:
    virtual ~PrivilegedSession() = default;
    // Sends one request (the command and its arguments, see fh_jobhelper)
    // and waits for the answer: 0 done, else the errno value of the failure
    // or the exit status of the tool the helper ran; -1 when the helper does
    // not run (the password was refused, no agent, no helper). Blocks the
    // calling thread; never call it on the main thread of a window that must
    // stay responsive.
    virtual int request(const QList<QByteArray>& fields) = 0;
};

// Starts the helper with administrator rights: pkexec asks for the password
// now. A session whose start failed answers -1 to every request, without
// asking again.
std::unique_ptr<PrivilegedSession> startPrivilegedSession();

// The helper started by the given launcher's words in place of pkexec (an
// empty list runs it directly, with the caller's own rights: what tests do).
std::unique_ptr<PrivilegedSession> startHelperSession(const QStringList& launcher);

// Test seam: every session comes from the factory; an empty function
// restores the real one.
using PrivilegedSessionFactory = std::function<std::unique_ptr<PrivilegedSession>()>;
void setPrivilegedSessionFactoryForTesting(PrivilegedSessionFactory factory);

// Where a helper tool shipped with the program lives: <prefix>/libexec/fernhollow
// when the program is installed under <prefix>/bin, else the program's own
// folder (the build tree). "" when the tool is in neither.
QString privilegedHelperPath(const QString& toolName);

} // namespace platform
