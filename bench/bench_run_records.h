#pragma once

#include "model/agent_run_record.h"

#include <QDateTime>

// Run records with realistic logs for the benchmarks: commands, reads, searches, narration, errors
// of failed runs, an edit with its stored diff, and a final summary on two runs out of three.
namespace BenchRunRecords {

inline const QDateTime origin = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// Run `index` of a thread (every 25th one failed) with `logEntries` entries and its edit.
AgentRunRecord agentRun(int index, int logEntries);

} // namespace BenchRunRecords
