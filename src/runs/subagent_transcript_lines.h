#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// What a subagent card shows of a running subagent: what it does now, whether it has finished and
// which model it runs.
struct SubagentTranscriptSnapshot {
    QString activity; // a short title such as "Editing", or "Completed"
    bool isCompleted = false;
    std::optional<QString> model;
    bool operator==(const SubagentTranscriptSnapshot &) const = default;
};

// What kind of agent a subagent is.
struct SubagentMetaSnapshot {
    std::optional<QString> agentType;
    std::optional<QString> description;
    bool operator==(const SubagentMetaSnapshot &) const = default;
};

// Readers of single decoded lines of subagent transcripts (Claude Code JSONL lines, Codex rollout
// lines and hook progress lines). A line that says nothing gives nothing, so the caller walks
// further back. Pure (codexSubagentIdentity reads one file) and callable from any thread.
namespace SubagentTranscriptLines {

// Bytes of a rollout file read to find its first line.
inline constexpr qint64 identityReadLimit = 262'144;

std::optional<QString> rolloutLineModel(const QJsonObject &line);

// "Editing", "Searching", "Reading", "Running", "Waiting" or "Thinking" by keywords of the text.
QString activityLabelForText(const QString &text);

std::optional<SubagentTranscriptSnapshot> rolloutOrHookLineActivity(const QJsonObject &line);
std::optional<SubagentTranscriptSnapshot> claudeAssistantLineActivity(const QJsonObject &line);

// Titles from a message's "content" value: its last tool use, or its last text.
std::optional<QString> lastToolUseActivity(const QJsonValue &content);
std::optional<QString> lastTextActivity(const QJsonValue &content);

// Role and display name of a Codex subagent from the first line of its "rollout-*" file; both
// absent for any other file or a first line that does not describe a subagent.
SubagentMetaSnapshot codexSubagentIdentity(const QString &path);

} // namespace SubagentTranscriptLines
