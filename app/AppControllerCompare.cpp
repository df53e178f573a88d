// The compare command: the selected file of the active view against the
// selected file of the opposite one, in a compare job.
#include "app/AppController.h"

#include "jobs/CompareProgPanel.h"
#include "panes/FileViewController.h"
#include "platform/FileStatus.h"
#include "util/MessageBox.h"

#include <QCoreApplication>

namespace {

// Two spellings of one file (a link, a second path) are the same file.
bool isSameFile(const QString& first, const QString& second)
{
    if (first == second)
        return true;
    const std::optional<platform::FileStatus> one = platform::fileStatus(first, platform::LinkMode::Follow);
    const std::optional<platform::FileStatus> two = platform::fileStatus(second, platform::LinkMode::Follow);
    return one && two && one->device == two->device && one->inode == two->inode;
}

} // namespace

void AppController::cmdCompare(QObject*)
{
    FileViewController* active = fileViewController();
    FileViewController* another = anotherFileViewController(active);
    if (!active || !another || !fileViews_)
        return;
    const std::vector<std::shared_ptr<FileData>> mine = fileViews_->selectedItems(active);
    const std::vector<std::shared_ptr<FileData>> theirs = fileViews_->selectedItems(another);
    if (mine.empty() || theirs.empty())
        return;
    const QString first = mine.front()->getFullPath();
    const QString second = theirs.front()->getFullPath();
    if (isSameFile(first, second)) {
        runMessageBox(MsgBoxIconWarning, tr("Information"), tr("These 2 files are same file in same location"),
                      MsgBoxTypeOK, 1);
        return;
    }
    auto action = std::make_shared<Action>();
    action->sourcePath = first;
    action->targetPath = second;
    auto* panel = new CompareProgPanel(mainWindow);
    panel->showAttached();
    panel->setAction(action);
    panel->doWork();
}
