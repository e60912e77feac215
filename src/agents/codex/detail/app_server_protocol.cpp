#include "agents/codex/detail/app_server_protocol.h"

#include "agents/codex/detail/codex_approval.h"
#include "agents/codex/detail/codex_logging.h"
#include "json/json_access.h"
#include "model/uuid_text.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <charconv>

using namespace Qt::StringLiterals;

namespace CodexCLIService {

namespace {

QString unsupportedRequestText(const QString &method)
{
    return u"Corvane does not support the Codex server request `"_s + method + u"` yet."_s;
}

bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

void deliver(const CodexEventHandler &onEvent, CodexEvent event)
{
    if (onEvent && !event.isIgnored())
        onEvent(event);
}

// Records the failure and ends the reading.
bool fail(AppServerRunCells &cells, const QString &text)
{
    cells.protocolError = text;
    return true;
}

void handleServerRequest(const QJsonObject &message, const QString &method, const CodexEventHandler &onEvent,
    const AppServerRunCells &cells, AppServerRun &run)
{
    const QJsonObject params = message.value("params"_L1).toObject();
    const QJsonValue id = message.value("id"_L1);
    std::optional<QJsonArray> captured;
    const std::optional<QString> itemID
        = JsonAccess::string(params, "itemId"_L1).or_else([&] { return JsonAccess::string(params, "item_id"_L1); });
    if (itemID && cells.fileChangesByItem.contains(*itemID))
        captured = cells.fileChangesByItem.value(*itemID);
    if (const std::optional<AgentApprovalRequest> request = makeApprovalRequest(method, id, params, captured)) {
        run.addPendingApproval(*request);
        deliver(onEvent, { CodexEvent::ApprovalRequest{ *request } });
        return;
    }
    qCInfo(lcCodexCLI) << "declining the unsupported server request" << method;
    run.sendErrorResponse(id, unsupportedRequestText(method));
}

bool handleResponse(qint64 id, const QJsonObject &message, const CodexEventHandler &onEvent, AppServerRunCells &cells,
    AppServerRun &run, const AppServerTurn &turn)
{
    const std::optional<QString> failure = responseErrorMessage(message);
    if (run.handleSteerResponse(id, failure))
        return false;
    if (failure)
        return fail(cells, *failure);
    const QJsonObject result = message.value("result"_L1).toObject();

    if (id == initializeRequestID) {
        if (const auto written = run.writeNotification(u"initialized"_s); !written)
            return fail(cells, written.error());
        const QString method = turn.resumeThreadID ? u"thread/resume"_s : u"thread/start"_s;
        if (const auto written = run.writeRequest(threadRequestID, method, threadRequestParams(turn)); !written)
            return fail(cells, written.error());
        return false;
    }
    if (id == threadRequestID) {
        const std::optional<QJsonObject> thread = JsonAccess::object(result, "thread"_L1);
        const std::optional<QString> threadID = thread ? JsonAccess::string(*thread, "id"_L1) : std::nullopt;
        if (!hasText(threadID))
            return fail(cells, u"Codex app server did not return a thread ID."_s);
        cells.routing.mainThreadID = *threadID;
        if (run.setThreadID(*threadID))
            deliver(onEvent, { CodexEvent::Session{ *threadID } });
        if (const auto written = run.writeRequest(turnRequestID, u"turn/start"_s, turnStartParams(turn, *threadID));
            !written)
            return fail(cells, written.error());
        return false;
    }
    if (id == turnRequestID) {
        const std::optional<QJsonObject> turnObject = JsonAccess::object(result, "turn"_L1);
        const std::optional<QString> turnID = turnObject ? JsonAccess::string(*turnObject, "id"_L1) : std::nullopt;
        if (!hasText(turnID))
            return fail(cells, u"Codex app server did not return a turn ID."_s);
        run.setTurnID(*turnID);
        return false;
    }
    return false;
}

bool handleNotification(
    const QJsonObject &message, const CodexEventHandler &onEvent, AppServerRunCells &cells, AppServerRun &run)
{
    const QJsonValue methodValue = message.value("method"_L1);
    if (!methodValue.isString())
        return false;
    const QString method = methodValue.toString();
    const QJsonObject params = message.value("params"_L1).toObject();

    if (method == "item/started"_L1 || method == "item/completed"_L1) {
        const QJsonObject item = params.value("item"_L1).toObject();
        const QString type = JsonAccess::string(item, "type"_L1).value_or(QString());
        const std::optional<QString> itemID = JsonAccess::string(item, "id"_L1);
        const QJsonValue changes = item.value("changes"_L1);
        if ((type == "fileChange"_L1 || type == "file_change"_L1) && itemID && changes.isArray()) {
            bool allObjects = true;
            for (const QJsonValue &change : changes.toArray())
                allObjects = allObjects && change.isObject();
            if (allObjects)
                cells.fileChangesByItem.insert(*itemID, changes.toArray());
        }
    }

    if (!isMainThreadNotification(method, params, cells.routing.mainThreadID)) {
        if (const std::optional<QString> summary = subagentSummary(method, params, cells.routing))
            deliver(onEvent, { CodexEvent::Milestone{ ClaudeCLIService::MilestoneKind::Subagent, *summary } });
        return false;
    }

    if (method == "turn/started"_L1) {
        const std::optional<QJsonObject> turn = JsonAccess::object(params, "turn"_L1);
        if (const std::optional<QString> turnID = turn ? JsonAccess::string(*turn, "id"_L1) : std::nullopt)
            run.setTurnID(*turnID);
    }

    deliver(onEvent, mapNotification(method, params));

    if (method == "error"_L1) {
        const QJsonValue retry = params.value("willRetry"_L1);
        if (retry.isBool() && retry.toBool())
            return false;
        const std::optional<QJsonObject> error = JsonAccess::object(params, "error"_L1);
        return fail(
            cells, (error ? JsonAccess::string(*error, "message"_L1) : std::nullopt).value_or(u"Codex turn failed."_s));
    }
    if (method == "turn/completed"_L1) {
        run.closeSteering();
        cells.completed = true;
        const std::optional<QJsonObject> turn = JsonAccess::object(params, "turn"_L1);
        const QString status = (turn ? JsonAccess::string(*turn, "status"_L1) : std::nullopt).value_or(QString());
        if (status == "failed"_L1) {
            const std::optional<QJsonObject> error = JsonAccess::object(*turn, "error"_L1);
            cells.protocolError
                = (error ? JsonAccess::string(*error, "message"_L1) : std::nullopt).value_or(u"Codex turn failed."_s);
        } else if (status == "interrupted"_L1) {
            cells.protocolError = u"Codex turn was interrupted."_s;
        }
        return true;
    }
    return false;
}

} // namespace

QString approvalPolicy(ToolPermissionMode mode)
{
    switch (mode) {
    case ToolPermissionMode::Ask:
    case ToolPermissionMode::Auto:
        return u"on-request"_s;
    case ToolPermissionMode::FullAccess:
    case ToolPermissionMode::Plan:
        return u"never"_s;
    }
    return u"on-request"_s;
}

QString sandboxMode(ToolPermissionMode mode)
{
    switch (mode) {
    case ToolPermissionMode::Ask:
    case ToolPermissionMode::Plan:
        return u"read-only"_s;
    case ToolPermissionMode::Auto:
        return u"workspace-write"_s;
    case ToolPermissionMode::FullAccess:
        return u"danger-full-access"_s;
    }
    return u"read-only"_s;
}

QJsonObject initializeParams()
{
    const QString version = QCoreApplication::applicationVersion();
    const QJsonObject clientInfo{ { "name"_L1, u"corvane"_s }, { "title"_L1, u"Corvane"_s },
        { "version"_L1, version.isEmpty() ? u"1"_s : version } };
    return { { "clientInfo"_L1, clientInfo }, { "capabilities"_L1, QJsonValue::Null } };
}

QJsonObject threadRequestParams(const AppServerTurn &turn)
{
    QJsonObject params{ { "cwd"_L1, turn.projectPath }, { "approvalPolicy"_L1, approvalPolicy(turn.permissionMode) },
        { "sandbox"_L1, sandboxMode(turn.permissionMode) } };
    if (hasText(turn.model))
        params.insert("model"_L1, *turn.model);
    if (turn.resumeThreadID)
        params.insert("threadId"_L1, *turn.resumeThreadID);
    return params;
}

QJsonObject turnStartParams(const AppServerTurn &turn, const QString &threadID)
{
    const QJsonObject input{ { "type"_L1, u"text"_s }, { "text"_L1, turn.prompt },
        { "text_elements"_L1, QJsonArray() } };
    QJsonObject params{ { "threadId"_L1, threadID }, { "clientUserMessageId"_L1, UuidText::text(turn.runID) },
        { "input"_L1, QJsonArray{ input } }, { "cwd"_L1, turn.projectPath },
        { "approvalPolicy"_L1, approvalPolicy(turn.permissionMode) } };
    if (hasText(turn.model))
        params.insert("model"_L1, *turn.model);
    if (hasText(turn.effort))
        params.insert("effort"_L1, *turn.effort);
    return params;
}

std::optional<qint64> requestID(const QJsonValue &value)
{
    if (value.isDouble()) {
        const auto id = AgentApprovalRequest::RequestID::fromJsonValue(value);
        if (id)
            return std::get<qint64>(id->value);
        return std::nullopt;
    }
    if (!value.isString())
        return std::nullopt;
    QByteArray text = value.toString().toLatin1();
    if (text.startsWith('+')) {
        text.remove(0, 1);
        if (text.startsWith('-'))
            return std::nullopt;
    }
    qint64 number = 0;
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), number);
    if (error != std::errc() || end != text.constData() + text.size())
        return std::nullopt;
    return number;
}

std::optional<QString> responseErrorMessage(const QJsonObject &response)
{
    const QJsonValue error = response.value("error"_L1);
    if (!error.isObject())
        return std::nullopt;
    return JsonAccess::string(error.toObject(), "message"_L1).value_or(u"Codex app-server request failed."_s);
}

bool handleAppServerMessage(QByteArrayView line, const CodexEventHandler &onEvent, AppServerRunCells &cells,
    AppServerRun &run, const AppServerTurn &turn)
{
    const std::optional<QJsonObject> message = JsonAccess::parseObject(line);
    if (!message) {
        deliver(onEvent, { CodexEvent::Ignored{} });
        return false;
    }
    const QJsonValue method = message->value("method"_L1);
    if (method.isString() && message->contains("id"_L1)) {
        handleServerRequest(*message, method.toString(), onEvent, cells, run);
        return false;
    }
    if (const std::optional<qint64> id = requestID(message->value("id"_L1)))
        return handleResponse(*id, *message, onEvent, cells, run, turn);
    return handleNotification(*message, onEvent, cells, run);
}

} // namespace CodexCLIService
