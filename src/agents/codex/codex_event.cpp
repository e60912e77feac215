#include "agents/codex/codex_event.h"

#include "json/json_access.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using ClaudeCLIService::MilestoneKind;

namespace CodexCLIService {

namespace {

// The member as text, under its camelCase name or else its snake_case one.
std::optional<QString> text(const QJsonObject &object, QLatin1StringView key, QLatin1StringView otherKey = {})
{
    if (auto value = JsonAccess::string(object, key))
        return value;
    if (!otherKey.isEmpty())
        return JsonAccess::string(object, otherKey);
    return std::nullopt;
}

bool isOneOf(const QString &value, std::initializer_list<QLatin1StringView> names)
{
    for (const QLatin1StringView name : names) {
        if (value == name)
            return true;
    }
    return false;
}

bool isAgentMessage(const QString &type)
{
    return isOneOf(type, { "agentMessage"_L1, "agent_message"_L1 });
}

bool isCommandExecution(const QString &type)
{
    return isOneOf(type, { "commandExecution"_L1, "command_execution"_L1 });
}

bool isFileChange(const QString &type)
{
    return isOneOf(type, { "fileChange"_L1, "file_change"_L1 });
}

bool isToolCall(const QString &type)
{
    return isOneOf(type, { "mcpToolCall"_L1, "mcp_tool_call"_L1, "dynamicToolCall"_L1 });
}

bool isWebSearch(const QString &type)
{
    return isOneOf(type, { "webSearch"_L1, "web_search"_L1 });
}

QString toolName(const QJsonObject &item)
{
    return text(item, "tool"_L1, "name"_L1).value_or(u"tool"_s);
}

CodexEvent itemEvent(bool started, const QJsonObject &item)
{
    const std::optional<QString> type = JsonAccess::string(item, "type"_L1);
    if (!type)
        return { CodexEvent::Ignored{} };
    if (isAgentMessage(*type)) {
        const std::optional<QString> phase = JsonAccess::string(item, "phase"_L1);
        if (started) {
            const std::optional<QString> id = JsonAccess::string(item, "id"_L1);
            if (!id || id->isEmpty())
                return { CodexEvent::Ignored{} };
            return { CodexEvent::AgentMessageStarted{ *id, phase } };
        }
        const QString message = JsonAccess::string(item, "text"_L1).value_or(QString());
        if (message.isEmpty())
            return { CodexEvent::Ignored{} };
        return { CodexEvent::AgentMessage{ message, phase } };
    }
    if (isCommandExecution(*type)) {
        const QString command = text(item, "command"_L1, "input"_L1).value_or(QString());
        const QString id = JsonAccess::string(item, "id"_L1).value_or(QString());
        if (started)
            return { CodexEvent::CommandStarted{ command, id } };
        const QString output = text(item, "aggregatedOutput"_L1, "aggregated_output"_L1)
                                   .value_or(text(item, "output"_L1).value_or(QString()));
        return { CodexEvent::CommandOutput{
            output, id, command, JsonAccess::string(item, "status"_L1) == u"declined"_s } };
    }
    if (*type == "reasoning"_L1) {
        if (started)
            return { CodexEvent::Ignored{} };
        const QString reasoning = reasoningText(item);
        return reasoning.isEmpty() ? CodexEvent{ CodexEvent::Ignored{} }
                                   : CodexEvent{ CodexEvent::Reasoning{ reasoning } };
    }
    if (isFileChange(*type)) {
        if (!started)
            return { CodexEvent::Ignored{} };
        const QStringList paths = changedPaths(item);
        return paths.isEmpty() ? CodexEvent{ CodexEvent::Ignored{} }
                               : CodexEvent{ CodexEvent::FileChangeBegan{ paths } };
    }
    if (isToolCall(*type) && !started)
        return { CodexEvent::Milestone{ MilestoneKind::Tool, toolName(item) } };
    if (isWebSearch(*type) && !started)
        return { CodexEvent::Milestone{
            MilestoneKind::Tool, u"Search: "_s + JsonAccess::string(item, "query"_L1).value_or(u"web search"_s) } };
    return { CodexEvent::Ignored{} };
}

bool willRetry(const QJsonObject &params)
{
    const QJsonValue value = params.value("willRetry"_L1);
    return value.isBool() && value.toBool();
}

// Joins the strings of a list, or the text members of a list of objects, by line feeds; trimmed.
QString joinedLines(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    const QJsonArray array = value.toArray();
    QStringList lines;
    bool allStrings = true;
    for (const QJsonValue &element : array)
        allStrings = allStrings && element.isString();
    if (allStrings) {
        for (const QJsonValue &element : array)
            lines.append(element.toString());
    } else {
        for (const QJsonValue &element : array) {
            if (const auto line = JsonAccess::string(element.toObject(), "text"_L1))
                lines.append(*line);
        }
    }
    return lines.join(u'\n').trimmed();
}

QString nicknameOf(const QString &threadID, const ThreadRoutingState &routing)
{
    return routing.nicknames.value(threadID, u"Agent "_s + threadID.left(8));
}

std::optional<QString> subagentItemDetail(const QJsonObject &item)
{
    const std::optional<QString> type = JsonAccess::string(item, "type"_L1);
    if (!type)
        return std::nullopt;
    if (isAgentMessage(*type))
        return JsonAccess::string(item, "text"_L1).value_or(QString());
    if (isCommandExecution(*type))
        return u"Ran "_s + JsonAccess::string(item, "command"_L1).value_or(u"command"_s);
    if (isToolCall(*type))
        return u"Used "_s + toolName(item);
    if (isWebSearch(*type))
        return u"Searched for "_s + JsonAccess::string(item, "query"_L1).value_or(u"information"_s);
    if (isFileChange(*type)) {
        QStringList paths;
        for (const QJsonValue &change : item.value("changes"_L1).toArray()) {
            if (const auto path = JsonAccess::string(change.toObject(), "path"_L1))
                paths.append(*path);
        }
        return u"Updated "_s + (paths.isEmpty() ? u"files"_s : paths.join(u", "_s));
    }
    return std::nullopt;
}

} // namespace

CodexEvent mapNotification(const QString &method, const QJsonObject &params)
{
    if (method == "item/started"_L1 || method == "item/completed"_L1) {
        const QJsonValue item = params.value("item"_L1);
        if (!item.isObject())
            return { CodexEvent::Ignored{} };
        return itemEvent(method == "item/started"_L1, item.toObject());
    }
    if (method == "item/agentMessage/delta"_L1) {
        const std::optional<QString> itemID = text(params, "itemId"_L1, "item_id"_L1);
        const std::optional<QString> delta = JsonAccess::string(params, "delta"_L1);
        if (!itemID || itemID->isEmpty() || !delta || delta->isEmpty())
            return { CodexEvent::Ignored{} };
        return { CodexEvent::AgentMessageDelta{ *itemID, *delta } };
    }
    if (method == "item/reasoning/summaryTextDelta"_L1) {
        const std::optional<QString> delta = JsonAccess::string(params, "delta"_L1);
        if (!delta || delta->isEmpty())
            return { CodexEvent::Ignored{} };
        return { CodexEvent::ReasoningDelta{ *delta } };
    }
    if (method == "turn/completed"_L1)
        return { CodexEvent::Usage{} };
    if (method == "error"_L1) {
        if (willRetry(params))
            return { CodexEvent::Ignored{} };
        const std::optional<QJsonObject> error = JsonAccess::object(params, "error"_L1);
        return { CodexEvent::RunError{
            (error ? JsonAccess::string(*error, "message"_L1) : std::nullopt).value_or(u"Codex turn failed"_s) } };
    }
    return { CodexEvent::Ignored{} };
}

std::optional<QString> notificationThreadID(const QString &method, const QJsonObject &params)
{
    if (method == "thread/started"_L1) {
        const std::optional<QJsonObject> thread = JsonAccess::object(params, "thread"_L1);
        return thread ? JsonAccess::string(*thread, "id"_L1) : std::nullopt;
    }
    return text(params, "threadId"_L1, "thread_id"_L1);
}

bool isMainThreadNotification(
    const QString &method, const QJsonObject &params, const std::optional<QString> &mainThreadID)
{
    const std::optional<QString> threadID = notificationThreadID(method, params);
    if (!threadID)
        return method == "error"_L1;
    return mainThreadID && *mainThreadID == *threadID;
}

std::optional<QString> subagentSummary(const QString &method, const QJsonObject &params, ThreadRoutingState &routing)
{
    const std::optional<QString> threadID = notificationThreadID(method, params);
    if (!threadID || (routing.mainThreadID && *routing.mainThreadID == *threadID))
        return std::nullopt;
    if (method == "thread/started"_L1) {
        if (const std::optional<QJsonObject> thread = JsonAccess::object(params, "thread"_L1)) {
            routing.nicknames.insert(*threadID,
                text(*thread, "agentNickname"_L1, "agent_nickname"_L1).value_or(u"Agent "_s + threadID->left(8)));
        }
        return std::nullopt;
    }

    std::optional<QString> detail;
    if (method == "turn/completed"_L1) {
        const std::optional<QJsonObject> turn = JsonAccess::object(params, "turn"_L1);
        detail = (turn ? JsonAccess::string(*turn, "status"_L1) : std::nullopt).value_or(u"completed"_s);
    } else if (method == "item/completed"_L1) {
        if (const std::optional<QJsonObject> item = JsonAccess::object(params, "item"_L1))
            detail = subagentItemDetail(*item);
    }
    if (!detail || detail->trimmed().isEmpty())
        return std::nullopt;
    return u"Subagent "_s + nicknameOf(*threadID, routing) + u": "_s + *detail;
}

QStringList changedPaths(const QJsonObject &item)
{
    QStringList paths;
    for (const QJsonValue &change : item.value("changes"_L1).toArray()) {
        if (const auto path = JsonAccess::trimmedString(change.toObject(), "path"_L1))
            paths.append(*path);
    }
    if (!paths.isEmpty())
        return paths;
    const std::optional<QString> single = item.value("path"_L1).isString() ? JsonAccess::trimmedString(item, "path"_L1)
                                                                           : JsonAccess::trimmedString(item, "file"_L1);
    return single ? QStringList{ *single } : QStringList{};
}

QString reasoningText(const QJsonObject &item)
{
    if (const auto direct = JsonAccess::trimmedString(item, "text"_L1))
        return *direct;
    if (const auto summary = JsonAccess::trimmedString(item, "summary"_L1))
        return *summary;
    for (const QLatin1StringView key : { "summary"_L1, "content"_L1 }) {
        if (const QString lines = joinedLines(item.value(key)); !lines.isEmpty())
            return lines;
    }
    return {};
}

} // namespace CodexCLIService
