#include "agents/codex/app_server_runner.h"

#include "agents/codex/codex_cli_location.h"
#include "agents/codex/detail/app_server_protocol.h"
#include "agents/codex/detail/app_server_run.h"
#include "agents/codex/detail/codex_logging.h"
#include "agents/codex/kimi_modal_responses_bridge.h"
#include "platform/child_process.h"

#include <QMutex>
#include <QMutexLocker>

#include <memory>

using namespace Qt::StringLiterals;

namespace CodexCLIService {

namespace {

// The live runs and the hosted-route bridges by run id. The lock is held only to read or change
// the maps, never while a run's own lock is taken or a bridge stops.
struct LiveRuns {
    QMutex lock;
    QHash<QUuid, std::shared_ptr<AppServerRun>> runs;
    QHash<QUuid, std::shared_ptr<KimiModalResponsesBridge>> bridges;
};

LiveRuns &liveRuns()
{
    static LiveRuns registry;
    return registry;
}

std::shared_ptr<AppServerRun> liveRun(const QUuid &runID)
{
    LiveRuns &registry = liveRuns();
    const QMutexLocker locker(&registry.lock);
    return registry.runs.value(runID);
}

void registerRun(const QUuid &runID, const std::shared_ptr<AppServerRun> &run)
{
    LiveRuns &registry = liveRuns();
    const QMutexLocker locker(&registry.lock);
    registry.runs.insert(runID, run); // a run of the same id is replaced
}

// Closes steering on the run and removes its entry, when the entry is still this run.
void unregisterRun(const QUuid &runID, const std::shared_ptr<AppServerRun> &run)
{
    run->closeSteering();
    LiveRuns &registry = liveRuns();
    const QMutexLocker locker(&registry.lock);
    if (registry.runs.value(runID) == run)
        registry.runs.remove(runID);
}

// What the output reader works with: the dispatcher's cells, until the turn is over.
struct OutputReader {
    AppServerTurn turn;
    CodexEventHandler onEvent;
    std::shared_ptr<AppServerRun> run;
    ChildProcess *process = nullptr;
    AppServerRunCells cells;
    bool reading = true;

    void handle(QByteArrayView line)
    {
        if (!reading || !run)
            return;
        if (!handleAppServerMessage(line, onEvent, cells, *run, turn))
            return;
        // The turn is over: no more steering, the server's input closed, and the server given a
        // moment to exit on its own.
        reading = false;
        run->closeSteering();
        process->closeStandardInput();
        process->terminateAfter(exitGraceAfterTurn);
    }
};

qint32 exitStatus(const ChildExit &exit)
{
    return exit.endedBySignal ? 128 + exit.status : exit.status;
}

} // namespace

std::expected<AppServerRunResult, AgentCLIError> runWithAppServer(
    const AppServerRunRequest &request, const CodexEventHandler &onEvent, const StderrLineHandler &onStderrLine)
{
    const QUuid &runID = request.turn.runID;
    OutputReader reader;
    reader.turn = request.turn;
    reader.onEvent = onEvent;
    reader.cells.routing.mainThreadID = request.turn.resumeThreadID;
    QStringList arguments{ u"app-server"_s, u"--stdio"_s };
    QHash<QString, QString> overrides = request.environmentOverrides;
    if (request.provider) {
        arguments += providerOverrideArguments(*request.provider);
        overrides.insert(kimiModalBridgeTokenVariable, request.provider->authorizationToken);
    }
    const ChildProcessCommand command{ request.executable, arguments, childEnvironment(request.executable, overrides),
        request.turn.projectPath, {}, {}, true };
    // The reader threads call these only while the child runs: waitForFinished() below joins them
    // before `reader` goes.
    const auto process = std::make_shared<ChildProcess>(
        command, [&reader](QByteArrayView line) { reader.handle(line); },
        [&onStderrLine](QByteArrayView line) {
            if (onStderrLine)
                onStderrLine(QString::fromUtf8(line));
        });
    // The run may outlive this call in the hands of a thread that steers or stops it; it keeps the
    // child object, whose input then reports that it is closed.
    AppServerRun::Channel channel{
        .writeLine = [process](const QByteArray &line) -> std::expected<void, QString> {
            if (const auto written = process->writeStandardInput(line); !written)
                return std::unexpected(userMessage(written.error()));
            return {};
        },
        .terminate = [process] { process->terminate(); },
    };
    reader.run = std::make_shared<AppServerRun>(std::move(channel), onEvent);
    reader.process = process.get();

    if (const auto started = process->start(); !started) {
        qCWarning(lcCodexCLI) << "cannot start the app server:" << userMessage(started.error());
        if (started.error() == ChildProcessError::NotFound)
            return std::unexpected(AgentCLIError::binaryNotFound(AgentCLI::Codex));
        return std::unexpected(AgentCLIError::commandFailed(AgentCLI::Codex, userMessage(started.error())));
    }
    registerRun(runID, reader.run);

    if (const auto written = reader.run->writeRequest(initializeRequestID, u"initialize"_s, initializeParams());
        !written) {
        qCWarning(lcCodexCLI) << "cannot write initialize:" << written.error();
        unregisterRun(runID, reader.run);
        // Not left running: terminated, killed when it ignores that, and reaped.
        process->terminate();
        process->waitForFinished();
        return std::unexpected(AgentCLIError::commandFailed(AgentCLI::Codex, written.error()));
    }

    const ChildExit exit = process->waitForFinished();
    unregisterRun(runID, reader.run);
    qCDebug(lcCodexCLI) << "run" << runID.toString(QUuid::WithoutBraces) << "ended; completed" << reader.cells.completed
                        << "exit" << exitStatus(exit);
    return AppServerRunResult{ exitStatus(exit), reader.cells.completed, reader.cells.protocolError };
}

bool steerAppServerRun(const QUuid &runID, const QString &prompt, const QString &clientUserMessageID)
{
    const QString trimmed = prompt.trimmed();
    if (trimmed.isEmpty())
        return false;
    const std::shared_ptr<AppServerRun> run = liveRun(runID);
    return run && run->steer(trimmed, clientUserMessageID);
}

void cancelAppServerRun(const QUuid &runID)
{
    std::shared_ptr<AppServerRun> run;
    std::shared_ptr<KimiModalResponsesBridge> bridge;
    {
        LiveRuns &registry = liveRuns();
        const QMutexLocker locker(&registry.lock);
        run = registry.runs.take(runID);
        bridge = registry.bridges.take(runID);
    }
    if (run) {
        qCInfo(lcCodexCLI) << "stopping run" << runID.toString(QUuid::WithoutBraces);
        run->interrupt();
    }
    if (bridge)
        bridge->stop();
}

void respondToApproval(const QUuid &runID, const AgentApprovalRequest::RequestID &id, AgentApprovalChoice choice)
{
    if (const std::shared_ptr<AppServerRun> run = liveRun(runID))
        run->answerApproval(id, choice);
}

bool isAppServerRunLive(const QUuid &runID)
{
    const std::shared_ptr<AppServerRun> run = liveRun(runID);
    return run && run->acceptsSteering();
}

void registerModalBridge(const QUuid &runID, std::shared_ptr<KimiModalResponsesBridge> bridge)
{
    LiveRuns &registry = liveRuns();
    const QMutexLocker locker(&registry.lock);
    registry.bridges.insert(runID, std::move(bridge));
}

void releaseModalBridge(const QUuid &runID, const std::shared_ptr<KimiModalResponsesBridge> &bridge)
{
    {
        LiveRuns &registry = liveRuns();
        const QMutexLocker locker(&registry.lock);
        if (registry.bridges.value(runID) == bridge)
            registry.bridges.remove(runID);
    }
    if (bridge)
        bridge->stop();
}

} // namespace CodexCLIService
