#include "model/interrupted_run.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace InterruptedRun {

QString reason()
{
    return u"Interrupted: Corvane ended before this run finished."_s;
}

bool wasInterrupted(const AgentRunRecord &record)
{
    if (record.status != AgentRunStatus::Failed)
        return false;
    const QString text = reason();
    return std::any_of(record.logEntries.cbegin(), record.logEntries.cend(),
        [&](const AgentRunLogEntry &entry) { return entry.kind == AgentRunLogKind::Stderr && entry.text == text; });
}

bool endsWithInterruptedRun(const QList<ChatMessage> &messages)
{
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (const AgentRunRecord *record = message->agentRun())
            return wasInterrupted(*record);
    }
    return false;
}

} // namespace InterruptedRun
