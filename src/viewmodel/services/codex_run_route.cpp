#include "viewmodel/services/codex_run_route.h"

#include "agents/codex/app_server_outcome.h"
#include "agents/codex/app_server_runner.h"
#include "agents/codex/codex_stream_delivery.h"
#include "agents/codex/kimi_modal_run.h"

using namespace Qt::StringLiterals;
using ClaudeCLIService::StreamingEvent;

CodexRunRoute::CodexRunRoute(std::function<CodexCLIService::LocationContext()> context)
    : m_context(std::move(context))
{ }

RunOutcome CodexRunRoute::run(const RunTaskInputs &inputs, const StreamBridge &bridge)
{
    // The hosted model's bridge listens from before the executable is looked for until the run has
    // ended, whatever its outcome (it goes with `hosted`).
    std::unique_ptr<CodexCLIService::KimiModalRun> hosted;
    if (inputs.provider == AIProvider::KimiModal) {
        auto started = CodexCLIService::KimiModalRun::start(inputs.runID, inputs.kimiModalConfiguration);
        if (!started)
            return std::unexpected(RunError(started.error()));
        hosted = std::move(*started);
    }

    const CodexCLIService::LocationContext context = m_context();
    const std::optional<QString> executable = CodexCLIService::resolveBinaryPath(context);
    if (!executable)
        return std::unexpected(RunError(AgentCLIError::binaryNotFound(AgentCLI::Codex)));

    CodexCLIService::AppServerRunRequest request;
    request.executable = *executable;
    request.turn.prompt = inputs.prompt;
    if (inputs.resumeSessionID) {
        const QString resume = inputs.resumeSessionID->trimmed();
        if (!resume.isEmpty())
            request.turn.resumeThreadID = resume;
    }
    request.turn.projectPath = inputs.projectPath;
    request.turn.model = inputs.model;
    request.turn.effort = inputs.effort;
    request.turn.permissionMode = inputs.permissionMode;
    request.turn.runID = inputs.runID;
    request.environmentOverrides = inputs.environmentOverrides;

    CodexCLIService::StreamingResultState state;
    CodexCLIService::StreamingEventHandler forward = [&bridge](const StreamingEvent &event) { bridge.enqueue(event); };
    if (hosted) {
        hosted->prepare(request);
        forward = hosted->redacting(std::move(forward));
        // The bridge's messages carry no phase: without this the answer would arrive whole at the end.
        state.setStreamsUnphasedMessages(true);
    }
    const QString projectPath = inputs.projectPath;
    const auto result = CodexCLIService::runWithAppServer(
        request,
        [&](const CodexCLIService::CodexEvent &event) {
            CodexCLIService::deliverCodexEvent(event, forward, state, projectPath);
        },
        [&](const QString &line) { CodexCLIService::handleStderrLine(line, state, forward); });
    if (!result) {
        if (hosted)
            return std::unexpected(RunError(
                AgentCLIError{ AgentCLI::Codex, result.error().kind, hosted->redacted(result.error().detail) }));
        return std::unexpected(RunError(result.error()));
    }

    const std::expected<QString, AgentCLIError> concluded
        = CodexCLIService::concludeAppServerRun(*result, state, forward, hosted.get());
    if (!concluded)
        return std::unexpected(RunError(concluded.error()));
    return *concluded;
}

void CodexRunRoute::stop(const QUuid &runID)
{
    CodexCLIService::cancelAppServerRun(runID);
}

bool CodexRunRoute::steer(const QUuid &runID, const QString &text, const QString &steerID)
{
    return CodexCLIService::steerAppServerRun(runID, text, steerID);
}
