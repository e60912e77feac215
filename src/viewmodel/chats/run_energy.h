#pragma once

#include "model/agent_run_record.h"
#include "model/claude_effort.h"

#include <QUuid>

#include <optional>

struct RunTableState;

// How a running run's animation moves: its colour and its pace, from its record's reasoning effort
// or tint. Pure rules over a run table (this window's or the one of the window that owns the run).
namespace RunEnergy {

// The run's record while it runs; none for another status, an unknown run or no run.
std::optional<AgentRunRecord> runningRecord(const RunTableState &runs, const std::optional<QUuid> &runID);
std::optional<ReasoningEnergyTint> tint(const RunTableState &runs, const std::optional<QUuid> &runID);
// 1.0 for low up to 3.2; 1.8 for a running record that names neither effort nor tint.
std::optional<double> intensity(const RunTableState &runs, const std::optional<QUuid> &runID);
// The pace of a reasoning effort (1.0 for low up to 3.2 for ultracode).
double intensity(ClaudeEffort effort);

} // namespace RunEnergy
