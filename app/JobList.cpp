/*
 * Turns a list of panel facts into the state of the job indicator, and counts quick clicks against
 * a time window that opens at the first one.
 */
#include "app/JobList.h"

#include <QCoreApplication>

namespace {

constexpr int clicksToSwitchAnimation = 5;
constexpr double clickWindowSeconds = 1.0;

} // namespace

bool needToShowFileJobTools(const QList<JobPanelFacts>& panels)
{
    for (const JobPanelFacts& panel : panels)
        if (!panel.attachedToMainWindow)
            return true;
    return false;
}

FileJobIndicatorState fileJobIndicatorState(const QList<JobPanelFacts>& panels)
{
    FileJobIndicatorState state;
    // Leaving here also keeps the mean below from dividing by zero.
    if (panels.isEmpty())
        return state;
    state.shown = needToShowFileJobTools(panels);
    double sum = 0.0;
    for (const JobPanelFacts& panel : panels)
        sum += panel.percentOfJob;
    state.value = sum / double(panels.size());
    state.label = QCoreApplication::translate("AppController", "%1 File Job Running...").arg(panels.size());
    return state;
}

bool BringAllClickCounter::countClick(double now)
{
    if (firstClick_ == 0.0) {
        firstClick_ = now;
        clicks_ = 1;
        return false;
    }
    // After a first click at 10.0, a click at 11.0 closes the window and is not itself counted.
    if (now - firstClick_ >= clickWindowSeconds) {
        firstClick_ = 0.0;
        return false;
    }
    if (++clicks_ >= clicksToSwitchAnimation) {
        firstClick_ = 0.0;
        return true;
    }
    return false;
}
