#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"

#include <QList>
#include <QString>

// A run that was still running when the application ended (a crash, a kill) is closed when its
// record is read again: failed, with this reason as a Stderr entry of its log (and as its summary
// when it had none). Its card says so beside what it had answered.
namespace InterruptedRun {

QString reason();

// Failed, and closed for that reason.
bool wasInterrupted(const AgentRunRecord &record);

// The conversation's latest run card is of a run closed for that reason: what every view that
// sums up the conversation says of it (its card, its row in the recent chats).
bool endsWithInterruptedRun(const QList<ChatMessage> &messages);

} // namespace InterruptedRun
