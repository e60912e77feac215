#pragma once

#include "model/agent_run_record.h"
#include "model/plan_requests.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace ClaudeCLIService {

// One tool use found in a stream-json line, reduced to the input values the application shows.
struct StreamToolUse {
    QString id;
    QString name; // as written
    std::optional<QString> command;
    std::optional<QString> path;
    std::optional<QString> query; // search query or pattern
    std::optional<QString> app; // the application a computer-use action targets
    std::optional<QString> value; // a value, text, URL or address an action uses
    std::optional<QString> key;
    std::optional<QString> direction;
    std::optional<QString> action;
    std::optional<QList<AgentTodoItem>> todos;
    std::optional<PlanUserInputRequest> planUserInputRequest;
    std::optional<PlanExitModeRequest> planExitModeRequest;

    bool operator==(const StreamToolUse &) const = default;
};

// The tool name lower-cased with everything but letters and digits removed ("AskUserQuestion",
// "ask_user_question" and "ask-user-question" all give "askuserquestion").
QString normalizedToolName(const QString &name);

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

bool isExitPlanModeToolName(const QString &toolName);
// The plan of an exit-plan tool; nothing when it carries neither summary, plan nor plan file.
std::optional<PlanExitModeRequest> makePlanExitModeRequest(
    const QString &toolName, const QString &toolUseID, const QJsonValue &input);

// A short activity phrase for the run timeline ("Reading main.cpp", "Running", ...); nothing for
// to-do, question and plan tools and for tools it knows nothing to say about.
std::optional<QString> toolUseSummary(const StreamToolUse &toolUse);
// The phrase of a computer-use action; never includes text the agent typed.
std::optional<QString> computerUseActionSummary(const StreamToolUse &toolUse);
// A value on one line, cut to 43 characters and "..." when it has 47 or more.
std::optional<QString> shortActionText(const std::optional<QString> &text);
// The trimmed command, cut to 117 characters and "..." when longer than 120.
QString truncatedCommandText(const QString &command);

} // namespace ClaudeCLIService
