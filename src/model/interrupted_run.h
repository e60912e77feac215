#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"

#include <QList>
#include <QString>

#include <optional>

// A run that was still running when the application ended (a crash, a kill) is closed when its
// record is read again: failed, with this reason as a Stderr entry of its log (and as its summary
// when it had none). Its card says so beside what it had answered.
namespace InterruptedRun {

QString reason();

// Failed, and closed for that reason.
bool wasInterrupted(const AgentRunRecord &record);

// The log entries a run cut short by the user carries: Stop ("Run cancelled by user.") and a
// message sent while it worked, which replaced it.
QString stoppedByUser();
QString interruptedByNextMessage();

// The short line under a cut answer that says why it ends there: "Stopped", "Interrupted by your
// next message", or the reason above for a run the application's end cut short. Nothing for a run
// that ended by itself.
std::optional<QString> endMark(const AgentRunRecord &record);

// The text of a run's answer as it is shown above its end mark: empty when the run said nothing
// and its summary is only the log entry that gave the mark.
QString answerAboveMark(const QString &answer);

// The conversation's latest run card is of a run closed for that reason: what every view that
// sums up the conversation says of it (its card, its row in the recent chats).
bool endsWithInterruptedRun(const QList<ChatMessage> &messages);

} // namespace InterruptedRun
