#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"
#include "model/claude_thread_summary.h"
#include "storage/detail/claude_edit_extraction.h"
#include "storage/detail/transcript_records.h"
#include "storage/user_message_cleanup.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <simdjson.h>
#include <variant>

// The record step that turns a Claude Code transcript, one decoded record at a time in file order,
// into a thread's chat messages and the agent-run records of the turns that edited files (every
// turn, for a subagent transcript). It pairs tool uses with their results, hides relay and approval
// chatter and bounds the message list by the history window.
namespace ClaudeStorageService {

// The state of one reading of one transcript: created empty by the loader, changed by every record
// step, read by the loader after the last record.
struct TranscriptParseState {
    QSet<QString> seenRecordUUIDs; // subagent threads only: records already applied
    qint64 messageCounter = 0; // appended to every message id
    QList<ChatMessage> messages; // file order
    qint64 hiddenMessageCount = 0; // dropped from the front by the history window
    std::optional<qint64> latestContextTokens; // the last usage total read from a record
    QSet<QString> relayedAgentIDs; // agents the user relayed a message to
    qint64 pendingRelayAcknowledgements = 0;
    qint64 pendingRelayResponses = 0;
    std::optional<TranscriptRunAccumulator> openRun;
    // Primary threads: the steps (tool calls, commands) of the turn so far while no run is open;
    // the run that opens in the turn starts with them.
    QList<AgentRunLogEntry> pendingSteps;
    std::optional<QString> approvalRetryKey; // a user message an approval-needed reply answered
    std::optional<QString> lastUserMessageKey; // the latest shown user message
    QSet<HashedText> toolCallingAssistantMessageIDs; // API message ids of records with tool uses
    QHash<HashedText, ParsedToolUse> toolUsesByID;
    QList<AgentRunRecord> runs; // in the order they finished
};

// How many messages a reading keeps: with a limit, the oldest trimBatch messages are dropped
// whenever the list is full before the next one is added.
struct TranscriptHistoryWindow {
    std::optional<qsizetype> messageLimit;
    qsizetype messageTrimBatch = 0;
};

// A line of an assistant's text as a run's timeline logs it, with its entry id made up front.
struct AssistantTextLogLine {
    QString text; // trimmed, never empty
    size_t keyHash = 0; // LoggedTimelineKeys::keyHash of the text
    QString entryID;
};

// The lines of the text, split at any of the newline characters, trimmed, blank ones dropped.
QList<AssistantTextLogLine> assistantTextLogLines(const QString &text);

// One record read for the record step, with every part of the step that does not depend on the
// records before it already done (decoding, text clean-up, the recognisers, edits whose result names
// the file): records can be prepared on any thread and in any order, then applied in file order.
struct PreparedClaudeRecord {
    // A text that a task notification may take the place of.
    struct Text {
        QString text;
        std::optional<QString> taskNotificationID; // present when the text is a task notification
    };
    struct Assistant {
        AssistantContent content;
        // Whether the record opens a run when none is open: in a subagent thread any content, else
        // a call of an editing tool.
        bool startsRun = false;
        QList<AssistantTextLogLine> thinkingLogLines; // assistantTextLogLines of the thinking
        std::optional<QString> taskNotificationID; // of the content's text
        std::optional<HashedText> messageID;
        QList<HashedText> toolUseIDs; // of the content's tool uses, in their order
        QString stopReason;
        bool isApprovalRequest = false;
    };
    // A user record that answers tool calls.
    struct ToolResults {
        qsizetype count = 0; // of the results
        // editNamedByToolResult of the record's "toolUseResult" object: every result's edit.
        std::optional<ExtractedFileEdit> editNamedByResult;
        // Read only when there is no such edit.
        QList<ParsedToolResult> results;
        std::optional<QJsonObject> toolUseResult;
    };
    // A user record with a typed message, read up to the first step that decides on its own to drop
    // it (the members after that step stay empty).
    struct UserText {
        bool isCommandOrInterruption = false; // local-command markup or the interruption marker
        std::optional<QString> taskNotificationID;
        std::optional<QString> relayTargetAgentID; // primary threads only
        bool isClarificationAnswer = false;
        QList<ChatMessage::SelectedSkill> selectedSkills;
        AttachedFilesSplit split;
        QString key; // normalizedMessageKey of the body
        bool isGauntlet = false;
    };
    // A system or progress record, shown as a message of its role.
    struct Status {
        ChatMessage::Role role = ChatMessage::Role::System;
        Text text;
        bool hookStopsSubagent = false; // a progress record of a SubagentStop hook (subagent threads only)
    };

    QString type;
    bool isSidechain = false;
    std::optional<QString> uuid;
    std::optional<qint64> contextTokens;
    std::optional<QString> subtype;
    bool isCompaction = false;
    std::optional<QDateTime> timestamp;
    // Nothing for a sidechain record of a primary thread, a meta user record, a local-command system
    // record or a record of another type.
    std::variant<std::monostate, Assistant, ToolResults, UserText, Status> body;
};

PreparedClaudeRecord prepareClaudeRecord(const QJsonObject &record, const ClaudeThreadSummary &thread);
// The same for a record decoded by simdjson: read in place, with only small sub-objects built as Qt JSON.
PreparedClaudeRecord prepareClaudeRecord(simdjson::dom::element record, const ClaudeThreadSummary &thread);
// Applies one prepared record of the thread's transcript to the state, moving out of the record
// what the state keeps.
void applyClaudeRecord(PreparedClaudeRecord &record, const ClaudeThreadSummary &thread,
    const TranscriptHistoryWindow &window, TranscriptParseState &state);

// Applies one record of the thread's transcript to the state (prepares and applies it).
void parseClaudeTranscript(const QJsonObject &record, const ClaudeThreadSummary &thread,
    const TranscriptHistoryWindow &window, TranscriptParseState &state);
void parseClaudeTranscript(simdjson::dom::element record, const ClaudeThreadSummary &thread,
    const TranscriptHistoryWindow &window, TranscriptParseState &state);

// The record of a run, or nothing when no message id names it or (unless synthesised) it edited
// nothing. A completed run is summarising; an unfinished one is still editing or exploring.
std::optional<AgentRunRecord> finishTranscriptRun(
    const TranscriptRunAccumulator &run, const QString &sessionID, bool synthesize, bool completed);

// The API message id a run's record is named after: the one that ended its turn, else (for a
// synthesised run) "subagent-<first 8 letters or digits of the session>-<start in ms>".
QString transcriptRunAssistantMessageID(const TranscriptRunAccumulator &run, bool synthesize, const QString &sessionID);

// Merges an edit into the run: the largest counts seen for a file win, newer diff rows replace
// older ones.
void mergeEditedFile(const ExtractedFileEdit &edit, TranscriptRunAccumulator &run);

// Log lines of the run's timeline, each once (compared by timelineDedupKey).
void appendAssistantTextLogLines(const QString &text, const QDateTime &timestamp, TranscriptRunAccumulator &run);
void appendAssistantTextLogLines(
    QList<AssistantTextLogLine> lines, const QDateTime &timestamp, TranscriptRunAccumulator &run);
void appendMilestoneLogEntry(const QString &text, const QDateTime &timestamp, TranscriptRunAccumulator &run);

} // namespace ClaudeStorageService
