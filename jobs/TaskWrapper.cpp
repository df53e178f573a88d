/*
 * Takes one child process from Idle through Running and Stopping to Finished and passes its output
 * to the controller. startProcess spawns the program and sets a notifier on its pipe; getData
 * reads and decodes on each wake-up. The end of the output, or a call from outside, leads to
 * stopProcess, which signals the group and leaves the waiting to pollStopped on a timer. finish
 * then closes the pipe, records the status and reports. exitStatus_ is filled once, when the
 * program is reaped, and guards against reaping it again.
 */
#include "jobs/TaskWrapper.h"

#include "platform/NativeName.h"
#include "platform/ProcessGroup.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>

namespace {

// One read per wake-up, and at most this many per turn of the event loop,
// so a chatty program cannot starve the window.
constexpr qsizetype readChunkBytes = 64 * 1024;
// With 64 KiB per read this allows at most 1 MiB per turn.
constexpr int readsPerWakeUp = 16;
constexpr int stopPollMs = 10;
// After SIGKILL the group is gone within moments; a member we may not
// signal (another user's program) is not waited for longer than this.
constexpr int giveUpAfterKillMs = 2000;

// Bytes of a UTF-8 sequence that starts with this byte; 0 for a byte that
// cannot start one.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    // Continuation bytes (0x80 to 0xBF) and values from 0xF8 up end here.
    return 0;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

} // namespace

QString Utf8StreamDecoder::decode(const QByteArray& bytes)
{
    QByteArray text = pending_ + bytes;
    pending_.clear();
    // A sequence cut off at the end waits for the rest of its bytes.
    const qsizetype size = text.size();
    // A sequence has at most four bytes, so a cut-off one leaves at most three. For a text ending
    // in E2 82, step 1 skips the continuation byte 82 and step 2 finds E2, which needs 3 bytes but
    // has 2. Both are kept, and an AC in the next call completes the character.
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text.at(size - back));
        if (isContinuation(byte))
            continue;
        if (sequenceLength(byte) > back) {
            pending_ = text.right(back);
            text.chop(back);
        }
        // The first byte that is not a continuation decides. A complete or invalid sequence stays
        // in the text for fromUtf8 to handle.
        break;
    }
    return QString::fromUtf8(text);
}

QString Utf8StreamDecoder::finish()
{
    if (pending_.isEmpty())
        return QString();
    pending_.clear();
    // One cut-off character.
    return QString(QChar::ReplacementCharacter);
}

TaskWrapper::TaskWrapper(TaskWrapperController* controller, const QStringList& arguments,
                         const QString& workingFolder, QObject* parent)
    : QObject(parent)
    , controller_(controller)
    , arguments_(arguments)
    , workingFolder_(workingFolder)
{
    stopTimer_.setInterval(stopPollMs);
    connect(&stopTimer_, &QTimer::timeout, this, &TaskWrapper::pollStopped);
}

TaskWrapper::~TaskWrapper()
{
    stopTimer_.stop();
    // pid_ keeps its value after finish, so the state test is what keeps signals away from an id
    // the system may have reused.
    if (pid_ > 0 && (state_ == State::Running || state_ == State::Stopping)) {
        // Nobody is told any more; the program must not outlive its window.
        platform::signalProcessGroup(pid_, platform::GroupSignal::Terminate);
        platform::signalProcessGroup(pid_, platform::GroupSignal::Resume);
        QElapsedTimer clock;
        clock.start();
        // Blocks here because the stop timer can no longer do the waiting: it polls every 10 ms
        // for up to 2000 ms, then kills and waits for the exit. The loop is skipped when the
        // program was already collected.
        while (!exitStatus_ && !(exitStatus_ = platform::reapProcess(pid_, false))) {
            if (clock.elapsed() >= killDelayMs) {
                platform::signalProcessGroup(pid_, platform::GroupSignal::Kill);
                exitStatus_ = platform::reapProcess(pid_, true);
                break;
            }
            QThread::msleep(stopPollMs);
        }
        // Ends group members that outlived the program itself.
        platform::signalProcessGroup(pid_, platform::GroupSignal::Kill);
    }
    closeOutput();
}

void TaskWrapper::startProcess()
{
    // A wrapper runs once; it never returns to Idle.
    if (state_ != State::Idle)
        return;
    // Set before the callback, so isRunning() is already true inside processStarted.
    state_ = State::Running;
    if (controller_)
        controller_->processStarted();

    const QString program = arguments_.value(0);
    launchPath_ = program.contains(QLatin1Char('/')) ? program : platform::standardToolPath(program);
    // Reported when nothing is spawned: the look-up found no program, or the name has a slash but
    // is not absolute, such as "bin/tool".
    int error = ENOENT;
    if (!launchPath_.isEmpty() && launchPath_.startsWith(QLatin1Char('/'))) {
        QList<QByteArray> words;
        for (qsizetype i = 1; i < arguments_.size(); ++i)
            words.append(platform::toNative(arguments_.at(i)));
        const platform::SpawnedProcess child = platform::spawnInOwnSession(
            platform::toNative(launchPath_), platform::toNative(program), words, platform::toNative(workingFolder_));
        pid_ = child.pid;
        outputFd_ = child.outputFd;
        error = child.error;
    }
    if (pid_ <= 0) {
        if (controller_)
            controller_->appendOutput(tr("Cannot run %1: %2\n").arg(platform::escapedName(program), qt_error_string(error)));
        finish(-1);
        return;
    }
    notifier_ = new QSocketNotifier(outputFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TaskWrapper::getData);
}

void TaskWrapper::getData()
{
    // Ignores a wake-up that arrives once stopping has begun.
    if (state_ != State::Running)
        return;
    QByteArray received;
    bool ended = false;
    for (int i = 0; i < readsPerWakeUp && !ended; ++i) {
        platform::PipeRead chunk = platform::readPipe(outputFd_, readChunkBytes);
        ended = chunk.endOfFile;
        // Empty without end of file means the pipe is drained for now; the notifier calls again
        // when more arrives.
        if (chunk.data.isEmpty() && !ended)
            break;
        received += chunk.data;
    }
    QString text = decoder_.decode(received);
    if (ended)
        text += decoder_.finish();
    if (!text.isEmpty() && controller_)
        controller_->appendOutput(text);
    // Comes after appendOutput, so the last text reaches the controller before processFinished.
    if (ended)
        stopProcess();
}

void TaskWrapper::stopProcess()
{
    if (state_ != State::Running)
        return;
    state_ = State::Stopping;
    if (notifier_) {
        notifier_->setEnabled(false);
        // Deleted later because getData may be running inside this notifier's own signal.
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (const std::optional<int> status = platform::reapProcess(pid_, false))
        exitStatus_ = *status;
    // A program that has exited but left children in its group still goes through the signals
    // below.
    if (exitStatus_ && !platform::processGroupExists(pid_)) {
        finish(*exitStatus_);
        return;
    }
    // The program may have been suspended: it must run to see the signal.
    platform::signalProcessGroup(pid_, platform::GroupSignal::Terminate);
    platform::signalProcessGroup(pid_, platform::GroupSignal::Resume);
    stopClock_.start();
    killed_ = false;
    stopTimer_.start();
}

void TaskWrapper::pollStopped()
{
    if (!exitStatus_)
        exitStatus_ = platform::reapProcess(pid_, false);
    const bool leaderGone = exitStatus_.has_value();
    if (leaderGone && !platform::processGroupExists(pid_)) {
        finish(*exitStatus_);
        return;
    }
    // Counted from the Terminate signal, Kill follows at 2000 ms. From 4000 ms a surviving group
    // member is given up, but only once the program itself has been collected, since its status is
    // needed.
    if (!killed_ && stopClock_.elapsed() >= killDelayMs) {
        platform::signalProcessGroup(pid_, platform::GroupSignal::Kill);
        killed_ = true;
    } else if (killed_ && leaderGone && stopClock_.elapsed() >= killDelayMs + giveUpAfterKillMs) {
        finish(*exitStatus_);
    }
}

void TaskWrapper::finish(int status)
{
    stopTimer_.stop();
    closeOutput();
    status_ = status;
    // Status and state are set before the callback, so the controller reads final values in
    // processFinished.
    state_ = State::Finished;
    if (controller_)
        controller_->processFinished();
}

void TaskWrapper::closeOutput()
{
    if (notifier_) {
        // The notifier must stop watching before its descriptor is closed below.
        notifier_->setEnabled(false);
        delete notifier_;
        notifier_ = nullptr;
    }
    platform::closeDescriptor(outputFd_);
    // finish and the destructor both come here; clearing the number keeps the second call from
    // closing a descriptor that has since been reused.
    outputFd_ = -1;
}

void TaskWrapper::suspendProcess()
{
    // Ignored while stopping, because a suspended program could not act on the Terminate signal.
    if (state_ == State::Running)
        platform::signalProcessGroup(pid_, platform::GroupSignal::Suspend);
}

void TaskWrapper::resumeProcess()
{
    if (state_ == State::Running)
        platform::signalProcessGroup(pid_, platform::GroupSignal::Resume);
}
