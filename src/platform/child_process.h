#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMutex>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// How the child's standard output and standard error reach their handlers.
enum class ChildOutput { Lines, Bytes };

// What to start: a program with an explicit argument list and environment, never a shell line.
struct ChildProcessCommand {
    // An absolute path, or a bare name looked up in the PATH of `environment`.
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    // The child's working folder; empty, or not an existing folder: the application's own.
    QString workingDirectory;
    // Written to the child's standard input, which is then closed; absent: /dev/null.
    std::optional<QByteArray> standardInput;
    // For one-shot work: past this the child's process group is terminated.
    std::optional<std::chrono::milliseconds> timeLimit;
    // The child's standard input stays open for writeStandardInput() until closeStandardInput();
    // `standardInput` is then not used.
    bool interactiveInput = false;
    // Bytes: the handlers get each read's bytes as they came (a diff, an image), not lines.
    ChildOutput output = ChildOutput::Lines;
    // A session of its own (not only a process group): no controlling terminal for a program
    // (ssh, a credential helper) to prompt on.
    bool ownSession = false;

    bool operator==(const ChildProcessCommand &) const = default;
};

enum class ChildProcessError { NotFound, PermissionDenied, CannotStart };
QString userMessage(ChildProcessError error);

enum class ChildInputError { Closed, NotReading };
QString userMessage(ChildInputError error);

struct ChildExit {
    // The exit code, or the number of the signal that ended the child.
    qint32 status = 0;
    bool endedBySignal = false;
    bool timedOut = false;
    // terminate() was called while the child was running.
    bool stopped = false;

    // Exited by itself with status 0 within its time limit.
    bool succeeded() const { return status == 0 && !endedBySignal && !timedOut; }

    bool operator==(const ChildExit &) const = default;
};

// One child process in a process group of its own, which gets SIGKILL when the application ends
// however it ends (a crash, the out-of-memory killer), with its standard output and standard error
// read line by line (LineFramer, or as raw bytes for ChildOutput::Bytes) on two threads of its own. The handlers are
// called on those threads, each pipe's lines in order, the two pipes at the same time.
//
// waitForFinished() returns once the child has exited and both pipes are drained. A grandchild
// that still holds a pipe open does not keep it waiting: after the child's exit the readers get
// pipeGraceAfterExit to reach the end of the pipes, then take what is already buffered and stop.
// terminate() sends SIGTERM to the whole group and SIGKILL after terminateGrace to what of the
// group has not exited by then, the child itself or what it started: nothing of a stopped child is
// left behind in its group.
//
// A child started with interactiveInput reads what writeStandardInput() sends it, from any thread,
// while its output is read: a conversation over its pipes.
class ChildProcess
{
public:
    // A line as its UTF-8 bytes (LineFramer), or for ChildOutput::Bytes the bytes of one read;
    // valid only during the call.
    using LineHandler = std::function<void(QByteArrayView line)>;

    static constexpr std::chrono::milliseconds pipeGraceAfterExit{ 250 };
    static constexpr std::chrono::milliseconds terminateGrace{ 2000 };

    ChildProcess(ChildProcessCommand command, LineHandler onStandardOutput, LineHandler onStandardError);
    // A child still running is terminated and waited for.
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    std::expected<void, ChildProcessError> start();
    // Blocks the calling thread until the child has exited and every line has been handled.
    // Call once, from one thread.
    ChildExit waitForFinished();
    // Any thread, any time. Before start() the child is stopped as soon as it is launched; after
    // the child was reaped nothing happens.
    void terminate();
    // As terminate(), but only when the child has not exited within `grace` from now.
    void terminateAfter(std::chrono::milliseconds grace);

    // Writes all of `bytes` to the standard input of an interactive child. Any thread; the writes
    // of several threads do not interleave. Blocks while the pipe is full, until the child reads,
    // exits, or the input is closed.
    std::expected<void, ChildInputError> writeStandardInput(QByteArrayView bytes);
    // Closes the standard input of an interactive child; later writes fail. Any thread.
    void closeStandardInput();

    qint64 processId() const { return m_pid; }

    // For the application's quit: terminate() for every child started and not yet reaped, then
    // waits until their waiters have reaped them all (those that ignore SIGTERM are killed after
    // terminateGrace), at most `within`. True when none is left.
    static bool endAll(std::chrono::milliseconds within);
    // How many children are started and not yet reaped.
    static int runningCount();

private:
    // Waits until no process of the child's group but the exited child is alive, and kills the group
    // at `killAt` if one still is.
    void endGroupMembers(std::chrono::steady_clock::time_point killAt);
    void readPipe(int fd, const LineHandler &handler);
    void feedStandardInput(int fd, QByteArray data);
    void signalGroup(int signal);
    void signalGroupLocked(int signal);
    void readerFinished();
    void closeDescriptors();

    ChildProcessCommand m_command;
    LineHandler m_onStandardOutput;
    LineHandler m_onStandardError;

    qint64 m_pid = -1;
    int m_pidfd = -1;
    int m_controlEvent = -1; // terminate() wakes the waiter
    int m_stopReadingEvent = -1; // the waiter tells readers and writer to stop
    int m_stdoutFd = -1;
    int m_stderrFd = -1;
    int m_stdinFd = -1;
    int m_inputClosedEvent = -1; // closeStandardInput() wakes blocked writers
    std::thread m_stdoutReader;
    std::thread m_stderrReader;
    std::thread m_stdinWriter;

    // Guards m_pid, m_reaped and m_stopRequested, so no signal goes to a reaped (reusable) process
    // id and no stop is lost while the child is being launched.
    QMutex m_stateLock;
    bool m_reaped = false;
    bool m_stopRequested = false;
    std::optional<std::chrono::steady_clock::time_point> m_terminateAt;
    bool m_waited = false;

    // Held for each write to an interactive child's standard input and for closing it.
    std::mutex m_inputLock;

    std::mutex m_readersLock;
    std::condition_variable m_readersDone;
    int m_runningReaders = 0;
};
