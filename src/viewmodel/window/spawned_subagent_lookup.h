#pragma once

#include "model/chat_message.h"
#include "model/run_timeline_records.h"
#include "viewmodel/subagents/subagent_state.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct TranscriptViewInputs;

// The subagents each shown run spawned, by the record's run id (runs without any are left out; none
// at all while a subagent's own thread is shown). A finished run's list is kept until forget(); a
// running run's is read again each time, as its subagents still appear. GUI thread.
class SpawnedSubagentLookup
{
public:
    QHash<QString, QList<SpawnedSubagentInfo>> byRunID(
        const TranscriptViewInputs &window, const QList<ChatMessage> &messages);
    // The thread list changed: every list is read again.
    void forget() { m_finished.clear(); }

    static RunTimeline::SpawnedSubagentEntry timelineEntry(const SpawnedSubagentInfo &info);

private:
    struct Finished {
        AgentRunStatus status;
        std::optional<QDateTime> finishedAt;
        QList<SpawnedSubagentInfo> spawned;
    };
    QHash<QString, Finished> m_finished; // by the record's id
};
