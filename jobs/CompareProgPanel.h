#pragma once
// The progress window of a compare job: the two files' paths, one bar of
// bytes compared, and the common Pause and Cancel of every job panel. Its
// worker is compareFileContents. Once the window has closed, the result
// shows in a message box ("Same", "Different", or "ERROR"); a cancelled
// compare shows none.
//
// The shell starts one as it starts every job panel, with an Action whose
// sourcePath and targetPath are the two files' full paths:
//     auto* panel = new CompareProgPanel(mainWindow);
//     panel->showAttached();
//     panel->setAction(action);
//     panel->doWork();
#include "jobs/ActionPanel.h"

#include <atomic>

class QLabel;

class CompareProgPanel : public ActionPanel {
    Q_OBJECT
public:
    explicit CompareProgPanel(QWidget* mainWindow = nullptr);
    ~CompareProgPanel() override;

    // Shows the two paths, then the common start.
    void doWork() override;
    // Bytes compared of the file size, in percent; 0 until the size is known.
    double percentOfJob() const override;

    // Main thread, called by the worker while it waits. The size is known:
    // the bar runs from 0 to it.
    void prepareCompare();
    // The bar and the line "<left> of <total> left" in bytes.
    void updateTotal();

    // The compare's answer (CompareResult); CompareResultCancelled until the
    // worker has one.
    qint32 result() const { return result_.load(); }

    // The result's message box; nothing for a cancelled compare.
    static void showResult(qint32 result, const QString& first, const QString& second);

    QLabel* txtFile1 = nullptr;
    QLabel* txtFile2 = nullptr;

protected:
    void runJob() override;
    void closeEvent(QCloseEvent* event) override;

private:
    class EngineHost;

    std::atomic<qint32> result_;
    bool resultPosted_ = false;
};
