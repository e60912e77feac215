#pragma once

#include "json/claude/claude_tool_use.h"
#include "model/agent_run_log_entry.h"
#include "model/agent_run_record.h"
#include "model/git_diff_line.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <string_view>

namespace JsonAccess {
struct QtJson;
struct SimdJson;
} // namespace JsonAccess

// Readers of single Claude Code transcript records (one decoded JSON line each), shared by the
// session summaries and the message loader. None of them fails: what is missing or of the wrong
// JSON type reads as absent. The record readers come as templates over the two JSON libraries of
// JsonAccess (instantiated for QtJson and SimdJson) and as Qt JSON functions.
namespace ClaudeStorageService {

using ClaudeRecords::ParsedToolUse;

// One tool result of a user record.
struct ParsedToolResult {
    std::optional<QString> toolUseID;
    QString content;
    bool isError = false;

    bool operator==(const ParsedToolResult &) const = default;
};

// What an assistant record says: its text, its thinking and its tool calls in block order.
struct AssistantContent {
    QString text;
    QString thinking;
    QList<ParsedToolUse> toolUses;

    bool operator==(const AssistantContent &) const = default;
};

// A text with its hash worked out on the thread that read it. A table on the thread that applies
// records in file order then neither hashes the text nor reads its characters (which another core
// wrote: every first read of them waits for that core) unless two hashes are equal.
struct HashedText {
    QString text;
    size_t hash = 0; // qHash(text, QHashSeed::globalSeed())

    HashedText() = default;
    explicit HashedText(QString value)
        : text(std::move(value))
        , hash(qHash(text, QHashSeed::globalSeed()))
    { }
    bool operator==(const HashedText &other) const { return hash == other.hash && text == other.text; }
};

// QHash and QSet pass the global seed unless told otherwise.
inline size_t qHash(const HashedText &key, size_t seed)
{
    return seed == QHashSeed::globalSeed() ? key.hash : qHash(key.text, seed);
}

// The log entries of one kind of a run, found by the hash of their TimelineText::timelineDedupKey,
// so that whether a new line repeats one is decided without keeping a key for every entry: the hash
// is worked out where the line is made (on any thread), and a key is built only to compare the few
// entries of an equal hash.
class LoggedTimelineKeys
{
public:
    static size_t keyHash(QStringView text);

    // Whether one of the entries this index holds has the timeline key of the text whose hash is given.
    bool contains(size_t hash, QStringView text, const QList<AgentRunLogEntry> &entries) const;
    void insert(size_t hash, qsizetype entryIndex) { m_entries.insert(hash, entryIndex); }

    bool operator==(const LoggedTimelineKeys &) const = default;

private:
    QMultiHash<size_t, qsizetype> m_entries;
};

// A run being collected from a transcript, from the record that opened it to the one that ended
// the turn.
struct TranscriptRunAccumulator {
    QDateTime startedAt; // the opening record's time, or the distant past
    std::optional<QDateTime> finishedAt;
    std::optional<QString> finalAssistantMessageID; // API message id of the record that ended the turn
    QString finalSummary; // that record's text
    QList<AgentRunLogEntry> logEntries; // in append order
    // The assistant-text and the milestone entries, kept by the appenders so that a long run is
    // not keyed again for each line added.
    LoggedTimelineKeys assistantTextKeys;
    LoggedTimelineKeys milestoneKeys;
    QHash<QString, AgentRunEditedFile> editedFilesByPath;
    QHash<QString, QList<GitDiffLine>> inlineDiffsByPath;

    bool operator==(const TranscriptRunAccumulator &) const = default;

    // A new run opened by a record with the given time (none: the distant past).
    static TranscriptRunAccumulator startingAt(const std::optional<QDateTime> &openedAt);
};

// Input tokens of the context window an assistant record reports (input + cache read + cache
// creation, never below 0); absent when its usage names none of the three.
template <class J> std::optional<qint64> recordContextTokens(const typename J::Value &record);
template <class J> std::optional<QString> recordMessageID(const typename J::Value &record);
template <class J> AssistantContent parseAssistantContent(const typename J::Value &record);
template <class J> QList<ParsedToolResult> parseToolResults(const typename J::Value &record);

std::optional<qint64> recordContextTokens(const QJsonObject &record);
// The API message id (the message's, else the record's own), untrimmed.
std::optional<QString> recordMessageID(const QJsonObject &record);
// The message's stop reason trimmed and lower-cased; empty when there is none.
QString recordStopReason(const QJsonObject &record);

AssistantContent parseAssistantContent(const QJsonObject &record);
QList<ParsedToolResult> parseToolResults(const QJsonObject &record);
// The display text of a user, assistant, system or progress record; empty for anything else.
QString transcriptRecordText(const QJsonObject &record);

// An ISO 8601 internet date-time (2025-01-31T08:15:30.123Z or without the fraction, Z or an
// offset). Absent for anything else.
std::optional<QDateTime> parseTranscriptTimestamp(QStringView text);
// The same as milliseconds since 1970, for scanners that compare many timestamps.
std::optional<qint64> parseTranscriptTimestampMsecs(std::string_view text);

} // namespace ClaudeStorageService
