#include "viewmodel/transcript/web_transcript_spawned_subagent.h"

#include "model/run_timeline_records.h"

#include <QHashFunctions>

#include <algorithm>

namespace {

size_t hashOptional(const std::optional<QString> &value, size_t seed)
{
    seed = qHashMulti(seed, value.has_value());
    return value ? qHash(*value, seed) : seed;
}

} // namespace

size_t qHash(const WebTranscriptSpawnedSubagent &subagent, size_t seed)
{
    seed = qHashMulti(seed, subagent.id, subagent.nickname, subagent.agentType, subagent.createdAt, subagent.colorHex);
    seed = hashOptional(subagent.modelDisplayName, seed);
    return hashOptional(subagent.agentDescription, seed);
}

namespace TranscriptOrderings {

void orderSpawnedSubagents(QList<WebTranscriptSpawnedSubagent> &subagents)
{
    std::stable_sort(subagents.begin(), subagents.end(), RunTimeline::spawnedBefore<WebTranscriptSpawnedSubagent>);
}

} // namespace TranscriptOrderings
