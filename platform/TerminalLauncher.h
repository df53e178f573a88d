#pragma once
// Opening a terminal in a folder, and noticing when it ends so the main
// window can come back.
//
// The terminal is x-terminal-emulator from the system's standard folders
// (never PATH), started detached: a session of its own, no argument, the
// folder as its working folder and $PWD, nothing of ours inherited. It is
// never waited for, and it outlives this program. Its end is noticed through
// a process descriptor on the main loop.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QSocketNotifier;
class QTimer;

namespace platform {

// The terminal program's path; "" when the system has none.
QString terminalProgramPath();
// Test seam: the program started in place of the terminal ("" restores it).
void setTerminalProgramForTesting(const QString& program);

class TerminalWatcher : public QObject {
    Q_OBJECT
public:
    // A terminal that ends sooner than this after its start handed its
    // window to a terminal server, whose end we cannot see.
    static constexpr qint64 kHandOverMs = 1000;

    // Starts the terminal in the folder and watches it. Null when it did not
    // start (no terminal program, the folder is gone). The watcher deletes
    // itself once the terminal has ended and been collected.
    static QPointer<TerminalWatcher> start(const QString& folder);
    ~TerminalWatcher() override;

    // From now on the terminal's end is not reported; it is still collected.
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }
    qint64 pid() const { return pid_; }

    // Test seam: milliseconds of a steady clock (empty restores the real one).
    static void setClockForTesting(std::function<qint64()> clock);

Q_SIGNALS:
    // The terminal ended kHandOverMs or more after its start, and the watch
    // was not cancelled.
    void terminalClosed();

private:
    TerminalWatcher(qint64 pid, int pidfd);
    void collect();

    qint64 pid_ = -1;
    int pidfd_ = -1;
    qint64 startedMs_ = 0;
    bool cancelled_ = false;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* poll_ = nullptr;
};

} // namespace platform
