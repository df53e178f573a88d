/*
 * Returns the installed shell, or a do-nothing default while none is set.
 */
#include "jobs/JobShell.h"

namespace {

JobShell g_defaultShell;
JobShell* g_shell = nullptr;

} // namespace

JobShell& jobShell()
{
    return g_shell ? *g_shell : g_defaultShell;
}

void setJobShell(JobShell* shell)
{
    g_shell = shell;
}
