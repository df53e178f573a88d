#pragma once
// Runs one external program for the console window and hands its output to
// the window as it arrives.
//
// The program runs in a session and process group of its own with no
// terminal and standard input from /dev/null, so a question it asks meets
// the end of its input at once. Standard output and standard error share one
// pipe, read on the main thread whenever it holds data, and are decoded as
// UTF-8 across reads: a character split between two reads arrives whole, and
// bytes that are not UTF-8 show as U+FFFD. Suspend, resume and stop signal
// the whole group. Main thread only.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>

class QSocketNotifier;

// What the program's runner reports to the window that shows it.
class TaskWrapperController {
public:
    virtual ~TaskWrapperController() = default;
    virtual void appendOutput(const QString& text) = 0;
    virtual void processStarted() = 0;
    virtual void processFinished() = 0;
};

// UTF-8 decoding of a byte stream that arrives in pieces.
class Utf8StreamDecoder {
public:
    // The text of the bytes so far; the bytes of a character that has not
    // fully arrived are kept for the next call.
    QString decode(const QByteArray& bytes);
    // The end of the stream: what is kept (a cut-off character) shows as
    // U+FFFD.
    QString finish();

private:
    QByteArray pending_;
};

class TaskWrapper : public QObject {
    Q_OBJECT
public:
    // arguments: the program first, then its arguments. A program without a
    // "/" is looked up only in the system's standard executable folders; one
    // with a "/" must be an absolute path.
    TaskWrapper(TaskWrapperController* controller, const QStringList& arguments, const QString& workingFolder,
                QObject* parent = nullptr);
    // Releasing a running wrapper stops its program (and waits for it).
    ~TaskWrapper() override;

    // Tells the controller processStarted, then starts the program. When it
    // cannot start, the reason goes to appendOutput and processFinished
    // follows at once, with status -1.
    void startProcess();
    // Stops reading, ends the program's group (SIGTERM, then SIGKILL after
    // killDelayMs) unless it has ended already, and once the program has
    // been collected tells the controller processFinished. Returns at once.
    void stopProcess();
    void suspendProcess();
    void resumeProcess();

    // The exit status once finished (128 + signal number for a program a
    // signal ended); -1 before, and when the program could not start.
    qint32 terminationStatus() const { return status_; }
    // The program's process id, also its process group's; -1 when none.
    qint64 processId() const { return pid_; }
    bool isRunning() const { return state_ == State::Running || state_ == State::Stopping; }

    const QStringList& arguments() const { return arguments_; }
    // The executable that was started (resolved from the first argument).
    const QString& launchPath() const { return launchPath_; }

    static constexpr int killDelayMs = 2000;

private:
    enum class State { Idle, Running, Stopping, Finished };

    // The pipe holds data or has ended (getData:).
    void getData();
    void pollStopped();
    void finish(int status);
    void closeOutput();

    TaskWrapperController* controller_;
    QStringList arguments_;
    QString workingFolder_;
    QString launchPath_;
    State state_ = State::Idle;
    qint64 pid_ = -1;
    int outputFd_ = -1;
    qint32 status_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    Utf8StreamDecoder decoder_;
    QTimer stopTimer_;
    QElapsedTimer stopClock_;
    bool killed_ = false;
    // Set once the program itself has been collected.
    std::optional<int> exitStatus_;
};
