#pragma once
// What the job windows ask of the application shell beyond its job list:
// refreshing the views of a folder a job or a command changed, showing a
// folder in the other pane, and switching the file-job animation. The shell installs its
// own at start-up; until then (and in tests of the jobs layer) the
// do-nothing one answers. Main thread only.
#include <QString>

class JobShell {
public:
    virtual ~JobShell() = default;

    // Reloads every file view showing the folder (updateTabViewPath:).
    virtual void updateTabViewPath(const QString& folder) {}
    // Every view watching the folder reloads after its usual short delay
    // (refreshViewsMonitoringPath); the console asks for it after a command.
    virtual void refreshViewsMonitoringPath(const QString& folder) {}
    // The folder tree, when shown, re-reads the folder.
    virtual void refreshTreeFolder(const QString& folder) {}
    // The opposite pane's current view shows the folder (openPathAtAnotherPane:).
    virtual void openPathAtAnotherPane(const QString& folder) {}
    // Switches currentFileJobAniImage to the next animation set
    // (cmdChangeFileJobAniImage:).
    virtual void changeFileJobAniImage() {}
};

// Never null.
JobShell& jobShell();
// The shell stays owned by the caller; null restores the do-nothing one.
void setJobShell(JobShell* shell);
