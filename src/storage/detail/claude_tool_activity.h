#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"
#include "storage/detail/transcript_records.h"

#include <QList>
#include <QString>

#include <optional>

// The small readers the Claude transcript reader applies to tool calls and notices: the one-line
// narrative of a tool call for a run's log, the test for editing tools, the <task-notification>
// block Claude Code writes when a background task or subagent finishes, and the summary line of a
// run read back from a transcript. All pure; absence is an absent result.
namespace ClaudeStorageService {

// True when the trimmed, lower-cased name contains "edit", "write", "patch" or "apply" (so a to-do
// tool named TodoWrite counts too).
bool isEditToolName(const QString &toolName);

// The file a tool call is about: the last component of the path when there is one, else of the
// last word of the command that names something (quotes stripped, options skipped).
std::optional<QString> activityFileName(const std::optional<QString> &path, const QString &command);

// The first argument of a search command that is not an option ("rg -n parse_args src" gives
// parse_args).
std::optional<QString> searchArgument(const QString &command);

// The command, else the tool name with its path, else the tool name, else "command".
QString toolRunDescription(const ParsedToolUse &toolUse);

// "Reading x", "Searching y", "Editing z" or "Running ..."; absent when there is nothing to say.
std::optional<QString> toolActivityLine(const ParsedToolUse &toolUse);

// The trimmed text between the first <tag> and the first </tag> after it; absent when either is
// missing or the text between them is blank.
std::optional<QString> tagContent(const QString &text, const QString &tag);

// The notice of a finished background task; absent unless the text holds a <task-notification>
// element and a task id.
std::optional<ChatMessage::TaskNotificationInfo> parseTaskNotification(const QString &text);

// The final summary of a run read from a transcript: the text that ended its turn; else
// "Completed" for a synthesised run; else "Edited a.c, b.h (+12 -3)".
QString editSummaryText(const TranscriptRunAccumulator &run, bool synthesize, const QList<AgentRunEditedFile> &files,
    qint64 additions, qint64 deletions);

} // namespace ClaudeStorageService
