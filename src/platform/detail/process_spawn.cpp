#include "platform/detail/process_spawn.h"

#include "platform/parent_death.h"

#include <QByteArray>
#include <QStandardPaths>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ProcessSpawn {

void resetSignals()
{
    struct sigaction defaults {
    };
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &defaults, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

namespace {

// One thread for every fork of the process, kept until the process exits.
class SpawnThread
{
public:
    static SpawnThread &instance()
    {
        // Never destroyed: children forked by it would get their parent-death signal when it ends,
        // and it must end no earlier than the process.
        static auto *thread = new SpawnThread;
        return *thread;
    }

    // Tells the group guard that the child's group needs no killing any more: before the child is
    // reaped, so its id (the group's) cannot be reused meanwhile. Any thread.
    void release(pid_t pid) { tellGuard('-', pid); }

    std::expected<pid_t, int> run(const Request &request)
    {
        std::packaged_task<std::expected<pid_t, int>()> task([this, &request] { return forkAndExec(request); });
        auto result = task.get_future();
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
        return result.get();
    }

private:
    // Returns once the group guard runs its own program: until its exec, the guard's fork holds a
    // copy of every descriptor the process had, the pipes of a child about to start among them (a
    // child that closed its input would still seem to have a reader).
    SpawnThread()
        : m_thread([this] { loop(); })
    {
        m_thread.detach();
        m_guardStarted.get_future().wait();
    }

    // A small shell in a session of its own that outlives this process: it keeps the process groups
    // of the running children, and when its input ends (this process has ended, however) it kills
    // what is left of them. The parent-death signal reaches only the children themselves; this
    // reaches what they started in their groups (a tool's command, a server of theirs).
    void startGroupGuard()
    {
        static constexpr char script[] = R"(groups=""
while read -r line; do
  case "$line" in
    +*) groups="$groups ${line#+}" ;;
    -*) gone=${line#-}; kept=""; for g in $groups; do [ "$g" = "$gone" ] || kept="$kept $g"; done; groups=$kept ;;
  esac
done
for g in $groups; do kill -s KILL -- "-$g" 2>/dev/null; done)";
        int ends[2] = { -1, -1 };
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        // Closed by the guard's exec (or its exit): reading it waits until the guard has let go of
        // the descriptors it copied.
        int execed[2] = { -1, -1 };
        if (::pipe2(execed, O_CLOEXEC) != 0) {
            ::close(ends[0]);
            ::close(ends[1]);
            return;
        }
        char shell[] = "/bin/sh";
        char dashC[] = "-c";
        char *argv[] = { shell, dashC, const_cast<char *>(script), nullptr };
        char path[] = "PATH=/usr/bin:/bin";
        char *envp[] = { path, nullptr };
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            resetSignals();
            // Signals a terminal or a session manager sends to the application are not for it.
            ::signal(SIGINT, SIG_IGN);
            ::signal(SIGHUP, SIG_IGN);
            ::signal(SIGTERM, SIG_IGN);
            const int null = ::open("/dev/null", O_RDWR);
            if (::dup2(ends[1], STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::dup2(null, STDERR_FILENO) < 0)
                ::_exit(127);
            ::execve(shell, argv, envp);
            ::_exit(127);
        }
        ::close(ends[1]);
        ::close(execed[1]);
        char byte = 0;
        while (pid > 0 && ::read(execed[0], &byte, 1) < 0 && errno == EINTR) { }
        ::close(execed[0]);
        if (pid < 0) {
            ::close(ends[0]);
            return;
        }
        m_guard = ends[0];
    }

    void tellGuard(char sign, pid_t group)
    {
        const std::lock_guard lock(m_guardLock);
        if (m_guard < 0)
            return;
        const QByteArray line = sign + QByteArray::number(group) + '\n';
        ::send(m_guard, line.constData(), size_t(line.size()), MSG_NOSIGNAL);
    }

    void loop()
    {
        // Signals are for the application's other threads.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        startGroupGuard();
        m_guardStarted.set_value();
        for (;;) {
            std::packaged_task<std::expected<pid_t, int>()> task;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_tasks.empty(); });
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::expected<pid_t, int> forkAndExec(const Request &request)
    {
        std::vector<char *> argv;
        for (const QByteArray &argument : request.arguments)
            argv.push_back(const_cast<char *>(argument.constData()));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (const QByteArray &variable : request.environment)
            envp.push_back(const_cast<char *>(variable.constData()));
        envp.push_back(nullptr);

        // The child reports a failed exec through this pipe; a successful exec closes it.
        int report[2] = { -1, -1 };
        if (::pipe2(report, O_CLOEXEC) != 0)
            return std::unexpected(errno);
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0) {
            const int error = errno;
            ::close(report[0]);
            ::close(report[1]);
            return std::unexpected(error);
        }
        if (pid == 0)
            childSide(request, argv.data(), envp.data(), parent, report[1]); // never returns
        tellGuard('+', pid);
        ::close(report[1]);
        int childError = 0;
        ssize_t count = 0;
        while ((count = ::read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) { }
        ::close(report[0]);
        if (count == sizeof childError) {
            tellGuard('-', pid);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
            return std::unexpected(childError);
        }
        return pid;
    }

    // Only async-signal-safe calls from here on: the fork copied one thread of a threaded process.
    [[noreturn]] static void childSide(
        const Request &request, char *const *argv, char *const *envp, pid_t parent, int report)
    {
        const auto fail = [report] {
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report, &error, sizeof error);
            ::_exit(127);
        };
        if (request.ownSession)
            ::setsid();
        else
            ::setpgid(0, 0);
        if (!ParentDeath::armInChild(parent))
            ::_exit(127);
        resetSignals();

        int input = request.standardInput;
        if (input < 0 && (input = ::open("/dev/null", O_RDONLY)) < 0)
            fail();
        if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(request.standardOutput, STDOUT_FILENO) < 0
            || ::dup2(request.standardError, STDERR_FILENO) < 0)
            fail();
        if (!request.workingDirectory.isEmpty() && ::chdir(request.workingDirectory.constData()) != 0)
            fail();
        ::execve(request.program.constData(), argv, envp);
        fail();
        ::_exit(127);
    }

    std::promise<void> m_guardStarted;
    std::mutex m_guardLock;
    int m_guard = -1; // our end of the group guard's input; closed only when this process ends
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<std::expected<pid_t, int>()>> m_tasks;
    std::thread m_thread;
};

} // namespace

QString resolveProgram(const QString &program, const QProcessEnvironment &environment)
{
    if (program.contains(u'/'))
        return program;
    const QStringList path = environment.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);
    return QStandardPaths::findExecutable(program, path);
}

void prepare()
{
    SpawnThread::instance();
}

std::expected<pid_t, int> spawn(const Request &request)
{
    return SpawnThread::instance().run(request);
}

void release(pid_t pid)
{
    SpawnThread::instance().release(pid);
}

} // namespace ProcessSpawn
