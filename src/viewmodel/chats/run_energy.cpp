#include "viewmodel/chats/run_energy.h"

#include "viewmodel/runs/run_table_state.h"

using namespace Qt::StringLiterals;

namespace RunEnergy {

std::optional<AgentRunRecord> runningRecord(const RunTableState &runs, const std::optional<QUuid> &runID)
{
    if (!runID)
        return std::nullopt;
    const auto run = runs.runs.constFind(*runID);
    if (run == runs.runs.constEnd() || !run->activeAgentRun || run->activeAgentRun->status != AgentRunStatus::Running)
        return std::nullopt;
    return run->activeAgentRun;
}

std::optional<ReasoningEnergyTint> tint(const RunTableState &runs, const std::optional<QUuid> &runID)
{
    const std::optional<AgentRunRecord> record = runningRecord(runs, runID);
    if (!record)
        return std::nullopt;
    if (record->reasoningTint == u"blue"_s)
        return ReasoningEnergyTint::Blue;
    if (record->reasoningTint == u"purple"_s)
        return ReasoningEnergyTint::Purple;
    if (const auto effort = parseClaudeEffort(record->reasoningLabel.value_or(QString())))
        return energyTint(*effort);
    return std::nullopt;
}

std::optional<double> intensity(const RunTableState &runs, const std::optional<QUuid> &runID)
{
    const std::optional<AgentRunRecord> record = runningRecord(runs, runID);
    if (!record)
        return std::nullopt;
    if (const auto effort = parseClaudeEffort(record->reasoningLabel.value_or(QString())))
        return intensity(*effort);
    if (record->reasoningTint == u"blue"_s)
        return 1.0;
    if (record->reasoningTint == u"purple"_s)
        return 3.2;
    return 1.8;
}

double intensity(ClaudeEffort effort)
{
    switch (effort) {
    case ClaudeEffort::Low:
        return 1.0;
    case ClaudeEffort::Medium:
        return 1.4;
    case ClaudeEffort::High:
        return 1.8;
    case ClaudeEffort::Xhigh:
        return 2.2;
    case ClaudeEffort::Max:
        return 2.6;
    case ClaudeEffort::Ultra:
        return 3.0;
    case ClaudeEffort::Ultracode:
        return 3.2;
    }
    return 1.8;
}

} // namespace RunEnergy
