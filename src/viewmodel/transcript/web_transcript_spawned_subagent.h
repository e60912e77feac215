#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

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

// By creation time, equal times by nickname in code-point order (upper case before lower case), as
// the run timeline places them (RunTimeline::spawnedBefore).
void orderSpawnedSubagents(QList<WebTranscriptSpawnedSubagent> &subagents);

} // namespace TranscriptOrderings
