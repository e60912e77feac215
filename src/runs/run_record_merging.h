#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"
#include "runs/run_record_index.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// One run reaches a thread as several AgentRunRecord copies: saved while it streamed, rebuilt from
// the agent's transcript, carried by its chat message. These functions decide when two copies are
// the same run, which one wins and what the other contributes, and which record belongs to an
// assistant message. Pure; callable from any thread (the thread loader runs them off the GUI
// thread).
namespace RunRecordMerging {

// The text trimmed of white space and line breaks; absent reads as empty.
QString trimmedText(const std::optional<QString> &text);

// `finishedAt`, or `startedAt` while the run has not finished.
QDateTime recordDate(const AgentRunRecord &record);

// Records by their record date, then by their start, then by the effective run id; for a stable sort.
bool agentRunRecordPrecedes(const AgentRunRecord &a, const AgentRunRecord &b);

// How much a copy knows: log entries (not the steps read back from a transcript), edited files, an
// assistant message id, a summary, counts, a final status and a finish date all add points.
int agentRunRecordCompletenessScore(const AgentRunRecord &record);

// The more complete copy (on a tie the later one, else a), with what it lacks filled from the
// other.
AgentRunRecord mergedAgentRunRecord(const AgentRunRecord &a, const AgentRunRecord &b);

// Whether two copies describe one run: a shared assistant message, run or message id, or, without
// one, summaries that contain each other and dates close enough for the summaries' length. Two
// records of runs this application started (UUID run ids) that share no id are never one run.
bool agentRunRecordsMatch(const AgentRunRecord &a, const AgentRunRecord &b);

// The records shown inline, sorted by record date, each run once (later copies merged into the
// first).
QList<AgentRunRecord> deduplicatedAgentRunRecords(const QList<AgentRunRecord> &records);
// The same records as an index, for the questions asked of them next.
RunRecordIndex deduplicatedAgentRunRecordIndex(const QList<AgentRunRecord> &records);

// Folds records rebuilt from a transcript into the stored ones: a stored record with the same
// assistant message id takes the counts, inline diffs and summary it lacks, and the transcript's
// log when it logged nothing itself; the others are
// appended. The result is ordered by `startedAt` (stable); an empty transcript list returns the
// stored list as given.
QList<AgentRunRecord> mergeRunRecords(const QList<AgentRunRecord> &stored, const QList<AgentRunRecord> &transcript);

// A run's summary after one more assistant text: unchanged when the text adds nothing, the text
// when it holds the summary, otherwise the two joined by a blank line.
QString mergedRunText(const QString &summary, const QString &text);

// Whether a message's text is (a near copy of, or contained in) the summary of a record shown
// inline.
bool agentRunRecordMatchesMessageText(const ChatMessage &message, const AgentRunRecord &record);
// 1000 for equal keys, 800 when one contains the other, 620 when one holds the other's first 220
// characters, else 0.
int agentRunTextMatchScore(const ChatMessage &message, const AgentRunRecord &record);

// The finished record, within 600 s of the message, whose summary matches the message's text best
// (nearest in time among equals); with includeSeen off, runs already placed are passed over.
std::optional<AgentRunRecord> attachAgentRunRecords(const ChatMessage &message, bool includeSeen,
    const QList<AgentRunRecord> &records, const QSet<QString> &seenRunIDs);

} // namespace RunRecordMerging
