#pragma once
// The console window: runs one external program (zip or unzip for the
// compress commands), shows what it prints while it runs, and at the end
// refreshes the views of the folder it worked in. It is not a file job: it
// is not in the shell's job list and holds no display-sleep hold.
//
// The shell drives it in this order:
//     auto* console = new ConsolePanel(mainWindow);
//     console->show();
//     console->setTitle(tr("Compress"), infoLine);
//     console->setUpdateDir(folder);
//     console->showAttached();
//     console->command(QStringLiteral("zip"), arguments, workingFolder);
// The window deletes itself when it closes. Main thread only.
#include "jobs/TaskWrapper.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class WaitWheel;

// A dialog, not a modal one: Return presses its button, and Escape asks as
// the button and the close box do.
class ConsolePanel : public QDialog, public TaskWrapperController {
    Q_OBJECT
public:
    // mainWindow: the window the console centres on and attaches to; may be
    // null.
    explicit ConsolePanel(QWidget* mainWindow = nullptr);
    ~ConsolePanel() override;

    // The window title and the information line (the command as the user
    // reads it).
    void setTitle(const QString& title, const QString& info);
    // The folder whose views are refreshed at the end; empty for none.
    void setUpdateDir(const QString& folder);
    // In front, attached above the main window.
    void showAttached();
    // Runs the program with the arguments (each passed as one word, no shell)
    // in the working folder. A bare program name is looked up only in the
    // system's standard executable folders. A console runs one program once.
    void command(const QString& program, const QStringList& arguments, const QString& workingFolder);

    // TaskWrapperController.
    void appendOutput(const QString& text) override;
    void processStarted() override;
    void processFinished() override;

    // Scrolls to the end of the text, on the next turn of the event loop.
    void scrollToVisible();

    // The setting behind the check box: "_closeConsolePanelWhenSuccess" in
    // the GlobalSettings store; absent means on.
    static bool closeWhenSuccessSetting();

    qint64 retCode = 0;
    QPlainTextEdit* resultsTextField = nullptr;
    WaitWheel* progIndicator = nullptr;
    QLabel* txtInfo = nullptr;
    QPushButton* buttonCancel = nullptr;
    QCheckBox* chkCloseWhenSuccess = nullptr;
    TaskWrapper* task = nullptr;
    bool bWorking = false;
    QString updateDir;

public Q_SLOTS:
    void cmdChkCloseWhenSuccess();
    void cmdOK();
    // While the program runs: suspends it and asks whether to cancel; Yes
    // stops it and closes the window once it has ended, No lets it go on.
    // Afterwards: closes the window.
    void cmdCancel();
    // Escape: closing goes through windowShouldClose like the close box.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Stops the program without telling anyone (quitting).
    void endProgram();
    bool windowShouldClose();
    void windowWillClose();
    void closeIfSucceeded();

    QPointer<QWidget> mainWindow_;
    QPointer<QWidget> attachedTo_;
    // The cancel question is up: the program may end meanwhile, but the
    // window stays until the question is answered.
    bool asking_ = false;
    bool closeWhenStopped_ = false;
    bool scrollPending_ = false;
    bool closed_ = false;
    bool applicationQuitting_ = false;
};
