#include "model/interrupted_run.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace InterruptedRun {

QString reason()
{
    return u"Interrupted: Corvane ended before this run finished."_s;
}

namespace {

bool logs(const AgentRunRecord &record, const QString &text)
{
    return std::any_of(record.logEntries.cbegin(), record.logEntries.cend(),
        [&](const AgentRunLogEntry &entry) { return entry.kind == AgentRunLogKind::Stderr && entry.text == text; });
}

} // namespace

bool wasInterrupted(const AgentRunRecord &record)
{
    return record.status == AgentRunStatus::Failed && logs(record, reason());
}

QString stoppedByUser()
{
    return u"Run cancelled by user."_s;
}

QString interruptedByNextMessage()
{
    return u"Interrupted by your next message."_s;
}

std::optional<QString> endMark(const AgentRunRecord &record)
{
    if (wasInterrupted(record))
        return reason();
    if (record.status != AgentRunStatus::Cancelled)
        return std::nullopt;
    if (logs(record, interruptedByNextMessage()))
        return u"Interrupted by your next message"_s;
    if (logs(record, stoppedByUser()))
        return u"Stopped"_s;
    return std::nullopt;
}

QString answerAboveMark(const QString &answer)
{
    const QString trimmed = answer.trimmed();
    return trimmed == reason() || trimmed == stoppedByUser() || trimmed == interruptedByNextMessage() ? QString()
                                                                                                      : answer;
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
