#include "viewmodel/services/codex_run_route.h"

#include "agents/codex/app_server_runner.h"
#include "agents/codex/codex_stream_delivery.h"

using namespace Qt::StringLiterals;
using ClaudeCLIService::StreamingEvent;

namespace {

bool readsAsSignInFailure(const QString &text)
{
    const QString lowered = text.toLower();
    return lowered.contains("not logged in"_L1) || lowered.contains("unauthorized"_L1)
        || lowered.contains("authentication failed"_L1);
}

} // namespace

CodexRunRoute::CodexRunRoute(std::function<CodexCLIService::LocationContext()> context)
    : m_context(std::move(context))
{ }

RunOutcome CodexRunRoute::run(const RunTaskInputs &inputs, const StreamBridge &bridge)
{
    const CodexCLIService::LocationContext context = m_context();
    const std::optional<QString> executable = CodexCLIService::resolveBinaryPath(context);
    if (!executable)
        return std::unexpected(RunError(CodexCLIService::ErrorType::binaryNotFound()));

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
    const CodexCLIService::StreamingEventHandler forward
        = [&bridge](const StreamingEvent &event) { bridge.enqueue(event); };
    const QString projectPath = inputs.projectPath;
    const auto result = CodexCLIService::runWithAppServer(
        request,
        [&](const CodexCLIService::CodexEvent &event) {
            CodexCLIService::deliverCodexEvent(event, forward, state, projectPath);
        },
        [&](const QString &line) { CodexCLIService::handleStderrLine(line, state, forward); });
    if (!result)
        return std::unexpected(RunError(result.error()));

    if (result->succeeded()) {
        // A message whose phase was never told is the answer when the turn ends with it.
        if (const std::optional<QString> staged = state.takeStagedAgentMessage()) {
            state.setAssistantText(*staged);
            forward(StreamingEvent{ StreamingEvent::AssistantSnapshot{ *staged } });
        }
        const QString answer = state.assistantText();
        forward(StreamingEvent{ StreamingEvent::Completed{ 0 } });
        if (!answer.isEmpty())
            forward(StreamingEvent{ StreamingEvent::ResultText{ answer } });
        return answer;
    }

    if (const std::optional<QString> staged = state.takeStagedAgentMessage())
        forward(StreamingEvent{ StreamingEvent::Reasoning{ *staged } });
    QString failure = result->protocolError.value_or(QString());
    if (failure.isEmpty())
        failure = state.stderrTail().trimmed();
    if (failure.isEmpty())
        failure = u"Codex app server exited with status %1."_s.arg(result->exitStatus);
    if (state.sawAuthFailure() || readsAsSignInFailure(failure)) {
        forward(StreamingEvent{ StreamingEvent::Failed{ u"Codex authentication failed"_s } });
        return std::unexpected(RunError(CodexCLIService::ErrorType::notLoggedIn(failure)));
    }
    forward(StreamingEvent{ StreamingEvent::Failed{ failure } });
    return std::unexpected(RunError(CodexCLIService::ErrorType::commandFailed(failure)));
}

void CodexRunRoute::stop(const QUuid &runID)
{
    CodexCLIService::cancelAppServerRun(runID);
}

bool CodexRunRoute::steer(const QUuid &runID, const QString &text, const QString &steerID)
{
    return CodexCLIService::steerAppServerRun(runID, text, steerID);
}
