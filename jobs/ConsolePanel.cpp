/*
 * Runs a program in a window of its own and shows its output. command starts a TaskWrapper;
 * processStarted, appendOutput and processFinished bring the window in line with the program, and
 * task and bWorking tell the other methods whether there is one and whether it still runs. A close
 * passes through closeEvent, which lets an idle window go and otherwise turns to cmdCancel, where
 * the program is suspended while the user is asked. After a confirmed cancel the window stays
 * until processFinished. When the application quits, the program is ended without a question.
 */
#include "jobs/ConsolePanel.h"

#include "jobs/ActionProgress.h"
#include "jobs/JobShell.h"
#include "model/ColorFont.h"
#include "model/GlobalSettings.h"
#include "util/MessageBox.h"
#include "util/SystemHelpers.h"
#include "util/WindowExtensions.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QString closeWhenSuccessKey = QStringLiteral("_closeConsolePanelWhenSuccess");

} // namespace

// The dialog gets no Qt parent, so the main window does not own it. It deletes itself on closing
// and must therefore be created with new.
ConsolePanel::ConsolePanel(QWidget* mainWindow)
    : QDialog(nullptr)
    , mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("ConsolePanel"));
    setAttribute(Qt::WA_DeleteOnClose);

    txtInfo = new QLabel(this);
    txtInfo->setObjectName(QStringLiteral("txtInfo"));
    txtInfo->setTextFormat(Qt::PlainText);
    txtInfo->setWordWrap(true);
    txtInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    txtInfo->setAccessibleName(tr("Command"));

    resultsTextField = new QPlainTextEdit(this);
    resultsTextField->setObjectName(QStringLiteral("resultsTextField"));
    resultsTextField->setReadOnly(true);
    resultsTextField->setUndoRedoEnabled(false);
    resultsTextField->setLineWrapMode(QPlainTextEdit::NoWrap);
    resultsTextField->setFont(appColorFont->fontDefault());
    resultsTextField->setMinimumSize(560, 280);
    resultsTextField->setAccessibleName(tr("Output"));
    // The output is drawn black, or light grey in dark mode: the page under
    // it follows, so it stays readable whatever the window's own colours.
    QPalette page = resultsTextField->palette();
    page.setColor(QPalette::Base, isDarkMode() ? QColor(0x1e, 0x1e, 0x1e) : QColor(Qt::white));
    resultsTextField->setPalette(page);

    progIndicator = new WaitWheel(this);
    progIndicator->setObjectName(QStringLiteral("progIndicator"));

    chkCloseWhenSuccess = new QCheckBox(tr("Close this window when the command succeeds"), this);
    chkCloseWhenSuccess->setObjectName(QStringLiteral("chkCloseWhenSuccess"));
    chkCloseWhenSuccess->setAccessibleName(chkCloseWhenSuccess->text());
    chkCloseWhenSuccess->setChecked(closeWhenSuccessSetting());
    // setChecked does not emit clicked, so loading the setting above does not write it back.
    connect(chkCloseWhenSuccess, &QCheckBox::clicked, this, &ConsolePanel::cmdChkCloseWhenSuccess);

    buttonCancel = new QPushButton(tr("Cancel"), this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setAccessibleName(buttonCancel->text());
    buttonCancel->setDefault(true);
    connect(buttonCancel, &QPushButton::clicked, this, &ConsolePanel::cmdCancel);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progIndicator);
    bottom->addWidget(chkCloseWhenSuccess);
    bottom->addStretch(1);
    bottom->addWidget(buttonCancel);

    auto* root = new QVBoxLayout(this);
    root->addWidget(txtInfo);
    root->addWidget(resultsTextField, 1);
    root->addLayout(bottom);

    adjustSize();
    centerIn(this, mainWindow_);

    // Quitting closes every window. The console then ends its program
    // rather than ask: nothing releases the window afterwards, and zip left
    // running would die of a broken pipe, leaving its unfinished archive.
    qApp->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ConsolePanel::endProgram);
}

// bWorking is cleared here as well, so a close that follows finds nothing running and asks
// nothing. A second call, from aboutToQuit after closeEvent, deletes a null pointer, which does
// nothing.
void ConsolePanel::endProgram()
{
    delete task;
    task = nullptr;
    bWorking = false;
}

bool ConsolePanel::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only noted and then handed on; closeEvent reads the flag when the window is
    // closed.
    if (watched == qApp && event->type() == QEvent::Quit)
        applicationQuitting_ = true;
    return QDialog::eventFilter(watched, event);
}

ConsolePanel::~ConsolePanel()
{
    // The wrapper stops its program; nothing of this window is told.
    if (task) {
        delete task;
        task = nullptr;
    }
}

// A setting that was never stored counts as on.
bool ConsolePanel::closeWhenSuccessSetting()
{
    return GlobalSettings::standardUserDefaults()->boolForKey(closeWhenSuccessKey).value_or(true);
}

void ConsolePanel::setTitle(const QString& title, const QString& info)
{
    setWindowTitle(title);
    txtInfo->setText(info);
}

void ConsolePanel::setUpdateDir(const QString& folder)
{
    updateDir = folder;
}

void ConsolePanel::showAttached()
{
    if (mainWindow_ && mainWindow_->window() != this) {
        attachedTo_ = mainWindow_->window();
        // winId makes the native window exist. Without it windowHandle could still be null, and
        // there would be nothing to attach.
        winId();
        attachedTo_->winId();
        if (QWindow* handle = windowHandle())
            handle->setTransientParent(attachedTo_->windowHandle());
    }
    show();
    raise();
    activateWindow();
}

void ConsolePanel::command(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    // One program per window: task is kept after the program has ended, because closeIfSucceeded
    // reads its status, so a later command is ignored even then.
    if (task)
        return;
    task = new TaskWrapper(this, QStringList{program} + arguments, workingFolder);
    task->startProcess();
}

void ConsolePanel::appendOutput(const QString& text)
{
    QTextCharFormat format;
    format.setFont(appColorFont->fontDefault());
    format.setForeground(isDarkMode() ? QColor(Qt::lightGray) : QColor(Qt::black));
    // A cursor of its own does the insertion. Moving the field's cursor to the end instead would
    // drop what the user has selected.
    QTextCursor end(resultsTextField->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text, format);
    scrollToVisible();
}

void ConsolePanel::scrollToVisible()
{
    // Once per turn of the event loop, however many pieces arrived.
    if (scrollPending_)
        return;
    scrollPending_ = true;
    // By the time this runs the scroll bar's maximum covers the pieces added meanwhile. With this
    // as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        scrollPending_ = false;
        QScrollBar* bar = resultsTextField->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

void ConsolePanel::processStarted()
{
    bWorking = true;
    progIndicator->show();
    progIndicator->startAnimation();
}

// bWorking must be cleared before any close() below, or closeEvent would ask about a program that
// has ended. After a confirmed cancel the window closes whatever the exit status; while the
// question is still up, the decision is left to cmdCancel.
void ConsolePanel::processFinished()
{
    bWorking = false;
    progIndicator->stopAnimation();
    progIndicator->hide();
    if (!updateDir.isEmpty())
        jobShell().refreshViewsMonitoringPath(updateDir);
    buttonCancel->setText(tr("Close"));
    buttonCancel->setAccessibleName(buttonCancel->text());
    if (closeWhenStopped_) {
        close();
        return;
    }
    if (!asking_)
        closeIfSucceeded();
}

void ConsolePanel::closeIfSucceeded()
{
    if (task && task->terminationStatus() == 0 && chkCloseWhenSuccess->isChecked())
        close();
}

void ConsolePanel::cmdChkCloseWhenSuccess()
{
    // Written to the store's file at its next synchronize.
    GlobalSettings::standardUserDefaults()->setBool(chkCloseWhenSuccess->isChecked(), closeWhenSuccessKey);
}

void ConsolePanel::cmdOK()
{
    retCode = 1;
    close();
}

// On an idle window the button simply closes, with retCode 0. Otherwise the program is held during
// the question and resumed on either answer; asking_ keeps a second click or close from putting up
// a second question.
void ConsolePanel::cmdCancel()
{
    if (!bWorking) {
        retCode = 0;
        close();
        return;
    }
    if (asking_)
        return;
    task->suspendProcess();
    asking_ = true;
    // The window can be deleted while the message box is up, so no member may be touched after it
    // until this pointer has been checked.
    const QPointer<ConsolePanel> alive(this);
    const int answer = runMessageBox(MsgBoxIconQuestion, tr("CANCEL"), tr("Do you really want to cancel this job ?"),
                                     MsgBoxTypeYesNo, 0);
    if (!alive)
        return;
    asking_ = false;
    task->resumeProcess();
    if (answer == 1) {
        // Read again, because the program may have ended during the question. In that case no
        // further processFinished is to come that could close the window.
        if (bWorking) {
            closeWhenStopped_ = true;
            task->stopProcess();
        } else {
            close();
        }
    } else if (!bWorking) {
        // It ended by itself while the question was up.
        closeIfSucceeded();
    }
}

// While the program runs the close is refused, whatever the user then answers; a confirmed cancel
// closes the window later, from processFinished.
bool ConsolePanel::windowShouldClose()
{
    if (!bWorking)
        return true;
    cmdCancel();
    return false;
}

// Undoes the tie to the main window that showAttached made. closed_ lets it act once and also
// spares a repeated close the question.
void ConsolePanel::windowWillClose()
{
    if (closed_)
        return;
    closed_ = true;
    attachedTo_ = nullptr;
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(nullptr);
}

// Escape arrives here. Sent through close(), it meets the same check in closeEvent as the close
// box.
void ConsolePanel::reject()
{
    close();
}

void ConsolePanel::closeEvent(QCloseEvent* event)
{
    // This must come before the check below: with bWorking cleared, windowShouldClose agrees, and
    // quitting is not held up by a question.
    if (applicationQuitting_)
        endProgram();
    if (!closed_ && !windowShouldClose()) {
        event->ignore();
        return;
    }
    windowWillClose();
    event->accept();
}
