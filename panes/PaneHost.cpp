/*
 * Keeps one process-wide host pointer and falls back to a static default PaneHost.
 */
#include "panes/PaneHost.h"

namespace {

PaneHost* g_host = nullptr;

PaneHost* defaultHost()
{
    static PaneHost host;
    return &host;
}

} // namespace

PaneHost* paneHost()
{
    return g_host ? g_host : defaultHost();
}

void setPaneHost(PaneHost* host)
{
    g_host = host;
}
