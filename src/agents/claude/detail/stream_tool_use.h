#pragma once

#include "json/claude/claude_tool_activity.h"
#include "json/claude/claude_tool_use.h"
#include "model/agent_run_record.h"
#include "model/plan_requests.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace ClaudeCLIService {

using ClaudeRecords::StreamToolUse;
// The tool-name tests and the live activity phrases live beside the transcript reader's phrases.
using ClaudeRecords::CommandProgress;
using ClaudeRecords::commandProgressLine;
using ClaudeRecords::computerUseActionSummary;
using ClaudeRecords::isExitPlanModeToolName;
using ClaudeRecords::normalizedToolName;
using ClaudeRecords::shellCommandOf;
using ClaudeRecords::shortActionText;
using ClaudeRecords::toolUseSummary;
using ClaudeRecords::truncatedCommandText;

// Appends the tool uses in `value` (objects of type "tool_use" at any depth, a tool use nested in
// another's input after its parent).
void collectToolUses(const QJsonValue &value, QList<StreamToolUse> &toolUses);
// The tool uses of a whole line, exact repeats within it removed, first occurrence kept.
QList<StreamToolUse> uniqueToolUses(const QJsonObject &line);

// The to-dos of a to-do tool's input; nothing (never an empty list) when it has no valid item.
std::optional<QList<AgentTodoItem>> todoItems(const QJsonValue &input);
std::optional<AgentTodoItem> todoItem(const QJsonValue &value);

std::optional<QList<PlanUserQuestion>> planUserQuestions(const QJsonObject &input);
std::optional<PlanUserQuestion> planUserQuestion(const QJsonValue &value);
std::optional<PlanUserQuestionOption> planUserQuestionOption(const QJsonValue &value);
// Questions of a question-asking tool ("AskUserQuestion" and its kin).
std::optional<PlanUserInputRequest> makePlanUserInputRequest(
    const QString &toolName, const QString &toolUseID, const QJsonValue &input);

// The plan of an exit-plan tool; nothing when it carries neither summary, plan nor plan file.
std::optional<PlanExitModeRequest> makePlanExitModeRequest(
    const QString &toolName, const QString &toolUseID, const QJsonValue &input);

} // namespace ClaudeCLIService
