#include "platform/child_process.h"

#include "model/logging_category.h"
#include "platform/detail/process_spawn.h"
#include "platform/line_framer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

// Starts, time limits and exits of child processes; debug lines with CORVANE_PLATFORM_DEBUG set.
CORVANE_LOGGING_CATEGORY(lcChildProcess, "ChildProcess", "CORVANE_PLATFORM_DEBUG")

namespace {

void closeDescriptor(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

bool isSet(int eventFd)
{
    pollfd entry{ eventFd, POLLIN, 0 };
    return ::poll(&entry, 1, 0) > 0;
}

void setEvent(int eventFd)
{
    const eventfd_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(eventFd, &one, sizeof one);
}

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<qint64>(left, 0, std::numeric_limits<int>::max()));
}

// Blocks SIGPIPE on the calling thread while it writes to a pipe whose reader may be gone, and
// takes back a SIGPIPE the write raised, so a child that stops reading never ends this process.
class PipeSignalGuard
{
public:
    PipeSignalGuard()
    {
        sigemptyset(&m_pipeSignal);
        sigaddset(&m_pipeSignal, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipeSignal, &m_previousMask);
    }
    ~PipeSignalGuard()
    {
        if (m_raised && !m_wasPending) {
            const timespec none{};
            while (::sigtimedwait(&m_pipeSignal, nullptr, &none) > 0) { }
        }
        pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
    }
    PipeSignalGuard(const PipeSignalGuard &) = delete;
    PipeSignalGuard &operator=(const PipeSignalGuard &) = delete;

    void raised() { m_raised = true; }

private:
    sigset_t m_pipeSignal;
    sigset_t m_previousMask;
    bool m_wasPending = false;
    bool m_raised = false;
};

// Whether a process other than the group's (exited, unreaped) leader is still alive in the group:
// the processes' stat lines name their group; zombies count as gone.
bool groupHasLivingMembers(pid_t group)
{
    QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const pid_t pid = static_cast<pid_t>(entry.toInt(&numeric));
        if (!numeric || pid == group)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid pgrp ...; the command may hold blanks and parentheses.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 3 || fields[0] == "Z")
            continue;
        if (fields[2].toInt() == group)
            return true;
    }
    return false;
}
// Every child started and not yet reaped, for ending them all when the application quits.
struct LiveChildren {
    std::mutex lock;
    std::condition_variable emptied;
    std::vector<ChildProcess *> children;

    void add(ChildProcess *child)
    {
        const std::lock_guard guard(lock);
        children.push_back(child);
    }
    void remove(ChildProcess *child)
    {
        {
            const std::lock_guard guard(lock);
            std::erase(children, child);
            if (!children.empty())
                return;
        }
        emptied.notify_all();
    }
};

LiveChildren &liveChildren()
{
    // Never destroyed: a background job's thread may start or end a child while the process exits,
    // after the statics are gone.
    static LiveChildren *const registry = new LiveChildren;
    return *registry;
}

} // namespace

QString userMessage(ChildProcessError error)
{
    switch (error) {
    case ChildProcessError::NotFound:
        return u"The program could not be found."_s;
    case ChildProcessError::PermissionDenied:
        return u"The program may not be run by this user."_s;
    case ChildProcessError::CannotStart:
        return u"The program could not be started."_s;
    }
    return {};
}

QString userMessage(ChildInputError error)
{
    switch (error) {
    case ChildInputError::Closed:
        return u"The program's input is closed."_s;
    case ChildInputError::NotReading:
        return u"The program no longer reads its input."_s;
    }
    return {};
}

ChildProcess::ChildProcess(ChildProcessCommand command, LineHandler onStandardOutput, LineHandler onStandardError)
    : m_command(std::move(command))
    , m_onStandardOutput(std::move(onStandardOutput))
    , m_onStandardError(std::move(onStandardError))
{ }

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_waited) {
        terminate();
        waitForFinished();
    }
    liveChildren().remove(this);
    closeDescriptors();
    // Kept until here: closeStandardInput() may signal it from any thread at any time.
    closeDescriptor(m_inputClosedEvent);
}

std::expected<void, ChildProcessError> ChildProcess::start()
{
    Q_ASSERT(m_pid < 0);
    const QString program = ProcessSpawn::resolveProgram(m_command.program, m_command.environment);
    if (program.isEmpty()) {
        qCWarning(lcChildProcess) << "cannot find" << m_command.program;
        return std::unexpected(ChildProcessError::NotFound);
    }

    ProcessSpawn::Request request;
    request.program = QFile::encodeName(program);
    request.arguments.push_back(request.program);
    for (const QString &argument : std::as_const(m_command.arguments))
        request.arguments.push_back(argument.toUtf8());
    for (const QString &variable : m_command.environment.toStringList())
        request.environment.push_back(variable.toUtf8());
    if (!m_command.workingDirectory.isEmpty() && QFileInfo(m_command.workingDirectory).isDir())
        request.workingDirectory = QFile::encodeName(m_command.workingDirectory);
    request.ownSession = m_command.ownSession;

    int stdoutPipe[2] = { -1, -1 };
    int stderrPipe[2] = { -1, -1 };
    int stdinPipe[2] = { -1, -1 };
    const auto closePipes = [&] {
        for (int *fd : { &stdoutPipe[0], &stdoutPipe[1], &stderrPipe[0], &stderrPipe[1], &stdinPipe[0], &stdinPipe[1] })
            closeDescriptor(*fd);
    };
    const bool pipedInput = m_command.interactiveInput || m_command.standardInput;
    ProcessSpawn::prepare();
    if (::pipe2(stdoutPipe, O_CLOEXEC) != 0 || ::pipe2(stderrPipe, O_CLOEXEC) != 0
        || (pipedInput && ::pipe2(stdinPipe, O_CLOEXEC) != 0)) {
        qCWarning(lcChildProcess) << "cannot make pipes for" << program << ::strerror(errno);
        closePipes();
        return std::unexpected(ChildProcessError::CannotStart);
    }
    request.standardOutput = stdoutPipe[1];
    request.standardError = stderrPipe[1];
    request.standardInput = pipedInput ? stdinPipe[0] : -1;

    // Its own process group, so a stop reaches everything it started; default signal handling, an
    // empty signal mask, and SIGKILL when this process ends, however it ends.
    const std::expected<pid_t, int> spawned = ProcessSpawn::spawn(request);
    if (!spawned) {
        const int spawnError = spawned.error();
        qCWarning(lcChildProcess) << "cannot start" << program << ::strerror(spawnError);
        closePipes();
        if (spawnError == ENOENT)
            return std::unexpected(ChildProcessError::NotFound);
        if (spawnError == EACCES || spawnError == EPERM)
            return std::unexpected(ChildProcessError::PermissionDenied);
        return std::unexpected(ChildProcessError::CannotStart);
    }
    const pid_t pid = *spawned;

    m_stdoutFd = std::exchange(stdoutPipe[0], -1);
    m_stderrFd = std::exchange(stderrPipe[0], -1);
    {
        const std::lock_guard input(m_inputLock);
        m_stdinFd = std::exchange(stdinPipe[1], -1);
        if (m_command.interactiveInput)
            m_inputClosedEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    closePipes();
    // Through syscall(): the glibc 2.36 header of pidfd_open lacks C linkage for C++.
    m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    m_controlEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_stopReadingEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    {
        const QMutexLocker locker(&m_stateLock);
        m_pid = pid;
        if (m_stopRequested) { // stopped while it was being launched
            signalGroupLocked(SIGTERM);
            setEvent(m_controlEvent);
        }
    }
    liveChildren().add(this);
    setNonBlocking(m_stdoutFd);
    setNonBlocking(m_stderrFd);

    m_runningReaders = 2;
    m_stdoutReader = std::thread([this] { readPipe(m_stdoutFd, m_onStandardOutput); });
    m_stderrReader = std::thread([this] { readPipe(m_stderrFd, m_onStandardError); });
    if (m_stdinFd >= 0)
        setNonBlocking(m_stdinFd);
    if (m_stdinFd >= 0 && !m_command.interactiveInput)
        m_stdinWriter = std::thread([this] { feedStandardInput(m_stdinFd, *m_command.standardInput); });
    qCDebug(lcChildProcess) << "started" << program << "as" << pid;
    return {};
}

ChildExit ChildProcess::waitForFinished()
{
    ChildExit exit;
    if (m_pid <= 0 || m_waited)
        return exit;
    m_waited = true;

    std::optional<Clock::time_point> timeLimit;
    if (m_command.timeLimit)
        timeLimit = Clock::now() + *m_command.timeLimit;
    std::optional<Clock::time_point> killAt;

    bool sawStop = false;
    for (;;) {
        std::optional<Clock::time_point> terminateAt;
        {
            const QMutexLocker locker(&m_stateLock);
            if (m_stopRequested && !sawStop) {
                sawStop = true; // terminate() has sent SIGTERM
                if (!killAt)
                    killAt = Clock::now() + terminateGrace;
            }
            terminateAt = m_terminateAt;
        }
        std::optional<Clock::time_point> next = timeLimit;
        for (const auto &deadline : { killAt, terminateAt }) {
            if (deadline && (!next || *deadline < *next))
                next = deadline;
        }
        bool exited = false;
        if (m_pidfd >= 0) {
            pollfd entries[2] = { { m_pidfd, POLLIN, 0 }, { m_controlEvent, POLLIN, 0 } };
            const int ready = ::poll(entries, 2, next ? millisecondsUntil(*next) : -1);
            if (ready < 0 && errno != EINTR)
                qCWarning(lcChildProcess) << "waiting for" << m_pid << "failed:" << ::strerror(errno);
            exited = ready > 0 && (entries[0].revents & POLLIN);
        } else {
            // Without a pidfd (kernels before 5.3), look every 20 ms.
            siginfo_t info{};
            exited = ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0
                && info.si_pid == m_pid;
            if (!exited)
                ::usleep(20000);
        }
        if (exited)
            break;

        if (isSet(m_controlEvent)) {
            eventfd_t value = 0;
            ::eventfd_read(m_controlEvent, &value); // the loop's next round reads why
        }
        const auto now = Clock::now();
        if (timeLimit && now >= *timeLimit) {
            qCInfo(lcChildProcess) << "child" << m_pid << "ran past its time limit; terminating it";
            exit.timedOut = true;
            timeLimit.reset();
            signalGroup(SIGTERM);
            killAt = now + terminateGrace;
        } else if (terminateAt && now >= *terminateAt) {
            qCInfo(lcChildProcess) << "child" << m_pid << "did not exit in time; terminating it";
            {
                const QMutexLocker locker(&m_stateLock);
                m_terminateAt.reset();
            }
            signalGroup(SIGTERM);
            if (!killAt)
                killAt = now + terminateGrace;
        } else if (killAt && now >= *killAt) {
            qCInfo(lcChildProcess) << "child" << m_pid << "ignored SIGTERM; killing its process group";
            signalGroup(SIGKILL);
            killAt.reset();
        }
    }

    // A stopped child's group goes with it: what the child started and left behind gets the rest of
    // the grace to end on SIGTERM, then is killed. The child is not reaped before, so its id (the
    // group's) cannot be reused meanwhile.
    {
        const QMutexLocker locker(&m_stateLock);
        if (m_stopRequested && !killAt)
            killAt = Clock::now() + terminateGrace;
    }
    if (killAt)
        endGroupMembers(*killAt);

    int status = 0;
    {
        const QMutexLocker locker(&m_stateLock);
        ProcessSpawn::release(static_cast<pid_t>(m_pid));
        while (::waitpid(static_cast<pid_t>(m_pid), &status, 0) < 0 && errno == EINTR) { }
        m_reaped = true;
        exit.stopped = m_stopRequested;
    }
    liveChildren().remove(this);
    if (WIFSIGNALED(status)) {
        exit.status = WTERMSIG(status);
        exit.endedBySignal = true;
    } else {
        exit.status = WEXITSTATUS(status);
    }

    {
        std::unique_lock lock(m_readersLock);
        if (!m_readersDone.wait_for(lock, pipeGraceAfterExit, [this] { return m_runningReaders == 0; })) {
            qCDebug(lcChildProcess) << "pipes of" << m_pid << "are still held open after its exit; draining them";
        }
    }
    // Readers still waiting take what is buffered and stop; the standard-input writer gives up.
    setEvent(m_stopReadingEvent);
    for (std::thread *thread : { &m_stdoutReader, &m_stderrReader, &m_stdinWriter }) {
        if (thread->joinable())
            thread->join();
    }
    closeDescriptors();
    qCDebug(lcChildProcess) << "child" << m_pid << "ended with" << exit.status
                            << (exit.endedBySignal ? "(signal)" : "");
    return exit;
}

void ChildProcess::endGroupMembers(std::chrono::steady_clock::time_point killAt)
{
    while (groupHasLivingMembers(static_cast<pid_t>(m_pid))) {
        if (Clock::now() >= killAt) {
            qCInfo(lcChildProcess) << "processes of stopped child" << m_pid << "ignored SIGTERM; killing them";
            signalGroup(SIGKILL);
            return;
        }
        ::usleep(20000);
    }
}

void ChildProcess::terminate()
{
    // All under the lock: once the child is reaped its descriptors may be closed and their numbers
    // reused, so nothing may be signalled or written after that.
    const QMutexLocker locker(&m_stateLock);
    if (m_reaped)
        return;
    m_stopRequested = true;
    if (m_pid <= 0)
        return; // start() stops the child as soon as it is launched
    signalGroupLocked(SIGTERM);
    setEvent(m_controlEvent);
}

bool ChildProcess::endAll(std::chrono::milliseconds within)
{
    LiveChildren &live = liveChildren();
    std::unique_lock guard(live.lock);
    if (!live.children.empty())
        qCInfo(lcChildProcess) << "ending" << live.children.size() << "child processes";
    for (ChildProcess *child : live.children)
        child->terminate();
    return live.emptied.wait_for(guard, within, [&live] { return live.children.empty(); });
}

int ChildProcess::runningCount()
{
    LiveChildren &live = liveChildren();
    const std::lock_guard guard(live.lock);
    return static_cast<int>(live.children.size());
}

void ChildProcess::terminateAfter(std::chrono::milliseconds grace)
{
    const QMutexLocker locker(&m_stateLock);
    if (m_reaped)
        return;
    const Clock::time_point at = Clock::now() + grace;
    if (!m_terminateAt || at < *m_terminateAt)
        m_terminateAt = at;
    if (m_pid > 0)
        setEvent(m_controlEvent);
}

std::expected<void, ChildInputError> ChildProcess::writeStandardInput(QByteArrayView bytes)
{
    const std::lock_guard input(m_inputLock);
    if (!m_command.interactiveInput || m_stdinFd < 0 || isSet(m_inputClosedEvent))
        return std::unexpected(ChildInputError::Closed);
    PipeSignalGuard pipeSignal;
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        pollfd entries[3]
            = { { m_stdinFd, POLLOUT, 0 }, { m_stopReadingEvent, POLLIN, 0 }, { m_inputClosedEvent, POLLIN, 0 } };
        if (::poll(entries, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(ChildInputError::NotReading);
        }
        if (entries[2].revents & POLLIN)
            return std::unexpected(ChildInputError::Closed);
        if ((entries[1].revents & POLLIN) || (entries[0].revents & POLLERR))
            return std::unexpected(ChildInputError::NotReading);
        const ssize_t written = ::write(m_stdinFd, bytes.data() + offset, static_cast<size_t>(bytes.size() - offset));
        if (written > 0) {
            offset += written;
        } else if (errno == EPIPE) {
            pipeSignal.raised();
            return std::unexpected(ChildInputError::NotReading);
        } else if (errno != EAGAIN && errno != EINTR) {
            return std::unexpected(ChildInputError::NotReading);
        }
    }
    return {};
}

void ChildProcess::closeStandardInput()
{
    if (!m_command.interactiveInput)
        return;
    if (m_inputClosedEvent >= 0)
        setEvent(m_inputClosedEvent); // a writer blocked on a full pipe lets go of the lock
    const std::lock_guard input(m_inputLock);
    closeDescriptor(m_stdinFd);
}

void ChildProcess::signalGroup(int signal)
{
    const QMutexLocker locker(&m_stateLock);
    signalGroupLocked(signal);
}

void ChildProcess::signalGroupLocked(int signal)
{
    // The child is not reaped while the lock is held, so its id (and group id) cannot be reused.
    if (m_reaped)
        return;
    if (::kill(-static_cast<pid_t>(m_pid), signal) != 0)
        ::kill(static_cast<pid_t>(m_pid), signal);
}

void ChildProcess::readPipe(int fd, const LineHandler &handler)
{
    LineFramer framer;
    char buffer[65536];
    // Once told to stop, read what is buffered: at most one pipe's capacity, all the exited child
    // can have left there (a grandchild that keeps writing is not waited for).
    std::optional<qint64> drainBudget;
    for (;;) {
        pollfd entries[2] = { { fd, POLLIN, 0 }, { m_stopReadingEvent, POLLIN, 0 } };
        const int ready = ::poll(entries, drainBudget ? 1 : 2, drainBudget ? 0 : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (entries[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count > 0) {
                if (m_command.output == ChildOutput::Bytes)
                    handler(QByteArrayView(buffer, count));
                else
                    framer.feed(QByteArrayView(buffer, count), handler);
                if (drainBudget && (*drainBudget -= count) <= 0)
                    break;
                continue;
            }
            if (count == 0 || (errno != EAGAIN && errno != EINTR))
                break;
            continue;
        }
        if (drainBudget)
            break; // nothing more buffered
        if (entries[1].revents & POLLIN) {
            const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
            drainBudget = capacity > 0 ? capacity : 1 << 20;
        }
    }
    if (m_command.output == ChildOutput::Lines)
        framer.finish(handler);
    readerFinished();
}

void ChildProcess::feedStandardInput(int fd, QByteArray data)
{
    // A child that exits without reading makes the write fail with EPIPE; the SIGPIPE that comes
    // with it stays blocked and pending on this thread and is dropped when the thread ends.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    qsizetype offset = 0;
    while (offset < data.size()) {
        pollfd entries[2] = { { fd, POLLOUT, 0 }, { m_stopReadingEvent, POLLIN, 0 } };
        if (::poll(entries, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (entries[1].revents & POLLIN)
            break;
        if (entries[0].revents & (POLLERR | POLLHUP))
            break;
        const ssize_t written = ::write(fd, data.constData() + offset, static_cast<size_t>(data.size() - offset));
        if (written > 0)
            offset += written;
        else if (errno != EAGAIN && errno != EINTR)
            break;
    }
    closeDescriptor(m_stdinFd);
}

void ChildProcess::readerFinished()
{
    {
        const std::lock_guard lock(m_readersLock);
        --m_runningReaders;
    }
    m_readersDone.notify_all();
}

void ChildProcess::closeDescriptors()
{
    {
        const std::lock_guard input(m_inputLock);
        closeDescriptor(m_stdinFd);
    }
    for (int *fd : { &m_stdoutFd, &m_stderrFd, &m_pidfd, &m_controlEvent, &m_stopReadingEvent })
        closeDescriptor(*fd);
}
