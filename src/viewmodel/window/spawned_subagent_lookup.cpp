#include "viewmodel/window/spawned_subagent_lookup.h"

#include "viewmodel/conversation/conversation.h"
#include "viewmodel/subagents/subagent_controller.h"
#include "viewmodel/window/transcript_view_inputs.h"

QHash<QString, QList<SpawnedSubagentInfo>> SpawnedSubagentLookup::byRunID(
    const TranscriptViewInputs &window, const QList<ChatMessage> &messages)
{
    QHash<QString, QList<SpawnedSubagentInfo>> spawnedByRunID;
    const std::optional<ClaudeThreadSummary> &selected = window.conversation.state().selectedThread.get();
    if (selected && selected->kind == ClaudeThreadKind::Subagent)
        return spawnedByRunID;
    for (const ChatMessage &message : messages) {
        const auto *run = std::get_if<ChatMessage::AgentRun>(&message.displayKind);
        if (!run)
            continue;
        const AgentRunRecord &record = *run->record;
        QList<SpawnedSubagentInfo> spawned;
        const auto kept = m_finished.constFind(record.id);
        if (kept != m_finished.cend() && kept->status == record.status && kept->finishedAt == record.finishedAt) {
            spawned = kept->spawned;
        } else {
            spawned = window.subagents.spawnedSubagents(record);
            if (record.status != AgentRunStatus::Running)
                m_finished.insert(record.id, { record.status, record.finishedAt, spawned });
        }
        if (!spawned.isEmpty())
            spawnedByRunID.insert(record.runID, spawned);
    }
    return spawnedByRunID;
}

RunTimeline::SpawnedSubagentEntry SpawnedSubagentLookup::timelineEntry(const SpawnedSubagentInfo &info)
{
    return { info.id, info.nickname, info.agentType, info.color, info.createdAt, info.model, info.agentDescription };
}
