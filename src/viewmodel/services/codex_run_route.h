#pragma once

#include "agents/codex/codex_cli_location.h"
#include "viewmodel/services/run_task.h"

#include <functional>

// Runs a message through `codex app-server` (the Codex provider): one turn, every protocol event
// turned into the run's streaming events, and the run's end judged from the turn and the child's
// standard error. The executable is looked for as the context says, for every run.
class CodexRunRoute final : public AgentRunRoute
{
public:
    explicit CodexRunRoute(std::function<CodexCLIService::LocationContext()> context);

    RunOutcome run(const RunTaskInputs &inputs, const StreamBridge &bridge) override;
    void stop(const QUuid &runID) override;
    bool steer(const QUuid &runID, const QString &text, const QString &steerID) override;

private:
    std::function<CodexCLIService::LocationContext()> m_context;
};
