/*
 * Hands out the installed registry, or a built-in do-nothing one while the pointer is null.
 */
#include "jobs/JobPanelRegistry.h"

namespace {

JobPanelRegistry g_defaultRegistry;
JobPanelRegistry* g_registry = nullptr;

} // namespace

JobPanelRegistry& jobPanelRegistry()
{
    return g_registry ? *g_registry : g_defaultRegistry;
}

void setJobPanelRegistry(JobPanelRegistry* registry)
{
    g_registry = registry;
}
