#include "agents/claude/detail/claude_process_runner.h"

#include "agents/claude/claude_cli_location.h"
#include "agents/claude/detail/attempt_capture.h"
#include "agents/claude/detail/claude_logging.h"

#include <QMutex>
#include <QMutexLocker>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace ClaudeCLIService {

namespace {

const QString backgroundWaitCeilingVariable = u"CLAUDE_CODE_PRINT_BG_WAIT_CEILING_MS"_s;
const QString backgroundWaitCeiling = u"7200000"_s;

// Every running `claude` child, streaming or one-shot, by run id. The lock is held only for an
// insert, a removal or a look-up, never while a child runs or while it is signalled.
struct RunningProcesses {
    QMutex lock;
    QHash<QUuid, std::shared_ptr<ChildProcess>> processes;
    // Runs with an open RunStopScope, and whether a stop has come for them.
    QHash<QUuid, bool> openRuns;
};

RunningProcesses &runningProcesses()
{
    static RunningProcesses table;
    return table;
}

} // namespace

std::expected<ChildExit, ChildProcessError> runClaudeProcess(const QString &executable, const QStringList &arguments,
    const std::optional<QString> &workingDirectory, const QHash<QString, QString> &environmentOverrides,
    const QUuid &runID, const LineHandler &onStandardOutput, const LineHandler &onStandardError,
    const ClaudeProcessOptions &options)
{
    QProcessEnvironment environment = childProcessEnvironment(executable, environmentOverrides);
    if (!environment.contains(backgroundWaitCeilingVariable))
        environment.insert(backgroundWaitCeilingVariable, backgroundWaitCeiling);

    auto process = std::make_shared<ChildProcess>(
        ChildProcessCommand{ executable, arguments, environment, workingDirectory.value_or(QString()),
            options.standardInput, options.timeLimit },
        onStandardOutput, onStandardError);
    // Registered before the launch, so a stop that comes while it is being launched is not lost.
    RunningProcesses &table = runningProcesses();
    const auto unregister = [&] {
        // Only our own entry: a stop may have removed it, and a new run may reuse the id.
        const QMutexLocker locker(&table.lock);
        if (table.processes.value(runID) == process)
            table.processes.remove(runID);
    };
    {
        const QMutexLocker locker(&table.lock);
        if (table.openRuns.value(runID, false))
            return ChildExit{ .status = SIGTERM, .endedBySignal = true, .stopped = true };
        table.processes.insert(runID, process);
    }
    if (const auto started = process->start(); !started) {
        unregister();
        return std::unexpected(started.error());
    }
    const ChildExit exit = process->waitForFinished();
    unregister();
    return exit;
}

void terminateProcess(const QUuid &runID)
{
    std::shared_ptr<ChildProcess> process;
    {
        RunningProcesses &table = runningProcesses();
        const QMutexLocker locker(&table.lock);
        process = table.processes.take(runID);
        if (const auto open = table.openRuns.find(runID); open != table.openRuns.end())
            open.value() = true;
    }
    if (process) {
        qCInfo(lcClaudeCLI) << "stopping run" << runID.toString(QUuid::WithoutBraces);
        process->terminate();
    }
}

RunStopScope::RunStopScope(const QUuid &runID)
    : m_runID(runID)
{
    RunningProcesses &table = runningProcesses();
    const QMutexLocker locker(&table.lock);
    table.openRuns.insert(m_runID, false);
}

RunStopScope::~RunStopScope()
{
    RunningProcesses &table = runningProcesses();
    const QMutexLocker locker(&table.lock);
    table.openRuns.remove(m_runID);
}

bool isProcessRunning(const QUuid &runID)
{
    RunningProcesses &table = runningProcesses();
    const QMutexLocker locker(&table.lock);
    return table.processes.contains(runID);
}

qint32 judgedExitStatus(qint32 exitStatus, bool reportedError)
{
    if (exitStatus == 0 && reportedError)
        return 1;
    return exitStatus;
}

qint32 judgedExitStatus(qint32 exitStatus, const AttemptCapture &capture)
{
    return judgedExitStatus(exitStatus, capture.errorResultReason().has_value());
}

} // namespace ClaudeCLIService
