#pragma once

#include "model/agent_run_log_entry.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A subagent that an agent run started, as the transcript page and its run cards show it. Identified
// by `id` (its thread id); equality and hashing cover every field, so a changed model or description
// makes a different value.
struct WebTranscriptSpawnedSubagent {
    QString id;
    QString nickname;
    QString agentType;
    QDateTime createdAt;
    QString colorHex; // "#RRGGBB", upper-case digits
    std::optional<QString> modelDisplayName;
    std::optional<QString> agentDescription;

    bool operator==(const WebTranscriptSpawnedSubagent &) const = default;
};

size_t qHash(const WebTranscriptSpawnedSubagent &subagent, size_t seed = 0);

// The orders the page's lists are sorted by before anything is drawn. Each is a stable sort.
namespace TranscriptOrderings {

// A run's log entries, each paired with its position in the run's log: by timestamp, equal
// timestamps by position.
void orderLogEntriesByTime(QList<std::pair<qsizetype, const AgentRunLogEntry *>> &entries);

// By creation time, equal times by nickname in code-point order (upper case before lower case).
void orderSpawnedSubagents(QList<WebTranscriptSpawnedSubagent> &subagents);

} // namespace TranscriptOrderings
