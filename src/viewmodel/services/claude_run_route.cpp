#include "viewmodel/services/claude_run_route.h"

#include "agents/claude/claude_streaming_run.h"

ClaudeRunRoute::ClaudeRunRoute(std::function<ClaudeCLIService::LocationContext()> context)
    : m_context(std::move(context))
{ }

RunOutcome ClaudeRunRoute::run(const RunTaskInputs &inputs, const StreamBridge &bridge)
{
    ClaudeCLIService::StreamingRunRequest request;
    request.prompt = inputs.prompt;
    request.sessionID = inputs.resumeSessionID;
    request.projectPath = inputs.projectPath;
    request.options.model = inputs.model;
    request.options.effort = inputs.effort;
    request.options.permissionMode = inputs.permissionMode;
    request.options.enableComputerUseMCP = inputs.enableComputerUseMCP;
    request.options.appendSystemPrompt = inputs.appendSystemPrompt;
    request.options.permissionBridgeSessionID = inputs.permissionBridgeSessionID;
    request.environmentOverrides = inputs.environmentOverrides;
    request.runID = inputs.runID;
    auto result = ClaudeCLIService::sendMessageStreaming(
        request, [&bridge](const ClaudeCLIService::StreamingEvent &event) { bridge.enqueue(event); }, m_context());
    if (!result)
        return std::unexpected(RunError(result.error()));
    return *result;
}

void ClaudeRunRoute::stop(const QUuid &runID)
{
    ClaudeCLIService::stopStreamingRun(runID);
}
