/*
 * Hands callers the one installed host, or a shared fallback with the base class's default
 * answers.
 */
#include "panes/FileViewHost.h"

namespace {

FileViewHost* g_host = nullptr;

FileViewHost* defaultHost()
{
    static FileViewHost host;
    return &host;
}

} // namespace

FileViewHost* fileViewHost()
{
    return g_host ? g_host : defaultHost();
}

void setFileViewHost(FileViewHost* host)
{
    g_host = host;
}
