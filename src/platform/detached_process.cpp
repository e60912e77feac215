#include "platform/detached_process.h"

#include "model/logging_category.h"
#include "platform/detail/process_spawn.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

CORVANE_LOGGING_CATEGORY(lcDetachedProcess, "DetachedProcess", "CORVANE_PLATFORM_DEBUG")

namespace DetachedProcess {

namespace {

struct Report {
    int error = 0;
    pid_t pid = 0;
};

// Only async-signal-safe calls: the fork copied one thread of a threaded process.
[[noreturn]] void runProgram(
    const char *program, char *const *argv, char *const *envp, const char *workingDirectory, int report)
{
    const auto fail = [report](int error) {
        const Report sent{ error, 0 };
        [[maybe_unused]] const ssize_t written = ::write(report, &sent, sizeof sent);
        ::_exit(127);
    };
    if (::setsid() < 0)
        fail(errno);
    // The intermediate child ends at once, so the program is nobody's child but init's.
    const pid_t pid = ::fork();
    if (pid < 0)
        fail(errno);
    if (pid > 0) {
        const Report sent{ 0, pid };
        [[maybe_unused]] const ssize_t written = ::write(report, &sent, sizeof sent);
        ::_exit(0);
    }
    ProcessSpawn::resetSignals();
    const int input = ::open("/dev/null", O_RDONLY);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0)
        fail(errno);
    // The application's pipes and sockets stay with it (a kernel without close_range keeps them).
    ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    if (workingDirectory && ::chdir(workingDirectory) != 0)
        fail(errno);
    ::execve(program, argv, envp);
    fail(errno);
    ::_exit(127);
}

} // namespace

std::expected<qint64, ChildProcessError> start(const ChildProcessCommand &command)
{
    const QString resolved = ProcessSpawn::resolveProgram(command.program, command.environment);
    if (resolved.isEmpty()) {
        qCWarning(lcDetachedProcess) << "cannot find" << command.program;
        return std::unexpected(ChildProcessError::NotFound);
    }
    const QByteArray program = QFile::encodeName(resolved);
    std::vector<QByteArray> arguments{ program };
    for (const QString &argument : command.arguments)
        arguments.push_back(argument.toUtf8());
    std::vector<QByteArray> variables;
    for (const QString &variable : command.environment.toStringList())
        variables.push_back(variable.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const bool hasFolder = !command.workingDirectory.isEmpty() && QFileInfo(command.workingDirectory).isDir();
    const QByteArray folder = hasFolder ? QFile::encodeName(command.workingDirectory) : QByteArray();

    // The program's id comes through this pipe from the intermediate child, a failed exec's errno
    // from the program's side; a successful exec closes it.
    int report[2] = { -1, -1 };
    if (::pipe2(report, O_CLOEXEC) != 0)
        return std::unexpected(ChildProcessError::CannotStart);
    const pid_t intermediate = ::fork();
    if (intermediate == 0)
        runProgram(program.constData(), argv.data(), envp.data(), hasFolder ? folder.constData() : nullptr, report[1]);
    ::close(report[1]);
    if (intermediate < 0) {
        ::close(report[0]);
        return std::unexpected(ChildProcessError::CannotStart);
    }
    int status = 0;
    while (::waitpid(intermediate, &status, 0) < 0 && errno == EINTR) { }

    Report started;
    Report failed;
    ssize_t count = 0;
    while ((count = ::read(report[0], &started, sizeof started)) < 0 && errno == EINTR) { }
    if (count == sizeof started && started.pid > 0) {
        while ((count = ::read(report[0], &failed, sizeof failed)) < 0 && errno == EINTR) { }
    } else {
        failed = started;
        started = {};
    }
    ::close(report[0]);
    if (count == sizeof failed && failed.error != 0) {
        qCWarning(lcDetachedProcess) << "cannot start" << resolved << ::strerror(failed.error);
        if (failed.error == ENOENT)
            return std::unexpected(ChildProcessError::NotFound);
        if (failed.error == EACCES || failed.error == EPERM)
            return std::unexpected(ChildProcessError::PermissionDenied);
        return std::unexpected(ChildProcessError::CannotStart);
    }
    if (started.pid <= 0)
        return std::unexpected(ChildProcessError::CannotStart);
    qCDebug(lcDetachedProcess) << "started" << resolved << "as" << started.pid;
    return started.pid;
}

} // namespace DetachedProcess
