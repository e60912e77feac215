#include "agents/claude/detail/stream_json_parser.h"

#include "agents/claude/detail/claude_process_runner.h"
#include "agents/claude/detail/permission_bridge_text.h"
#include "agents/claude/detail/stream_json_fields.h"
#include "agents/claude/detail/stream_tool_use.h"
#include "json/json_access.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace ClaudeCLIService {

namespace {

using E = StreamingEvent;

const QSet<QString> &backgroundTaskEventSubtypes()
{
    static const QSet<QString> subtypes{ u"task_started"_s, u"task_progress"_s, u"task_updated"_s,
        u"task_notification"_s, u"background_tasks_changed"_s, u"hook_started"_s, u"hook_progress"_s,
        u"hook_response"_s };
    return subtypes;
}

void handleApiRetry(const QJsonObject &object, const EventHandler &onEvent, AttemptCapture &capture, const QUuid &runID)
{
    const qint64 status = JsonAccess::integer(object, "error_status"_L1).value_or(-1);
    const qint64 attempt = JsonAccess::integer(object, "attempt"_L1).value_or(0);
    const qint64 maxRetries = JsonAccess::integer(object, "max_retries"_L1).value_or(0);
    const QString error = JsonAccess::string(object, "error"_L1).value_or(u"api_error"_s);
    // A stream that broke off mid-message is asked for again from its start: what it had streamed
    // is void, or the answer would begin with it twice.
    // Without an HTTP status the request never got an answer: the API could not be reached.
    const QString what
        = status > 0 ? u"API error %1 (%2)"_s.arg(QString::number(status), error) : u"Can't reach the API"_s;
    onEvent({ E::JsonEvent{ MilestoneKind::ApiRetry,
        u"%1, retrying (%2 of %3)"_s.arg(what, QString::number(attempt), QString::number(maxRetries)), {},
        capture.takeBrokenMessageText() } });
    if ((status == 401 || status == 403) && attempt >= 2) {
        const QString reason = u"Failed to authenticate. API error %1: the API rejected the credentials (%2). "
                               u"Check your API key in Settings."_s.arg(QString::number(status), error);
        capture.appendErrorOutput(reason);
        onEvent({ E::Failed{ reason } });
        terminateProcess(runID);
    }
}

void handleBackgroundTaskEvent(const QString &subtype, const QJsonObject &object, AttemptCapture &capture)
{
    if (subtype == "task_started"_L1) {
        const auto taskID = JsonAccess::string(object, "task_id"_L1);
        if (JsonAccess::boolean(object, "is_backgrounded"_L1) == true
            && JsonAccess::boolean(object, "owned_by_subagent"_L1) != true && taskID) {
            capture.registerBackgroundTask(*taskID, JsonAccess::string(object, "description"_L1),
                JsonAccess::string(object, "task_type"_L1) == "local_agent"_L1);
        }
    } else if (subtype == "task_notification"_L1) {
        if (const auto taskID = JsonAccess::string(object, "task_id"_L1))
            capture.finishBackgroundTask(*taskID);
    } else if (subtype == "background_tasks_changed"_L1) {
        const QJsonValue tasks = object.value("tasks"_L1);
        // A list with anything but objects in it counts as no list.
        QJsonArray elements;
        if (tasks.isArray()) {
            elements = tasks.toArray();
            for (const QJsonValue &element : std::as_const(elements)) {
                if (!element.isObject()) {
                    elements = {};
                    break;
                }
            }
        }
        bool allAgents = true;
        for (const QJsonValue &element : std::as_const(elements)) {
            if (JsonAccess::string(element.toObject(), "task_type"_L1) != "local_agent"_L1)
                allAgents = false;
        }
        capture.setRunningBackgroundTasks({ static_cast<int>(elements.size()), allAgents });
    }
}

void handleStreamEvent(const QJsonObject &object, const EventHandler &onEvent, AttemptCapture &capture)
{
    const auto event = JsonAccess::object(object, "event"_L1);
    const auto eventType = event ? JsonAccess::string(*event, "type"_L1) : std::nullopt;
    if (!eventType)
        return;
    if (*eventType == "message_start"_L1) {
        capture.beginTopLevelMessage();
        if (const auto finished = capture.takeFinishedBackgroundTasksIfTurnEnded())
            onEvent({ E::TurnBoundary{ finishedBackgroundWorkSummary(*finished) } });
    } else if (*eventType == "content_block_start"_L1) {
        const auto block = JsonAccess::object(*event, "content_block"_L1);
        if (block && JsonAccess::string(*block, "type"_L1) == "text"_L1)
            capture.beginTextBlock();
    } else if (*eventType == "message_delta"_L1) {
        const auto delta = JsonAccess::object(*event, "delta"_L1);
        capture.setLastTopLevelStopReason(delta ? JsonAccess::string(*delta, "stop_reason"_L1) : std::nullopt);
    } else if (*eventType == "message_stop"_L1) {
        if (const auto running = capture.noteTopLevelMessageStop())
            onEvent(
                { E::TurnBoundary{ u"Waiting for "_s + backgroundWorkPhrase(running->count, running->allAgents) } });
    }
}

void emitToolUseEvents(const StreamToolUse &use, const EventHandler &onEvent, AttemptCapture &capture)
{
    if (use.todos)
        onEvent({ E::TodoSnapshot{ *use.todos } });
    if (use.planUserInputRequest)
        onEvent({ E::PlanUserInput{ *use.planUserInputRequest } });
    if (use.planExitModeRequest)
        onEvent({ E::PlanExitMode{ *use.planExitModeRequest } });
    // A shell command has not run when it is asked for: its line says it waits (or runs), and only
    // its tool result tells whether it finished or was refused.
    if (const auto command = shellCommandOf(use); command && !use.id.isEmpty()) {
        capture.rememberPendingCommand(use.id, *use.command);
        const auto progress = capture.asksApproval() ? CommandProgress::AwaitingApproval : CommandProgress::Running;
        onEvent({ E::JsonEvent{ .kind = MilestoneKind::Tool,
            .summary = commandProgressLine(progress, *command),
            .toolUseID = use.id,
            .command = *command } });
        return;
    }
    // Under the tool use's id: the call streams in, and its line as the whole call reads takes the
    // place of the one its first part gave (a shell call's bare "Running" before its command came).
    if (const auto phrase = toolUseSummary(use); phrase && !phrase->isEmpty())
        onEvent({ E::JsonEvent{ .kind = MilestoneKind::Tool,
            .summary = *phrase,
            .toolUseID = use.id.isEmpty() ? std::nullopt : std::optional(use.id) } });
    if (use.command)
        onEvent({ E::Command{ *use.command } });
}

// The text of a tool result's content: a string, or the text of its text blocks.
QString toolResultText(const QJsonValue &content)
{
    if (content.isString())
        return content.toString();
    QStringList texts;
    for (const QJsonValue &block : content.toArray()) {
        if (const auto text = JsonAccess::string(block.toObject(), "text"_L1))
            texts.append(*text);
    }
    return texts.join(u'\n');
}

// The results of shell commands asked for earlier: each command's line becomes finished (and the
// command is logged) or refused.
void emitCommandResultEvents(const QJsonObject &object, const EventHandler &onEvent, AttemptCapture &capture)
{
    const auto message = JsonAccess::object(object, "message"_L1);
    if (!message)
        return;
    for (const QJsonValue &value : message->value("content"_L1).toArray()) {
        const QJsonObject block = value.toObject();
        if (JsonAccess::string(block, "type"_L1) != u"tool_result"_s)
            continue;
        const QString id = JsonAccess::string(block, "tool_use_id"_L1).value_or(QString());
        const std::optional<QString> command = id.isEmpty() ? std::nullopt : capture.takePendingCommand(id);
        if (!command)
            continue;
        const bool refused = JsonAccess::boolean(block, "is_error"_L1) == true
            && PermissionPromptBridge::isPermissionRefusalText(toolResultText(block.value("content"_L1)));
        const auto progress = refused ? CommandProgress::Denied : CommandProgress::Finished;
        onEvent({ E::JsonEvent{ .kind = MilestoneKind::Tool,
            .summary = commandProgressLine(progress, *command),
            .toolUseID = id,
            .command = *command } });
        if (!refused)
            onEvent({ E::Command{ *command } });
    }
}

// The file's content before the edit a tool result reports, as the CLI read it just before writing
// ("originalFile"; null for a file the edit created). None when the result says nothing of it.
std::optional<E::FileEditSnapshot> earlierContentFromToolUseResult(const QJsonObject &object)
{
    const std::optional<FileToolResult> found = fileToolResult(object);
    if (!found)
        return std::nullopt;
    for (const QLatin1StringView key : { "originalFile"_L1, "original_file"_L1 }) {
        const QJsonValue earlier = found->result.value(key);
        E::FileEditSnapshot snapshot{ .path = found->path };
        if (earlier.isString()) {
            snapshot.exists = true;
            QString text = earlier.toString();
            // A UTF-16 unit is at most three UTF-8 bytes: only a long text needs counting.
            if (text.size() * 3 > E::FileEditSnapshot::byteLimit
                && text.toUtf8().size() > E::FileEditSnapshot::byteLimit)
                snapshot.tooLarge = true;
            else
                snapshot.content = std::move(text);
            return snapshot;
        }
        if (earlier.isNull() && JsonAccess::string(found->result, "type"_L1) == u"create"_s)
            return snapshot;
    }
    return std::nullopt;
}

// One refused tool use of a result line's "permission_denials": the tool and what it was to touch.
QString permissionDenialText(const QJsonValue &value)
{
    const QJsonObject denial = value.toObject();
    const QString tool = JsonAccess::string(denial, "tool_name"_L1).value_or(u"A tool"_s);
    const QJsonObject input = denial.value("tool_input"_L1).toObject();
    for (const QLatin1StringView key : { "command"_L1, "file_path"_L1, "path"_L1, "url"_L1 }) {
        if (const auto target = JsonAccess::string(input, key); target && !target->trimmed().isEmpty())
            return u"Permission denied: %1 %2"_s.arg(tool, target->trimmed());
    }
    return u"Permission denied: %1"_s.arg(tool);
}

// Why a result line reported an error. The CLI's own reasons come first: its "errors" and the
// tool uses it refused ("permission_denials"). Only a line that gives neither (an API error, which
// the CLI writes as the result) is explained by its "error" or "result" field, so an answer the
// model finished is never shown as the reason its run failed.
QString errorResultReason(const QJsonObject &object)
{
    QStringList reasons;
    for (const QJsonValue &error : object.value("errors"_L1).toArray()) {
        const QJsonValue message = error.isObject() ? error.toObject().value("message"_L1) : error;
        if (const auto text = errorText(message.isUndefined() ? error : message))
            reasons.append(*text);
    }
    for (const QJsonValue &denial : object.value("permission_denials"_L1).toArray())
        reasons.append(permissionDenialText(denial));
    if (!reasons.isEmpty())
        return reasons.join(u'\n');
    return errorText(object.value("error"_L1))
        .or_else([&] { return errorText(object.value("result"_L1)); })
        .value_or(u"Claude CLI returned an error result."_s);
}

void handleResult(const QJsonObject &object, const EventHandler &onEvent, AttemptCapture &capture)
{
    if (const auto text = extractResultText(object)) {
        capture.setResultText(*text);
        if (!capture.sawBackgroundTask())
            onEvent({ E::ResultText{ *text } });
    }
    if (JsonAccess::boolean(object, "is_error"_L1) == true) {
        const QString reason = errorResultReason(object);
        capture.setErrorResultReason(reason);
        capture.appendErrorOutput(reason);
        onEvent({ E::Failed{ reason } });
    } else {
        capture.setErrorResultReason(std::nullopt);
    }
}

} // namespace

void parseStreamLine(QByteArrayView line, StreamOutputMode outputMode, const EventHandler &onEvent,
    AttemptCapture &capture, const QUuid &runID)
{
    if (outputMode == StreamOutputMode::Text) {
        const QString trimmed = QString::fromUtf8(line).trimmed();
        if (trimmed.isEmpty())
            return;
        onEvent({ E::StdoutLine{ trimmed } });
        capture.appendResultText(trimmed);
        const bool firstLine = capture.resultText() == trimmed;
        onEvent({ E::AssistantDelta{ firstLine ? trimmed : QString(u'\n') + trimmed } });
        return;
    }

    const QByteArrayView bytes = line.trimmed();
    if (bytes.isEmpty())
        return;
    auto parsed = JsonAccess::parseObject(bytes);
    if (!parsed) {
        const QString trimmed = QString::fromUtf8(bytes).trimmed();
        if (trimmed.isEmpty())
            return;
        // Text trims Unicode white space too: an object framed by it is still an object.
        if (trimmed.startsWith(u'{') && trimmed.endsWith(u'}') && !(bytes.startsWith('{') && bytes.endsWith('}')))
            parsed = JsonAccess::parseObject(trimmed.toUtf8());
        if (!parsed) {
            onEvent({ E::StdoutLine{ trimmed } });
            return;
        }
    }
    const QJsonObject &object = *parsed;
    const auto writtenType = JsonAccess::string(object, "type"_L1);
    const QString type = writtenType.value_or(u"event"_s);

    if (type == "system"_L1) {
        const QString subtype = JsonAccess::string(object, "subtype"_L1).value_or(QString());
        if (subtype == "api_retry"_L1) {
            handleApiRetry(object, onEvent, capture, runID);
            return;
        }
        if (subtype == "thinking_tokens"_L1)
            return;
        if (backgroundTaskEventSubtypes().contains(subtype)) {
            handleBackgroundTaskEvent(subtype, object, capture);
            return;
        }
    }

    // A subagent's traffic only tells which files it edited.
    if (const auto parent = JsonAccess::string(object, "parent_tool_use_id"_L1); parent && !parent->isEmpty()) {
        if (const auto edit = fileEditFromToolUseResult(object))
            onEvent({ E::SubagentFileEdited{ *edit } });
        return;
    }

    if (type == "stream_event"_L1)
        handleStreamEvent(object, onEvent, capture);

    const std::optional<QString> reasoning = reasoningDeltaText(type, object);
    const std::optional<QString> delta = reasoning ? std::nullopt : assistantDeltaText(type, object);
    const std::optional<QString> snapshot = assistantSnapshotText(type, object);

    if (const auto earlier = earlierContentFromToolUseResult(object))
        onEvent({ *earlier });
    if (const auto edit = fileEditFromToolUseResult(object))
        onEvent({ E::FileEdited{ *edit } });
    const QList<StreamToolUse> toolUses = uniqueToolUses(object);
    for (const StreamToolUse &use : toolUses)
        emitToolUseEvents(use, onEvent, capture);
    if (type == "user"_L1)
        emitCommandResultEvents(object, onEvent, capture);
    if (toolUses.isEmpty() && !reasoning && !delta && !snapshot)
        onEvent({ E::JsonEvent{ MilestoneKind::Raw, eventSummary(object), type } });

    if (const auto sessionID = firstString(object, { "session_id"_L1, "sessionId"_L1 });
        sessionID && capture.updateSessionID(*sessionID))
        onEvent({ E::SessionID{ *sessionID } });
    if (const auto messageID = extractAssistantMessageID(object);
        messageID && capture.updateAssistantMessageID(*messageID))
        onEvent({ E::AssistantMessageID{ *messageID } });

    if (reasoning)
        onEvent({ E::ReasoningDelta{ *reasoning } });
    if (delta) {
        onEvent({ E::AssistantDelta{ .text = *delta, .startsTextBlock = capture.takeTextBlockStart() } });
        capture.appendAssistantText(*delta);
    }
    if (snapshot) {
        onEvent({ E::AssistantSnapshot{ *snapshot } });
        capture.setAssistantText(*snapshot);
    }

    if (type == "result"_L1) {
        handleResult(object, onEvent, capture);
    } else if (type == "error"_L1) {
        const QJsonValue value = object.contains("error"_L1) ? object.value("error"_L1) : object.value("message"_L1);
        const QString reason = errorText(value).value_or(u"Claude CLI emitted an error event."_s);
        capture.appendErrorOutput(reason);
        onEvent({ E::Failed{ reason } });
    }
}

void handleStderrLine(QByteArrayView line, AttemptCapture &capture, const EventHandler &onEvent)
{
    const QString trimmed = QString::fromUtf8(line).trimmed();
    if (trimmed.isEmpty())
        return;
    capture.appendErrorOutput(trimmed);
    if (trimmed.startsWith("Background tasks still running"_L1))
        onEvent({ E::JsonEvent{
            MilestoneKind::Subagent, u"Stopped background work still running long after the last reply"_s } });
    else
        onEvent({ E::StderrLine{ trimmed } });
}

QString backgroundWorkPhrase(int count, bool allAgents)
{
    const QString noun = allAgents ? u"agent"_s : u"task"_s;
    if (count == 1)
        return u"background "_s + noun;
    return u"%1 background %2s"_s.arg(QString::number(count), noun);
}

std::optional<QString> finishedBackgroundWorkSummary(const QList<BackgroundTask> &tasks)
{
    if (tasks.isEmpty())
        return std::nullopt;
    if (tasks.size() == 1 && !tasks.first().description.isEmpty()) {
        return (tasks.first().isAgent ? u"Background agent"_s : u"Background task"_s) + u" finished: "_s
            + tasks.first().description;
    }
    const bool allAgents
        = std::all_of(tasks.cbegin(), tasks.cend(), [](const BackgroundTask &task) { return task.isAgent; });
    QString phrase = backgroundWorkPhrase(static_cast<int>(tasks.size()), allAgents);
    phrase[0] = phrase.at(0).toUpper();
    return phrase + u" finished"_s;
}

} // namespace ClaudeCLIService
