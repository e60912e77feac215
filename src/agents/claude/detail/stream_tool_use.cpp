#include "agents/claude/detail/stream_tool_use.h"

#include "agents/claude/detail/stream_json_fields.h"
#include "json/json_access.h"
#include "model/uuid_text.h"

#include <QJsonArray>
#include <QSet>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace ClaudeCLIService {

namespace {

StreamToolUse makeToolUse(const QJsonObject &object)
{
    StreamToolUse use;
    use.name = firstString(object, { "name"_L1 }).value_or(u"tool"_s);
    use.id = firstString(object, { "id"_L1 }).value_or(UuidText::random());
    const QJsonValue input = object.value("input"_L1);
    use.command = firstString(input, { "command"_L1, "cmd"_L1, "bash_command"_L1 });
    use.path = firstString(input, { "path"_L1, "file_path"_L1, "filepath"_L1, "filePath"_L1 });
    use.query = firstString(input, { "query"_L1, "pattern"_L1, "q"_L1, "glob"_L1 });
    use.app = firstString(input, { "app"_L1, "application"_L1, "app_name"_L1, "bundle_id"_L1, "bundleId"_L1 });
    use.value = firstString(input, { "value"_L1, "text"_L1, "url"_L1, "address"_L1 });
    use.key = firstString(input, { "key"_L1, "keys"_L1, "keystroke"_L1 });
    use.direction = firstString(input, { "direction"_L1 });
    use.action = firstString(input, { "action"_L1 });
    use.planUserInputRequest = makePlanUserInputRequest(use.name, use.id, input);
    use.planExitModeRequest = makePlanExitModeRequest(use.name, use.id, input);
    use.todos = todoItems(input);
    return use;
}

QString toolUseSignature(const StreamToolUse &use)
{
    QStringList parts{ use.id, use.name };
    for (const auto *field :
        { &use.command, &use.path, &use.query, &use.app, &use.value, &use.key, &use.direction, &use.action })
        parts.append(field->value_or(QString()));

    QStringList todos;
    for (const AgentTodoItem &item : use.todos.value_or(QList<AgentTodoItem>()))
        todos.append(QStringList{ item.content, item.status, item.activeForm.value_or(QString()) }.join(u'|'));
    parts.append(todos.join(u"||"_s));

    QStringList questions;
    if (use.planUserInputRequest) {
        for (const PlanUserQuestion &question : use.planUserInputRequest->questions) {
            QStringList labels;
            for (const PlanUserQuestionOption &option : question.options)
                labels.append(option.label);
            questions.append(QStringList{
                question.header, question.question, labels.join(u','), question.multiSelect ? u"true"_s : u"false"_s }
                                 .join(u'|'));
        }
    }
    parts.append(questions.join(u"||"_s));

    if (const auto &exit = use.planExitModeRequest)
        parts.append(
            QStringList{ exit->toolUseID, exit->summary, exit->plan, exit->planFilePath.value_or(QString()) }.join(
                u'|'));
    else
        parts.append(QString());
    return parts.join(u'|');
}

} // namespace

void collectToolUses(const QJsonValue &value, QList<StreamToolUse> &toolUses)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (JsonAccess::string(object, "type"_L1) == "tool_use"_L1)
            toolUses.append(makeToolUse(object));
        for (const QJsonValue &member : object) {
            if (member.isObject() || member.isArray())
                collectToolUses(member, toolUses);
        }
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            collectToolUses(element, toolUses);
    }
}

QList<StreamToolUse> uniqueToolUses(const QJsonObject &line)
{
    QList<StreamToolUse> all;
    collectToolUses(line, all);
    QList<StreamToolUse> unique;
    QSet<QString> seen;
    for (StreamToolUse &use : all) {
        QString signature = toolUseSignature(use);
        if (seen.contains(signature))
            continue;
        seen.insert(std::move(signature));
        unique.append(std::move(use));
    }
    return unique;
}

std::optional<QList<AgentTodoItem>> todoItems(const QJsonValue &input)
{
    const auto todos = JsonAccess::array(input.toObject(), "todos"_L1);
    if (!input.isObject() || !todos)
        return std::nullopt;
    QList<AgentTodoItem> items;
    for (const QJsonValue &element : *todos) {
        if (auto item = todoItem(element))
            items.append(std::move(*item));
    }
    if (items.isEmpty())
        return std::nullopt;
    return items;
}

std::optional<AgentTodoItem> todoItem(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    auto content = firstString(value, { "content"_L1 });
    auto status = firstString(value, { "status"_L1 });
    if (!content || !status)
        return std::nullopt;
    return AgentTodoItem{ *content, *status, firstString(value, { "activeForm"_L1, "active_form"_L1 }) };
}

std::optional<QList<PlanUserQuestion>> planUserQuestions(const QJsonObject &input)
{
    QList<PlanUserQuestion> questions;
    for (const QJsonValue &element : JsonAccess::array(input, "questions"_L1).value_or(QJsonArray())) {
        if (auto question = planUserQuestion(element))
            questions.append(std::move(*question));
    }
    if (questions.isEmpty())
        return std::nullopt;
    return questions;
}

std::optional<PlanUserQuestion> planUserQuestion(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QString question = JsonAccess::trimmedString(object, "question"_L1).value_or(QString());
    if (!value.isObject() || question.isEmpty())
        return std::nullopt;
    QString header = JsonAccess::trimmedString(object, "header"_L1).value_or(QString());
    if (header.isEmpty())
        header = u"Question"_s;
    QList<PlanUserQuestionOption> options;
    for (const QJsonValue &element : JsonAccess::array(object, "options"_L1).value_or(QJsonArray())) {
        if (auto option = planUserQuestionOption(element))
            options.append(std::move(*option));
    }
    return PlanUserQuestion{ question, header, options, JsonAccess::boolean(object, "multiSelect"_L1).value_or(false) };
}

std::optional<PlanUserQuestionOption> planUserQuestionOption(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QString label = JsonAccess::trimmedString(object, "label"_L1).value_or(QString());
    if (!value.isObject() || label.isEmpty())
        return std::nullopt;
    return PlanUserQuestionOption{ label, JsonAccess::trimmedString(object, "description"_L1).value_or(QString()) };
}

std::optional<PlanUserInputRequest> makePlanUserInputRequest(
    const QString &toolName, const QString &toolUseID, const QJsonValue &input)
{
    if (!ClaudeRecords::isQuestionToolName(toolName) || !input.isObject())
        return std::nullopt;
    auto questions = planUserQuestions(input.toObject());
    if (!questions)
        return std::nullopt;
    return PlanUserInputRequest{ toolUseID, std::move(*questions) };
}

std::optional<PlanExitModeRequest> makePlanExitModeRequest(
    const QString &toolName, const QString &toolUseID, const QJsonValue &input)
{
    if (!isExitPlanModeToolName(toolName) || !input.isObject())
        return std::nullopt;
    const QJsonObject object = input.toObject();
    const QString summary = JsonAccess::trimmedString(object, "summary"_L1).value_or(QString());
    const QString plan = JsonAccess::trimmedString(object, "plan"_L1).value_or(QString());
    QString planFilePath;
    for (const QLatin1StringView key : { "planFilePath"_L1, "plan_file_path"_L1, "planPath"_L1, "plan_path"_L1,
             "finalPlanPath"_L1, "final_plan_path"_L1, "path"_L1 }) {
        if (const auto path = JsonAccess::string(object, key)) {
            planFilePath = path->trimmed();
            break;
        }
    }
    if (summary.isEmpty() && plan.isEmpty() && planFilePath.isEmpty())
        return std::nullopt;
    return PlanExitModeRequest{ toolUseID, summary, plan,
        planFilePath.isEmpty() ? std::nullopt : std::optional(planFilePath) };
}

} // namespace ClaudeCLIService
