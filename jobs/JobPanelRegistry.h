#pragma once
// What a job panel needs from the application shell: its list of open job
// panels and the toolbar's job indicator. The shell installs its own registry
// at start-up; until then (and in tests of the jobs layer) the do-nothing one
// answers. Main thread only.
class ActionPanel;

class JobPanelRegistry {
public:
    virtual ~JobPanelRegistry() = default;

    // The shell's job list (listFileJobWindows): a shown panel is added, a
    // closing panel removes itself.
    virtual void addFileJobPanel(ActionPanel* panel) {}
    virtual void removeFileJobPanel(ActionPanel* panel) {}
    // Refresh the toolbar's job indicator from the open panels.
    virtual void updateFileJobIndicator() {}
};

// Never null.
JobPanelRegistry& jobPanelRegistry();
// The registry stays owned by the caller; null restores the do-nothing one.
void setJobPanelRegistry(JobPanelRegistry* registry);
