#include "agents/codex/app_server_outcome.h"

#include "agents/codex/kimi_modal_run.h"

using namespace Qt::StringLiterals;

namespace CodexCLIService {

namespace {

bool readsAsSignInFailure(const QString &text)
{
    const QString lowered = text.toLower();
    return lowered.contains("not logged in"_L1) || lowered.contains("unauthorized"_L1)
        || lowered.contains("authentication failed"_L1);
}

} // namespace

std::expected<QString, AgentCLIError> concludeAppServerRun(const AppServerRunResult &result,
    StreamingResultState &state, const StreamingEventHandler &forward, const KimiModalRun *hosted)
{
    if (result.succeeded()) {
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

    // A held-back message is narration; one the window already got as it streamed is not sent again.
    const bool streamed = state.stagedAgentMessageWasStreamed();
    if (const std::optional<QString> staged = state.takeStagedAgentMessage(); staged && !streamed)
        forward(StreamingEvent{ StreamingEvent::Reasoning{ *staged } });
    QString failure = result.protocolError.value_or(QString());
    if (failure.isEmpty())
        failure = state.stderrTail().trimmed();
    if (failure.isEmpty())
        failure = u"Codex app server exited with status %1."_s.arg(result.exitStatus);
    if (hosted) {
        const AgentCLIError error = hosted->failure(failure);
        forward(StreamingEvent{ StreamingEvent::Failed{ error.detail } });
        return std::unexpected(error);
    }
    if (state.sawAuthFailure() || readsAsSignInFailure(failure)) {
        forward(StreamingEvent{ StreamingEvent::Failed{ u"Codex authentication failed"_s } });
        return std::unexpected(AgentCLIError::notLoggedIn(AgentCLI::Codex, failure));
    }
    forward(StreamingEvent{ StreamingEvent::Failed{ failure } });
    return std::unexpected(AgentCLIError::commandFailed(AgentCLI::Codex, failure));
}

} // namespace CodexCLIService
