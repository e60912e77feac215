#pragma once

#include "agents/claude/claude_cli_location.h"
#include "viewmodel/services/run_task.h"

#include <functional>

// Runs a message through the `claude` CLI (the Claude and Kimi Code providers): the streaming run
// with its retries and classification, every event through the run's bridge. The executable is
// looked for as the context says, anew for every run.
class ClaudeRunRoute final : public AgentRunRoute
{
public:
    explicit ClaudeRunRoute(std::function<ClaudeCLIService::LocationContext()> context);

    RunOutcome run(const RunTaskInputs &inputs, const StreamBridge &bridge) override;
    void stop(const QUuid &runID) override;

private:
    std::function<ClaudeCLIService::LocationContext()> m_context;
};
