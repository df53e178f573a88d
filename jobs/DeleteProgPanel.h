#pragma once
// The progress window of a delete or move-to-Trash job: the job's folder,
// then the item being handled, one bar that counts items, and the common
// Pause and Cancel of every job panel. Its worker is the DeleteEngine.
//
// The shell starts one as it starts every job panel:
//     auto* panel = new DeleteProgPanel(action->Type == ActionTypeTrash, mainWindow);
//     panel->showAttached();
//     panel->setAction(action);
//     panel->doWork();
// The panel closes and deletes itself once its worker has ended.
#include "jobs/ActionPanel.h"

class QLabel;

class DeleteProgPanel : public ActionPanel {
    Q_OBJECT
public:
    // isTrash: move the items to the Trash (ActionTypeTrash) instead of
    // deleting them.
    explicit DeleteProgPanel(bool isTrash = true, QWidget* mainWindow = nullptr);
    ~DeleteProgPanel() override;

    bool isTrash() const { return isTrash_; }

    // Shows the job's folder in the source line, then the common start.
    void doWork() override;

    // Main thread, called by the worker. Counting has finished: the bar runs
    // from 0 to the counted items.
    void prepareDelete();
    // The source line shows the text.
    void updateTitle(const QString& text);
    // The bar and the line "<left> of <total> left".
    void updateTotal();

    QLabel* sourceLine() const { return txtSource; }

protected:
    void runJob() override;
    std::optional<JobNotification> completionNotification() const override;
    QString failureLogHeader() const override;

    QLabel* txtSource = nullptr;

private:
    class EngineHost;

    const bool isTrash_;
    QWidget* mainWindow_;
};
