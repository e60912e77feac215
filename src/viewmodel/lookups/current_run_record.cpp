#include "viewmodel/lookups/current_run_record.h"

#include "viewmodel/runs/run_table_state.h"

std::optional<AgentRunRecord> currentRunRecord(
    const RunTableState &runs, const QList<ChatMessage> &messages, const QString &id)
{
    if (const QUuid uuid = QUuid::fromString(id); !uuid.isNull()) {
        const auto run = runs.runs.constFind(uuid);
        if (run != runs.runs.cend() && run->activeAgentRun)
            return *run->activeAgentRun;
    }
    for (const ChatMessage &message : messages) {
        const AgentRunRecord *carried = message.agentRun();
        if (carried
            && (carried->runID.compare(id, Qt::CaseInsensitive) == 0
                || carried->id.compare(id, Qt::CaseInsensitive) == 0))
            return *carried;
    }
    return std::nullopt;
}
