// The find window from the shell's side: the command that shows it, and
// what the window asks of the shell (the active view, icons, the file
// pasteboard, the system preview and the user's keys).
#include "app/AppController.h"

#include "app/FilePasteboard.h"
#include "app/MainWindow.h"
#include "dialogs/SearchPanel.h"
#include "panes/FileViewController.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QMenuBar>

namespace {

// The month before now that each showing presets.
constexpr qint64 kPresetSeconds = 2678400;

class SearchShell : public SearchPanelHost {
public:
    explicit SearchShell(AppController* controller) : controller_(controller) {}

    FileViewController* fileViewController() override { return controller_->fileViewController(); }

    QImage iconForFile(const QString& path) override
    {
        FileViewController* view = controller_->fileViewController();
        if (!view && controller_->leftPane)
            view = controller_->leftPane->fileViewController();
        return view ? view->rowIconForFile(path) : QImage();
    }

    void writeFileList(const QStringList& paths, bool cut) override { writeFileListToClipboard(paths, cut); }

    // The system preview comes with the preview window and its command.
    bool hasQuickLook() override { return AppController::isCommandAvailable(QStringLiteral("cmdView:")); }
    void showQuickLookPath(const QString& path, QWidget* owner) override
    {
        controller_->showQuickLookPath(path, owner);
    }
    void setQuickLookItemPath(const QString& path) override { controller_->setQuickLookItemPath(path); }
    void hideQuickLook() override { controller_->hideQuickLook(); }

    QList<QKeySequence> shortcutsFor(const QString& action) override
    {
        if (!controller_->window)
            return {};
        for (const QAction* item : controller_->window->menuBar()->findChildren<QAction*>())
            if (item->objectName() == action && !item->shortcuts().isEmpty())
                return item->shortcuts();
        return {};
    }

private:
    AppController* controller_;
};

} // namespace

void AppController::cmdSearch(QObject*)
{
    auto* panel = qobject_cast<SearchPanel*>(searchPanel.data());
    if (!panel) {
        panel = new SearchPanel(std::make_unique<SearchShell>(this), window);
        searchPanel = panel;
    }
    FileViewController* active = fileViewController();
    panel->showWindow();
    if (active)
        panel->cbLocation->setEditText(active->currentPath());
    const QDateTime now = QDateTime::currentDateTime();
    panel->fromDate->setDateTime(now.addSecs(-kPresetSeconds));
    panel->toDate->setDateTime(now);
}
