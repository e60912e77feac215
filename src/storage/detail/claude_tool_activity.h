#pragma once

#include "json/claude/claude_tool_activity.h"
#include "model/agent_run_record.h"
#include "model/chat_message.h"
#include "storage/detail/transcript_records.h"

#include <QList>
#include <QString>

#include <optional>

// The small readers the Claude transcript reader applies to tool calls and notices: the <task-notification>
// block Claude Code writes when a background task or subagent finishes, and the summary line of a
// run read back from a transcript. All pure; absence is an absent result.
namespace ClaudeStorageService {

// The tool-name test and the read-back activity phrases live beside the stream parser's phrases.
using ClaudeRecords::activityFileName;
using ClaudeRecords::CommandProgress;
using ClaudeRecords::commandProgressLine;
using ClaudeRecords::isEditToolName;
using ClaudeRecords::isExitPlanModeToolName;
using ClaudeRecords::isPermissionRefusalText;
using ClaudeRecords::isQuestionToolName;
using ClaudeRecords::searchArgument;
using ClaudeRecords::toolActivityLine;
using ClaudeRecords::toolRunDescription;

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
