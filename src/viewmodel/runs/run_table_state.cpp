#include "viewmodel/runs/run_table_state.h"

bool hasActiveRuns(const RunTable &runs)
{
    return std::any_of(runs.cbegin(), runs.cend(), [](const Run &run) {
        return run.sendTask || (run.activeAgentRun && run.activeAgentRun->status == AgentRunStatus::Running);
    });
}
