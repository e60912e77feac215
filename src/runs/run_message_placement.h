#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Where an agent run's card goes among a thread's messages.
namespace RunMessagePlacement {

// A user message within this many seconds of a run's start can be the message the run answers.
constexpr qint64 placementWindowSeconds = 120;

// The messages with the run's card in place: an earlier card with the same message id (or the
// assistant message the run answered with) is replaced, and the card goes right after the user
// message the run answers. A run not shown inline leaves the list as it is.
QList<ChatMessage> insertAgentRunMessage(
    const AgentRunRecord &record, const QString &messageID, QList<ChatMessage> messages);

// The position for the run's card: after the nearest user message within the placement window of
// its start that no earlier-started run answers (any nearest one when all are answered), and after
// the compaction markers and earlier-started run cards that follow it; or else before the first
// message later than `referenceDate`, or at the end.
qsizetype agentRunInsertionIndex(
    const AgentRunRecord &record, const QList<ChatMessage> &messages, const QDateTime &referenceDate);

// The index of the last user message with the words of `text` (U+FFFC removed, trimmed), other
// than the message `exceptID`; -1 when there is none.
qsizetype lastUserMessageWithText(
    const QList<ChatMessage> &messages, const QString &text, const QString &exceptID = {});

// Steer messages of a running run laid over a list re-read from its transcript.
struct SteerPlacement {
    QList<ChatMessage> messages; // the list with the steers it lacks, each before the run's card
    QList<ChatMessage> remaining; // the steers still to show: on screen, or not yet in the transcript
    QList<std::pair<ChatMessage, ChatMessage>> confirmed; // a steer and the transcript's message of it
};
// A steer counts as in the transcript when a user message of the same words (U+FEFF removed,
// trimmed) was written no earlier than 5 s before the steer; one whose own copy is listed (by id)
// stays as it is; every other steer goes in before the run's card (`runID`), or at the end.
SteerPlacement placeOptimisticSteerMessages(
    QList<ChatMessage> messages, const QList<ChatMessage> &steers, const QString &runID);

} // namespace RunMessagePlacement
