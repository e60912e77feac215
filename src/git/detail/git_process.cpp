#include "git/detail/git_process.h"

#include "platform/parent_death.h"

#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace GitProcess {

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C"_s);
    environment.insert(u"GIT_OPTIONAL_LOCKS"_s, u"0"_s);
    environment.insert(u"GIT_TERMINAL_PROMPT"_s, u"0"_s);
    environment.insert(u"GIT_LITERAL_PATHSPECS"_s, u"1"_s);
    return environment;
}

std::expected<Result, StartError> run(const Request &request)
{
    const QString executable = QStandardPaths::findExecutable(request.program);
    if (executable.isEmpty())
        return std::unexpected(StartError::NotFound);

    QProcessEnvironment environment = childEnvironment();
    for (const QString &name : request.extraEnvironment.keys())
        environment.insert(name, request.extraEnvironment.value(name));

    QProcess process;
    process.setProgram(executable);
    process.setArguments(request.arguments);
    process.setProcessEnvironment(environment);
    if (!request.workingDirectory.isEmpty())
        process.setWorkingDirectory(request.workingDirectory);
    // A session of its own: no controlling terminal for ssh or a credential helper to prompt on,
    // and one process group to kill when the time limit passes. It ends with the application (this
    // thread waits for it, so the thread that forks it outlives it).
    process.setChildProcessModifier([parent = ::getpid()] {
        ::setsid();
        if (!ParentDeath::armInChild(parent))
            ::_exit(127);
    });
    if (!request.standardInput)
        process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return std::unexpected(StartError::CannotStart);
    if (request.standardInput) {
        process.write(*request.standardInput);
        process.closeWriteChannel();
    }

    Result result;
    if (!process.waitForFinished(int(request.timeLimit.count()))) {
        if (const qint64 pid = process.processId(); pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        process.waitForFinished(-1);
        result.timedOut = true;
    }
    result.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + SIGKILL;
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

} // namespace GitProcess
