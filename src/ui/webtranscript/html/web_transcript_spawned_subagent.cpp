#include "ui/webtranscript/html/web_transcript_spawned_subagent.h"

#include "model/text_order.h"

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

void orderLogEntriesByTime(QList<std::pair<qsizetype, const AgentRunLogEntry *>> &entries)
{
    const auto precedes = [](const auto &a, const auto &b) {
        if (a.second->timestamp != b.second->timestamp)
            return a.second->timestamp < b.second->timestamp;
        return a.first < b.first;
    };
    // A log is nearly always in time order already.
    if (!std::is_sorted(entries.begin(), entries.end(), precedes))
        std::stable_sort(entries.begin(), entries.end(), precedes);
}

void orderSpawnedSubagents(QList<WebTranscriptSpawnedSubagent> &subagents)
{
    std::stable_sort(subagents.begin(), subagents.end(), [](const auto &a, const auto &b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return textPrecedes(a.nickname, b.nickname);
    });
}

} // namespace TranscriptOrderings
