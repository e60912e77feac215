#pragma once

#include "model/chat_message.h"

#include <QHash>
#include <QList>

#include <optional>

// A thread's messages as the rows of the transcript page: messages that carry nothing for the reader
// are dropped, the agent's running narration folds into the log of the run it belongs to, only the
// newest plan is kept among plan runs, and an answer that repeats the run just before it is dropped.
// Pure; any thread.
namespace TranscriptRows {

QList<ChatMessage> transcriptRows(const QList<ChatMessage> &messages, const QHash<QString, bool> &runLiveStateByRunID);

// Merges the buffered narration into the newest live run among the rows and empties the buffer;
// false (buffer kept) when no row is a live run.
bool attachNarrationToLiveRun(
    QList<ChatMessage> &buffer, QList<ChatMessage> &rows, const QHash<QString, bool> &runLiveStateByRunID);

// The record with the messages' narrative lines appended as assistant-text entries, skipping lines
// its log (or an earlier line) already holds up to case and spacing.
AgentRunRecord runRecordMergingNarration(const AgentRunRecord &record, const QList<ChatMessage> &messages);

// An assistant text whose every non-blank line is narration.
bool isNarrationOnlyAssistantMessage(const ChatMessage &message);

std::optional<QString> latestPlanRunID(const QList<ChatMessage> &rows);
QList<ChatMessage> removingSupersededPlanRuns(const QList<ChatMessage> &rows);
QList<ChatMessage> removingSummaryEchoes(const QList<ChatMessage> &rows);

} // namespace TranscriptRows
