#include "agents/claude/detail/stream_tool_use.h"

#include "agents/claude/detail/stream_json_fields.h"
#include "json/json_access.h"
#include "model/message_text.h"
#include "model/visible_characters.h"
#include "runs/text_normalizers.h"

#include <QJsonArray>
#include <QSet>
#include <QUuid>

using namespace Qt::StringLiterals;
using MessageText::nonBlankTrimmed;

namespace ClaudeCLIService {

namespace {

bool isQuestionToolName(const QString &normalized)
{
    return normalized == "askuserquestion"_L1 || normalized == "requestuserinput"_L1 || normalized == "requestinput"_L1;
}

bool isExitPlanToolName(const QString &normalized)
{
    return normalized == "exitplanmode"_L1 || normalized == "exitplan"_L1 || normalized == "planexitmode"_L1
        || normalized == "finalizeplanmode"_L1;
}

bool containsAny(const QString &text, KeyList words)
{
    for (const QLatin1StringView word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

StreamToolUse makeToolUse(const QJsonObject &object)
{
    StreamToolUse use;
    use.name = firstString(object, { "name"_L1 }).value_or(u"tool"_s);
    use.id = firstString(object, { "id"_L1 }).value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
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

// The last component of the trimmed path; nothing when there is none.
std::optional<QString> fileNameOf(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    QString trimmed = path->trimmed();
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const QString name = trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace

QString normalizedToolName(const QString &name)
{
    QString normalized;
    for (const QChar character : name.toLower()) {
        if (character.isLetterOrNumber())
            normalized.append(character);
    }
    return normalized;
}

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
    if (!isQuestionToolName(normalizedToolName(toolName)) || !input.isObject())
        return std::nullopt;
    auto questions = planUserQuestions(input.toObject());
    if (!questions)
        return std::nullopt;
    return PlanUserInputRequest{ toolUseID, std::move(*questions) };
}

bool isExitPlanModeToolName(const QString &toolName)
{
    return isExitPlanToolName(normalizedToolName(toolName));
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

std::optional<QString> toolUseSummary(const StreamToolUse &use)
{
    const QString lowerName = use.name.toLower();
    const QString normalized = normalizedToolName(use.name);
    if (use.todos || lowerName.contains("todo"_L1) || use.planUserInputRequest || isQuestionToolName(normalized))
        return std::nullopt;
    if (use.planExitModeRequest || isExitPlanToolName(normalized))
        return std::nullopt;
    if (auto phrase = computerUseActionSummary(use))
        return phrase;
    if (const auto command = nonBlankTrimmed(use.command))
        return u"Background terminal finished with "_s + truncatedCommandText(*command);

    const std::optional<QString> fileName = fileNameOf(use.path);
    if (containsAny(lowerName, { "read"_L1, "view"_L1, "open"_L1, "cat"_L1 }))
        return fileName ? u"Reading "_s + *fileName : u"Reading"_s;
    if (containsAny(lowerName, { "grep"_L1, "search"_L1, "find"_L1, "glob"_L1 }))
        return use.query && !use.query->isEmpty() ? u"Searching "_s + *use.query : u"Searching"_s;
    if (containsAny(lowerName, { "edit"_L1, "write"_L1, "patch"_L1, "apply"_L1 })) {
        if (const auto path = nonBlankTrimmed(use.path))
            return u"Editing "_s + *path;
        return fileName ? u"Editing "_s + *fileName : u"Editing"_s;
    }
    if (containsAny(lowerName, { "bash"_L1, "shell"_L1, "run"_L1 }))
        return u"Running"_s;
    return std::nullopt;
}

std::optional<QString> computerUseActionSummary(const StreamToolUse &use)
{
    const std::optional<QString> app = nonBlankTrimmed(use.app);
    const auto inApp
        = [&](const QString &withApp, const QString &withoutApp) { return app ? withApp + *app : withoutApp; };
    const QString name = normalizedToolName(use.name);
    if (name == "listapps"_L1)
        return u"Checked available apps"_s;
    if (name == "getappstate"_L1)
        return inApp(u"Looked at "_s, u"Looked"_s);
    if (name == "click"_L1)
        return inApp(u"Clicked in "_s, u"Clicked"_s);
    if (name == "setvalue"_L1) {
        if (const auto value = shortActionText(use.value)) {
            const QString quoted = u"Set to \""_s + *value + u'"';
            return inApp(quoted + u" in "_s, quoted);
        }
        return inApp(u"Updated a field in "_s, u"Updated a field"_s);
    }
    if (name == "presskey"_L1) {
        const QString pressed = u"Pressed "_s + shortActionText(use.key).value_or(u"a key"_s);
        return inApp(pressed + u" in "_s, pressed);
    }
    if (name == "typetext"_L1)
        return inApp(u"Typed in "_s, u"Typed text"_s);
    if (name == "scroll"_L1) {
        if (const auto direction = shortActionText(use.direction))
            return inApp(u"Scrolled "_s + *direction + u" in "_s, u"Scrolled"_s);
        return inApp(u"Scrolled in "_s, u"Scrolled"_s);
    }
    if (name == "drag"_L1)
        return inApp(u"Dragged in "_s, u"Dragged"_s);
    if (name == "performsecondaryaction"_L1) {
        if (const auto action = shortActionText(use.action))
            return inApp(u"Performed "_s + *action + u" in "_s, u"Performed an action"_s);
        return inApp(u"Performed an action in "_s, u"Performed an action"_s);
    }
    return std::nullopt;
}

std::optional<QString> shortActionText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString line = TextNormalizers::collapsedWhitespace(*text);
    if (line.isEmpty())
        return std::nullopt;
    if (VisibleCharacters::count(line) >= 47)
        return VisibleCharacters::prefix(line, 43) + u"..."_s;
    return line;
}

QString truncatedCommandText(const QString &command)
{
    const QString trimmed = command.trimmed();
    if (VisibleCharacters::count(trimmed) <= 120)
        return trimmed;
    return VisibleCharacters::prefix(trimmed, 117) + u"..."_s;
}

} // namespace ClaudeCLIService
