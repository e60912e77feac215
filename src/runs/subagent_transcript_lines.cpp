#include "runs/subagent_transcript_lines.h"

#include "json/json_access.h"
#include "model/path_text.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace SubagentTranscriptLines {

namespace {

// The payload of an event line of the given type, when it is an object of the given payload type.
std::optional<QJsonObject> payloadOfType(
    const QJsonObject &line, QLatin1StringView lineType, std::initializer_list<QLatin1StringView> payloadTypes)
{
    if (!JsonAccess::hasString(line, "type"_L1, lineType))
        return std::nullopt;
    const auto payload = JsonAccess::object(line, "payload"_L1);
    if (!payload)
        return std::nullopt;
    for (const QLatin1StringView type : payloadTypes) {
        if (JsonAccess::hasString(*payload, "type"_L1, type))
            return payload;
    }
    return std::nullopt;
}

// The usable `field` of the last block of the given type in a content array.
std::optional<QString> lastBlockText(const QJsonValue &content, QLatin1StringView type, QLatin1StringView field)
{
    const QJsonArray blocks = content.toArray();
    for (qsizetype index = blocks.size() - 1; index >= 0; --index) {
        const QJsonObject block = blocks.at(index).toObject();
        if (!JsonAccess::hasString(block, "type"_L1, type))
            continue;
        if (auto text = JsonAccess::trimmedString(block, field))
            return text;
    }
    return std::nullopt;
}

SubagentTranscriptSnapshot running(QString activity, std::optional<QString> model = std::nullopt)
{
    return { std::move(activity), false, std::move(model) };
}

SubagentTranscriptSnapshot completed(std::optional<QString> model = std::nullopt)
{
    return { u"Completed"_s, true, std::move(model) };
}

} // namespace

std::optional<QString> rolloutLineModel(const QJsonObject &line)
{
    if (const auto payload = payloadOfType(line, "event_msg"_L1, { "thread_settings_applied"_L1 })) {
        if (const auto settings = JsonAccess::object(*payload, "thread_settings"_L1)) {
            if (auto model = JsonAccess::trimmedString(*settings, "model"_L1))
                return model;
        }
    }
    if (const auto message = JsonAccess::object(line, "message"_L1)) {
        if (auto model = JsonAccess::trimmedString(*message, "model"_L1))
            return model;
    }
    if (auto model = JsonAccess::trimmedString(line, "model"_L1))
        return model;
    if (const auto data = JsonAccess::object(line, "data"_L1))
        return JsonAccess::trimmedString(*data, "model"_L1);
    return std::nullopt;
}

QString activityLabelForText(const QString &text)
{
    static const std::array<std::pair<QString, QStringList>, 5> titles{ {
        { u"Editing"_s, { u"write"_s, u"edit"_s, u"patch"_s, u"update"_s } },
        { u"Searching"_s, { u"search"_s, u"scan"_s, u"grep"_s } },
        { u"Reading"_s, { u"read"_s, u"inspect"_s, u"open"_s } },
        { u"Running"_s, { u"bash"_s, u"exec"_s, u"run"_s, u"command"_s } },
        { u"Waiting"_s, { u"wait"_s } },
    } };
    const QString lowered = text.toLower();
    for (const auto &[title, keywords] : titles) {
        for (const QString &keyword : keywords) {
            if (lowered.contains(keyword))
                return title;
        }
    }
    return u"Thinking"_s;
}

std::optional<SubagentTranscriptSnapshot> rolloutOrHookLineActivity(const QJsonObject &line)
{
    if (payloadOfType(line, "event_msg"_L1, { "task_complete"_L1 }))
        return completed();
    if (payloadOfType(line, "event_msg"_L1, { "task_started"_L1 }))
        return running(u"Thinking"_s);

    if (const auto call = payloadOfType(line, "response_item"_L1, { "custom_tool_call"_L1, "function_call"_L1 })) {
        const QString name = JsonAccess::trimmedString(*call, "name"_L1).value_or(QString());
        const QJsonValue input = call->value("input"_L1);
        const QString detail
            = JsonAccess::string(input.isString() ? input : call->value("arguments"_L1)).value_or(QString()).trimmed();
        QStringList parts;
        for (const QString &part : { name, detail }) {
            if (!part.isEmpty())
                parts.append(part);
        }
        const QString toolText = parts.join(u' ');
        return running(toolText.isEmpty() ? u"Running"_s : activityLabelForText(toolText));
    }

    if (JsonAccess::hasString(line, "type"_L1, "progress"_L1)) {
        const auto data = JsonAccess::object(line, "data"_L1);
        if (!data)
            return std::nullopt;
        const QString hook = JsonAccess::string(*data, "hookName"_L1).value_or(QString()).trimmed();
        const QString command = JsonAccess::string(*data, "command"_L1).value_or(QString()).trimmed();
        if (hook.contains("SubagentStop"_L1, Qt::CaseInsensitive))
            return completed();
        if (hook.contains("PreToolUse"_L1, Qt::CaseInsensitive) || hook.contains("PostToolUse"_L1, Qt::CaseInsensitive))
            return running(activityLabelForText(hook + u' ' + command));
    }
    return std::nullopt;
}

std::optional<SubagentTranscriptSnapshot> claudeAssistantLineActivity(const QJsonObject &line)
{
    if (!JsonAccess::hasString(line, "type"_L1, "assistant"_L1))
        return std::nullopt;
    const auto message = JsonAccess::object(line, "message"_L1);
    if (!message)
        return std::nullopt;

    const QJsonValue modelValue = message->value("model"_L1);
    const std::optional<QString> model = modelValue.isString() ? std::optional(modelValue.toString()) : std::nullopt;
    const QString stop = JsonAccess::string(*message, "stop_reason"_L1).value_or(QString()).trimmed().toLower();
    if (stop == "end_turn"_L1)
        return completed(model);

    const QJsonValue content = message->value("content"_L1);
    std::optional<QString> title = lastToolUseActivity(content);
    if (!title)
        title = lastTextActivity(content);
    if (title)
        return running(*title, model);
    if (!stop.isEmpty())
        return running(u"Thinking"_s, model);
    return std::nullopt;
}

std::optional<QString> lastToolUseActivity(const QJsonValue &content)
{
    const auto name = lastBlockText(content, "tool_use"_L1, "name"_L1);
    return name ? std::optional(activityLabelForText(*name)) : std::nullopt;
}

std::optional<QString> lastTextActivity(const QJsonValue &content)
{
    const auto text
        = content.isString() ? JsonAccess::trimmedString(content) : lastBlockText(content, "text"_L1, "text"_L1);
    return text ? std::optional(activityLabelForText(*text)) : std::nullopt;
}

SubagentMetaSnapshot codexSubagentIdentity(const QString &path)
{
    if (!QFileInfo(path).fileName().startsWith("rollout-"_L1))
        return {};
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return {};
    const QByteArray head = file.read(identityReadLimit);
    const qsizetype lineEnd = head.indexOf('\n');
    if (lineEnd < 0)
        return {};

    const QJsonDocument document = QJsonDocument::fromJson(head.left(lineEnd));
    const QJsonObject first = document.object();
    if (!document.isObject() || !JsonAccess::hasString(first, "type"_L1, "session_meta"_L1))
        return {};
    const auto payload = JsonAccess::object(first, "payload"_L1);
    if (!payload || !JsonAccess::hasString(*payload, "thread_source"_L1, "subagent"_L1))
        return {};

    std::optional<QJsonObject> spawn;
    if (const auto source = JsonAccess::object(*payload, "source"_L1)) {
        if (const auto subagent = JsonAccess::object(*source, "subagent"_L1))
            spawn = JsonAccess::object(*subagent, "thread_spawn"_L1);
    }
    const std::optional<QString> role = spawn ? JsonAccess::trimmedString(*spawn, "agent_role"_L1) : std::nullopt;

    QJsonValue agentPath = payload->value("agent_path"_L1);
    if (!agentPath.isString() && spawn)
        agentPath = spawn->value("agent_path"_L1);
    std::optional<QString> name;
    if (const auto usablePath = JsonAccess::trimmedString(agentPath)) {
        const QString component = PathText::lastPathComponent(*usablePath).trimmed();
        if (!component.isEmpty())
            name = component;
    }

    if (name)
        return { role ? role : name, QString(*name).replace(u'_', u' ') };
    if (role)
        return { role, std::nullopt };
    return {};
}

} // namespace SubagentTranscriptLines
