#include "agents/codex/kimi_modal_responses_bridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// Codex's Responses request turned into a chat-completions request. The whole conversation is
// rebuilt from the request on every call (the bridge keeps none); freeform ("custom") tools are
// offered upstream as functions of one string argument "input", which the stream emitter unwraps
// again when the model calls one.

namespace {

constexpr int maxOutputTokens = 32768;

bool allObjects(const QJsonArray &array)
{
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &value) { return value.isObject(); });
}

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString compactJson(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Any value as text: a string as it is, nothing as the empty text, an object or array as compact
// JSON, a number, boolean or null as its JSON literal.
QString textValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Object:
        return compactJson(value.toObject());
    case QJsonValue::Array:
        return compactJson(value.toArray());
    case QJsonValue::Null:
    case QJsonValue::Bool:
    case QJsonValue::Double:
        break;
    }
    const QString wrapped = compactJson(QJsonArray{ value });
    return wrapped.mid(1, wrapped.size() - 2);
}

QString generatedID(QLatin1StringView prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QString callID(const QJsonObject &item)
{
    if (const auto id = KimiModalResponsesBridge::nonEmptyText(item.value("call_id"_L1)))
        return *id;
    if (const auto id = KimiModalResponsesBridge::nonEmptyText(item.value("id"_L1)))
        return *id;
    return generatedID("call_"_L1);
}

QString toolName(const QJsonObject &item)
{
    return KimiModalResponsesBridge::nonEmptyText(item.value("name"_L1)).value_or(u"tool"_s);
}

QJsonObject toolCall(const QString &id, const QString &name, const QString &arguments)
{
    return { { "id"_L1, id }, { "type"_L1, u"function"_s },
        { "function"_L1, QJsonObject{ { "name"_L1, name }, { "arguments"_L1, arguments } } } };
}

// A message's content or a tool's output as chat content: a string, or a list of text and image
// parts when there is an image among them.
QJsonValue chatContent(const QJsonValue &value)
{
    if (value.isString())
        return value;
    if (!value.isArray() || !allObjects(value.toArray()))
        return textValue(value);

    QJsonArray parts;
    QStringList texts;
    bool onlyText = true;
    for (const QJsonValue &element : value.toArray()) {
        const QJsonObject part = element.toObject();
        const QString type = part.value("type"_L1).toString();
        if (type == "input_text"_L1 || type == "output_text"_L1 || type == "text"_L1) {
            const QString text = textValue(part.value("text"_L1));
            texts.append(text);
            parts.append(QJsonObject{ { "type"_L1, u"text"_s }, { "text"_L1, text } });
        } else if (type == "input_image"_L1) {
            if (const auto url = KimiModalResponsesBridge::nonEmptyText(part.value("image_url"_L1))) {
                onlyText = false;
                parts.append(QJsonObject{
                    { "type"_L1, u"image_url"_s }, { "image_url"_L1, QJsonObject{ { "url"_L1, *url } } } });
            }
        } else if (const auto text = KimiModalResponsesBridge::nonEmptyText(part.value("text"_L1))) {
            texts.append(*text);
            parts.append(QJsonObject{ { "type"_L1, u"text"_s }, { "text"_L1, *text } });
        }
    }
    if (onlyText)
        return texts.join(u'\n');
    return parts;
}

QString chatRole(const QJsonValue &role)
{
    const QString text = role.toString();
    if (text == "assistant"_L1 || text == "tool"_L1)
        return text;
    if (text == "system"_L1 || text == "developer"_L1)
        return u"system"_s;
    return u"user"_s;
}

// The Responses input items as chat messages. Consecutive calls (of any kind, with skipped items
// between them) become one assistant message with several tool calls.
void appendChatMessages(const QJsonArray &items, QJsonArray &messages)
{
    QJsonArray pending;
    const auto flushPendingToolCalls = [&] {
        if (pending.isEmpty())
            return;
        messages.append(QJsonObject{
            { "role"_L1, u"assistant"_s }, { "content"_L1, QJsonValue::Null }, { "tool_calls"_L1, pending } });
        pending = {};
    };

    for (const QJsonValue &element : items) {
        const QJsonObject item = element.toObject();
        const QString type = item.value("type"_L1).toString();
        if (type == "message"_L1) {
            flushPendingToolCalls();
            messages.append(QJsonObject{ { "role"_L1, chatRole(item.value("role"_L1)) },
                { "content"_L1, chatContent(item.value("content"_L1)) } });
        } else if (type == "function_call"_L1) {
            pending.append(toolCall(callID(item), toolName(item), textValue(item.value("arguments"_L1))));
        } else if (type == "custom_tool_call"_L1) {
            pending.append(toolCall(callID(item), toolName(item),
                compactJson(QJsonObject{ { "input"_L1, textValue(item.value("input"_L1)) } })));
        } else if (type == "local_shell_call"_L1 || type == "shell_call"_L1 || type == "apply_patch_call"_L1) {
            const QJsonValue chosen = item.contains("action"_L1) ? item.value("action"_L1)
                : item.contains("input"_L1)                      ? item.value("input"_L1)
                                                                 : QJsonValue(QJsonObject());
            QString arguments = u"{}"_s;
            if (chosen.isObject())
                arguments = compactJson(chosen.toObject());
            else if (chosen.isArray())
                arguments = compactJson(chosen.toArray());
            pending.append(toolCall(callID(item), QString(type).remove("_call"_L1), arguments));
        } else if (type == "function_call_output"_L1 || type == "custom_tool_call_output"_L1
            || type == "local_shell_call_output"_L1 || type == "shell_call_output"_L1
            || type == "apply_patch_call_output"_L1) {
            flushPendingToolCalls();
            messages.append(QJsonObject{ { "role"_L1, u"tool"_s },
                { "tool_call_id"_L1,
                    KimiModalResponsesBridge::nonEmptyText(item.value("call_id"_L1)).value_or(u"call_unknown"_s) },
                { "content"_L1, chatContent(item.value("output"_L1)) } });
        }
        // Anything else (reasoning items among them) is left out and keeps pending calls together.
    }
    flushPendingToolCalls();
}

std::optional<QJsonObject> chatTool(const QJsonObject &tool)
{
    const QJsonValue type = tool.value("type"_L1);
    const bool isFunction = type == "function"_L1;
    const std::optional<QString> name = KimiModalResponsesBridge::nonEmptyText(tool.value("name"_L1));
    if ((!isFunction && type != "custom"_L1) || !name)
        return std::nullopt;

    QJsonValue parameters;
    if (!isFunction) {
        parameters = QJsonObject{ { "type"_L1, u"object"_s },
            { "properties"_L1,
                QJsonObject{ { "input"_L1,
                    QJsonObject{ { "type"_L1, u"string"_s },
                        { "description"_L1, u"The complete input for this tool."_s } } } } },
            { "required"_L1, QJsonArray{ u"input"_s } }, { "additionalProperties"_L1, false } };
    } else if (tool.contains("parameters"_L1)) {
        parameters = tool.value("parameters"_L1);
    } else {
        parameters = QJsonObject{ { "type"_L1, u"object"_s }, { "properties"_L1, QJsonObject() } };
    }
    QJsonObject function{ { "name"_L1, *name }, { "parameters"_L1, parameters } };
    if (const auto description = KimiModalResponsesBridge::nonEmptyText(tool.value("description"_L1)))
        function.insert("description"_L1, *description);
    return QJsonObject{ { "type"_L1, u"function"_s }, { "function"_L1, function } };
}

QJsonArray chatTools(const QJsonValue &tools)
{
    QJsonArray converted;
    if (!tools.isArray() || !allObjects(tools.toArray()))
        return converted;
    for (const QJsonValue &tool : tools.toArray()) {
        if (const auto chat = chatTool(tool.toObject()))
            converted.append(*chat);
    }
    return converted;
}

QJsonValue chatToolChoice(const QJsonValue &choice)
{
    if (choice.isString())
        return choice;
    const QJsonObject object = choice.toObject();
    if (object.value("type"_L1) == "function"_L1) {
        if (const auto name = KimiModalResponsesBridge::nonEmptyText(object.value("name"_L1)))
            return QJsonObject{ { "type"_L1, u"function"_s }, { "function"_L1, QJsonObject{ { "name"_L1, *name } } } };
    }
    return u"auto"_s;
}

int maxTokens(const QJsonValue &value)
{
    if (!value.isDouble())
        return maxOutputTokens;
    return static_cast<int>(std::trunc(std::clamp(value.toDouble(), 1.0, double(maxOutputTokens))));
}

} // namespace

QJsonObject KimiModalResponsesBridge::chatCompletionsBody(const QJsonObject &request, bool reasoningEnabled)
{
    QJsonArray messages;
    if (const QJsonValue instructions = request.value("instructions"_L1);
        instructions.isString() && !instructions.toString().isEmpty())
        messages.append(QJsonObject{ { "role"_L1, u"system"_s }, { "content"_L1, instructions } });
    if (const QJsonValue input = request.value("input"_L1); input.isString())
        messages.append(QJsonObject{ { "role"_L1, u"user"_s }, { "content"_L1, input } });
    else if (input.isArray() && allObjects(input.toArray()))
        appendChatMessages(input.toArray(), messages);

    const QJsonArray tools = chatTools(request.value("tools"_L1));
    QJsonObject body{
        { "model"_L1, u"moonshotai/Kimi-K3"_s },
        { "messages"_L1, messages },
        { "temperature"_L1, 0.3 },
        { "max_tokens"_L1, maxTokens(request.value("max_output_tokens"_L1)) },
        { "top_p"_L1, 0.95 },
        { "stream"_L1, true },
        { "stream_options"_L1, QJsonObject{ { "include_usage"_L1, true } } },
    };
    if (!tools.isEmpty()) {
        body.insert("tools"_L1, tools);
        body.insert("tool_choice"_L1, chatToolChoice(request.value("tool_choice"_L1)));
    }
    if (reasoningEnabled)
        body.insert("reasoning"_L1, QJsonObject{ { "enabled"_L1, true } });
    else
        body.insert("reasoning_effort"_L1, u"none"_s);
    return body;
}

QHash<QString, KimiModalResponsesBridge::ToolKind> KimiModalResponsesBridge::toolKinds(const QJsonObject &request)
{
    QHash<QString, ToolKind> kinds;
    const QJsonValue tools = request.value("tools"_L1);
    if (!tools.isArray() || !allObjects(tools.toArray()))
        return kinds;
    for (const QJsonValue &element : tools.toArray()) {
        const QJsonObject tool = element.toObject();
        if (const auto name = nonEmptyText(tool.value("name"_L1)))
            kinds.insert(*name, tool.value("type"_L1) == "custom"_L1 ? ToolKind::Custom : ToolKind::Function);
    }
    return kinds;
}
