#pragma once

#include "model/chat_message.h"

#include <QDateTime>
#include <QString>

// Small conversations for the transcript page's tests.
namespace PageFixtures {

inline const QDateTime started = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

inline ChatMessage message(const QString &id, ChatMessage::Role role, const QString &text)
{
    ChatMessage made;
    made.id = id;
    made.role = role;
    made.text = text;
    return made;
}

inline ChatMessage user(const QString &id, const QString &text)
{
    return message(id, ChatMessage::Role::User, text);
}

inline ChatMessage assistant(const QString &id, const QString &text)
{
    return message(id, ChatMessage::Role::Assistant, text);
}

inline AgentRunRecord record(
    const QString &runID, AgentRunStatus status = AgentRunStatus::Completed, const QDateTime &startedAt = started)
{
    AgentRunRecord run;
    run.id = runID + QStringLiteral("-record");
    run.runID = runID;
    run.status = status;
    run.startedAt = startedAt;
    return run;
}

inline ChatMessage runMessage(const QString &id, AgentRunRecord run)
{
    ChatMessage made = message(id, ChatMessage::Role::Assistant, run.finalSummary);
    made.displayKind = ChatMessage::AgentRun{ std::move(run) };
    return made;
}

} // namespace PageFixtures
