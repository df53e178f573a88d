#pragma once
// What the shell makes of its open job panels: the toolbar's job indicator
// (shown only while some panel has left the main window, its bar the mean
// progress, its label the number of jobs), and the click counter behind the
// bring-to-front command, whose five quick clicks on an idle indicator
// switch the file-job animation. Kept apart from the windows so it runs
// headless; the controller gathers the facts.
#include <QList>
#include <QString>

// One open job panel as the indicator sees it.
struct JobPanelFacts {
    double percentOfJob = 0.0;
    // The panel is a child of the main window (it leaves it when minimised).
    bool attachedToMainWindow = true;
};

struct FileJobIndicatorState {
    // The indicator's toolbar item is in the toolbar.
    bool shown = false;
    // The bar, 0 to 100.
    double value = 0.0;
    QString label;
};

// YES when at least one panel is not attached to the main window.
bool needToShowFileJobTools(const QList<JobPanelFacts>& panels);

// No panel: hidden, 0, no label. Otherwise shown by needToShowFileJobTools,
// the mean progress of every panel (paused ones included) and
// "<n> File Job Running...".
FileJobIndicatorState fileJobIndicatorState(const QList<JobPanelFacts>& panels);

// Counts the clicks of the bring-to-front command that found nothing to
// bring. Time in seconds, from any fixed origin after 0.
class BringAllClickCounter {
public:
    // YES on the fifth click within one second of the first: switch the
    // animation. A click a second or more after the first only starts over.
    bool countClick(double now);

private:
    double firstClick_ = 0.0; // 0: no click counted
    int clicks_ = 0;
};
