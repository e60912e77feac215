#include "git/detail/git_process.h"

#include "platform/child_process.h"

#include <QFileInfo>
#include <QStandardPaths>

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
    // A folder that is gone is no start: git never runs in the application's own folder instead.
    if (!request.workingDirectory.isEmpty() && !QFileInfo(request.workingDirectory).isDir())
        return std::unexpected(StartError::CannotStart);

    QProcessEnvironment environment = childEnvironment();
    for (const QString &name : request.extraEnvironment.keys())
        environment.insert(name, request.extraEnvironment.value(name));

    // A session of its own: no controlling terminal for ssh or a credential helper to prompt on,
    // and one process group to end when the time limit passes; it ends with the application.
    ChildProcessCommand command{ executable, request.arguments, environment, request.workingDirectory,
        request.standardInput, request.timeLimit };
    command.output = ChildOutput::Bytes;
    command.ownSession = true;
    Result result;
    ChildProcess process(
        std::move(command), [&result](QByteArrayView bytes) { result.standardOutput += bytes; },
        [&result](QByteArrayView bytes) { result.standardError += bytes; });
    if (!process.start())
        return std::unexpected(StartError::CannotStart);
    const ChildExit exit = process.waitForFinished();
    result.timedOut = exit.timedOut;
    result.exitStatus = exit.endedBySignal ? 128 + exit.status : exit.status;
    return result;
}

} // namespace GitProcess
