#include "viewmodel/activity/run_activity.h"

bool hasActiveRuns(const RunTableState &runs)
{
    return std::any_of(runs.runs.cbegin(), runs.runs.cend(), [](const Run &run) {
        return run.sendTask || (run.activeAgentRun && run.activeAgentRun->status == AgentRunStatus::Running);
    });
}

void updateIsAssistantGenerating(RunTableState &runs)
{
    const bool active = hasActiveRuns(runs);
    if (runs.isAssistantGenerating.get() != active)
        runs.isAssistantGenerating.set(active);
}
