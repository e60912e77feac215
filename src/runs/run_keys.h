#pragma once

#include "model/agent_run_record.h"

#include <QString>

#include <optional>

// Keys under which runs and per-run file data are stored.
namespace RunKeys {

// "<first trimmed>|<second trimmed>": a run id and a file path key inline diffs and snapshots.
QString trimmedPairKey(const QString &first, const QString &second);
// "<scope>|<key>", both trimmed; the trimmed key alone when the scope is absent or blank.
QString scopedKey(const QString &key, const std::optional<QString> &scope);
// The record's trimmed runID, or its trimmed id when the runID is blank.
QString effectiveRunID(const AgentRunRecord &record);
// Whether the record is of a run this application started: its run id is the run's UUID (records
// rebuilt from a transcript carry ids made of the agent's message ids instead).
bool isApplicationRun(const AgentRunRecord &record);

} // namespace RunKeys
