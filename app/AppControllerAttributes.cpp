// The date, owner and permission commands for the selection, through the
// small dialogs, with the privileged runner for items the user does not own.
#include "app/AppController.h"

#include "dialogs/ChModPanel.h"
#include "dialogs/ChOwnPanel.h"
#include "dialogs/FileAttrPanel.h"
#include "jobs/AuthorizationCommand.h"
#include "jobs/FailureLog.h"
#include "panes/FileViewController.h"
#include "platform/FileAttributes.h"
#include "platform/FileStatus.h"
#include "platform/TrashMove.h"
#include "platform/UserDatabase.h"
#include "util/PathComponents.h"
#include "util/PathHelpers.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <optional>

namespace {

// The items the command acts on and the folder that holds them.
struct AttributeTarget {
    QString folder;
    QStringList paths;
    std::shared_ptr<FileData> first;
};

// The user may change the item without administrator rights.
bool ownsWritableItem(const QString& path)
{
    return canOverwriteFile(path) && fileOwnerID(path) == platform::currentUserId();
}

// One privileged runner for the whole command, made when first needed.
class PrivilegedRunnerOnce {
public:
    AuthorizationCommand& get()
    {
        if (!command_)
            command_.emplace();
        return *command_;
    }

private:
    std::optional<AuthorizationCommand> command_;
};

std::optional<AttributeTarget> attributeTarget(AppController& controller)
{
    FileViewController* active = controller.fileViewController();
    if (!active || !controller.fileViews())
        return std::nullopt;
    const std::vector<std::shared_ptr<FileData>> selection = controller.fileViews()->selectedItems(active);
    if (selection.empty())
        return std::nullopt;
    AttributeTarget target;
    target.folder = active->currentPath();
    target.first = selection.front();
    for (const std::shared_ptr<FileData>& item : selection)
        target.paths.append(pathtext::joinPath(target.folder, item->getFileName()));
    return target;
}

} // namespace

void AppController::cmdSetDateTime(QObject*)
{
    const std::optional<AttributeTarget> target = attributeTarget(*this);
    if (!target)
        return;
    FileAttrPanel panel(mainWindow);
    panel.showWindow();
    panel.dateOfItem->setDateTime(target->first->Date().toLocalTime());
    if (panel.runModalForWindow() != 1)
        return;
    // Whole seconds: the fraction is cut off.
    const qint64 seconds = panel.dateOfItem->dateTime().toSecsSinceEpoch();
    PrivilegedRunnerOnce privileged;
    for (const QString& path : target->paths) {
        if (ownsWritableItem(path))
            platform::setItemTimes(path, seconds);
        else
            privileged.get().changeDate(path, QDateTime::fromSecsSinceEpoch(seconds));
    }
    updateTabViewPath(target->folder);
}

void AppController::cmdChangeOwnership(QObject*)
{
    const std::optional<AttributeTarget> target = attributeTarget(*this);
    if (!target)
        return;
    ChOwnPanel panel(mainWindow);
    panel.initItemPath = target->paths.front();
    panel.showWindow();
    if (panel.runModalForWindow() != 1)
        return;
    const QString user = panel.selectedOwner();
    const QString group = panel.selectedGroup();
    // Only names the databases hold reach the tool that runs as root.
    if (!platform::userIdOfName(user) || !platform::groupIdOfName(group))
        return;
    PrivilegedRunnerOnce privileged;
    for (const QString& path : target->paths)
        privileged.get().changeOwnership(path, user, group);
}

void AppController::cmdChangePermission(QObject*)
{
    const std::optional<AttributeTarget> target = attributeTarget(*this);
    if (!target)
        return;
    ChModPanel panel(mainWindow);
    panel.showWindow();
    const std::array<QCheckBox*, 9> boxes = panel.checkBoxes();
    for (int who = 0; who < 3; ++who)
        for (int right = 0; right < 3; ++right)
            // Boxes run owner, group, others; the classes 2, 1, 0.
            boxes.at(who * 3 + right)->setChecked(target->first->getPermission(2 - who, right));
    panel.updateOcatalValue();
    if (panel.runModalForWindow() != 1)
        return;

    const quint32 permissions = panel.getOctalValue();
    QStringList failed;
    PrivilegedRunnerOnce privileged;
    for (const QString& path : target->paths) {
        // The dialog has no boxes for setuid, setgid and sticky: each item
        // keeps its own.
        quint32 mode = permissions;
        if (const std::optional<platform::FileStatus> status = platform::fileStatus(path))
            mode |= quint32(status->mode) & 07000;
        const bool done = ownsWritableItem(path) ? platform::setItemMode(path, mode) == 0
                                                 : privileged.get().changeMode(path, mode);
        if (!done)
            failed.append(path);
    }
    if (!failed.isEmpty())
        offerFailureLog(failureLogHeaderChange(), failed);
    updateTabViewPath(target->folder);
}
