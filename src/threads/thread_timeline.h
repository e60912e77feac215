#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"

#include <QList>
#include <QString>

// A thread's conversation as the conversation pane shows it: the transcript's messages with each
// run shown inline exactly once.
namespace ThreadTimeline {

// Joins a thread's loaded messages and its run records: each run takes the assistant message it
// answered with (or keeps the agent-run message it already had), further assistant texts of a
// placed run in the same turn (no user message between) fold into its message (summary and a
// milestone log entry), and runs no message took are inserted by time. Every answer of the
// transcript stays shown: as a run's message, folded into its own turn's run, or as it is. User, system and progress
// messages, tool calls and results, permission requests, task notifications and interim narration pass unchanged. Every
// placed record gets `sessionID`. Pure; runs on the thread loader's task.
QList<ChatMessage> interleaveAgentRunMessages(
    const QList<ChatMessage> &messages, const QList<AgentRunRecord> &records, const QString &sessionID);

} // namespace ThreadTimeline
