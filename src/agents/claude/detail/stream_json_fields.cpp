#include "agents/claude/detail/stream_json_fields.h"

#include "json/claude/claude_tool_result.h"
#include "json/json_access.h"
#include "model/line_changes.h"
#include "model/plain_text.h"
#include "model/visible_characters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace ClaudeCLIService {

namespace {

// The text trimmed unless blank; with preserveWhitespace the text as it is unless empty.
std::optional<QString> nonEmpty(const QString &text, bool preserveWhitespace)
{
    if (!preserveWhitespace)
        return PlainText::nonBlankTrimmed(text);
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

QString lowerType(const QJsonObject &object)
{
    return JsonAccess::string(object, "type"_L1).value_or(QString()).toLower();
}

bool containsAny(const QString &text, KeyList words)
{
    for (const QLatin1StringView word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

// The content-block delta object of a "stream_event" line, when it has one.
std::optional<QJsonObject> streamedBlockDelta(const QString &type, const QJsonObject &object)
{
    if (type.toLower() != "stream_event"_L1)
        return std::nullopt;
    const auto event = JsonAccess::object(object, "event"_L1);
    if (!event || JsonAccess::string(*event, "type"_L1) != "content_block_delta"_L1)
        return std::nullopt;
    return JsonAccess::object(*event, "delta"_L1);
}

} // namespace

std::optional<QString> contentText(const QJsonValue &value, bool preserveWhitespace)
{
    if (value.isString())
        return nonEmpty(value.toString(), preserveWhitespace);
    if (value.isArray()) {
        QStringList pieces;
        for (const QJsonValue &element : value.toArray()) {
            if (const auto text = contentText(element, preserveWhitespace); text && !text->isEmpty())
                pieces.append(*text);
        }
        if (pieces.isEmpty())
            return std::nullopt;
        return pieces.join(preserveWhitespace ? QString() : u"\n"_s);
    }
    if (!value.isObject())
        return std::nullopt;

    const QJsonObject object = value.toObject();
    const QString type = lowerType(object);
    if (type == "tool_use"_L1 || type == "tool_result"_L1)
        return std::nullopt;
    if (type == "content_block_delta"_L1) {
        if (const auto delta = JsonAccess::object(object, "delta"_L1))
            return contentText(*delta, preserveWhitespace);
    }
    if (type == "text"_L1 || type == "text_delta"_L1) {
        if (const auto text = JsonAccess::string(object, "text"_L1))
            return nonEmpty(*text, preserveWhitespace);
    }
    if (type == "thinking"_L1 || type == "thinking_delta"_L1)
        return std::nullopt;
    if (object.contains("message"_L1))
        return contentText(object.value("message"_L1), preserveWhitespace);
    if (object.contains("content"_L1))
        return contentText(object.value("content"_L1), preserveWhitespace);
    for (const QLatin1StringView key : { "text"_L1, "completion"_L1, "output_text"_L1, "result_text"_L1 }) {
        if (const auto text = JsonAccess::string(object, key)) {
            if (auto result = nonEmpty(*text, preserveWhitespace))
                return result;
        }
    }
    return std::nullopt;
}

std::optional<QString> firstString(const QJsonValue &value, KeyList keys)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (const QLatin1StringView key : keys) {
            if (auto text = JsonAccess::trimmedString(object, key))
                return text;
        }
        for (const QJsonValue &member : object) {
            if (member.isObject() || member.isArray()) {
                if (auto text = firstString(member, keys))
                    return text;
            }
        }
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            if (auto text = firstString(element, keys))
                return text;
        }
    }
    return std::nullopt;
}

std::optional<QString> reasoningDeltaText(const QString &type, const QJsonObject &object)
{
    if (const auto delta = streamedBlockDelta(type, object)) {
        const bool thinking = lowerType(*delta) == "thinking_delta"_L1;
        if (!thinking)
            return std::nullopt;
        auto text = JsonAccess::string(*delta, "thinking"_L1);
        if (!text)
            text = JsonAccess::string(*delta, "text"_L1);
        return text && !text->isEmpty() ? text : std::nullopt;
    }
    if (!type.toLower().contains("thinking"_L1))
        return std::nullopt;
    for (const QLatin1StringView key : { "delta"_L1, "content"_L1, "thinking"_L1 }) {
        if (object.contains(key)) {
            auto text = contentText(object.value(key), true);
            return text && !text->isEmpty() ? text : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<QString> assistantDeltaText(const QString &type, const QJsonObject &object)
{
    if (const auto delta = streamedBlockDelta(type, object)) {
        if (JsonAccess::string(*delta, "type"_L1) == "text_delta"_L1) {
            if (auto text = JsonAccess::string(*delta, "text"_L1); text && !text->isEmpty())
                return text;
        }
    }
    if (!containsAny(type.toLower(), { "delta"_L1, "partial"_L1, "content_block"_L1, "assistant"_L1 }))
        return std::nullopt;
    if (auto text = contentText(object.value("delta"_L1), true))
        return text;
    if (auto text = contentText(object.value("text"_L1), true))
        return text;
    if (const auto message = JsonAccess::object(object, "message"_L1)) {
        const QJsonValue inner = message->contains("delta"_L1) ? message->value("delta"_L1) : message->value("text"_L1);
        if (auto text = contentText(inner, true))
            return text;
    }
    return contentText(object.value("content"_L1), true);
}

std::optional<QString> assistantSnapshotText(const QString &type, const QJsonObject &object)
{
    if (!containsAny(type.toLower(), { "assistant"_L1, "message"_L1, "result"_L1, "stop"_L1 }))
        return std::nullopt;
    if (const auto message = JsonAccess::object(object, "message"_L1)) {
        if (auto text = contentText(message->value("content"_L1), false))
            return text;
    }
    if (auto text = contentText(object.value("content"_L1), false))
        return text;
    return contentText(object.contains("text"_L1) ? object.value("text"_L1) : object.value("completion"_L1), false);
}

std::optional<QString> extractResultText(const QJsonObject &object)
{
    if (object.contains("result"_L1)) {
        const QJsonValue result = object.value("result"_L1);
        if (auto text = contentText(result, false))
            return text;
        if (auto text = errorText(result))
            return text;
    }
    return contentText(
        object.contains("output_text"_L1) ? object.value("output_text"_L1) : object.value("text"_L1), false);
}

std::optional<QString> extractAssistantMessageID(const QJsonObject &object)
{
    if (const auto message = JsonAccess::object(object, "message"_L1)) {
        if (auto id = JsonAccess::trimmedString(*message, "id"_L1))
            return id;
    }
    return firstString(object, { "assistant_message_id"_L1, "assistantMessageId"_L1, "message_id"_L1 });
}

std::optional<QString> errorText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return nonEmpty(value.toString(), false);
    case QJsonValue::Bool:
        return value.toBool() ? u"1"_s : u"0"_s;
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Object:
        return nonEmpty(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)), false);
    case QJsonValue::Array:
        return nonEmpty(QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)), false);
    default:
        return std::nullopt;
    }
}

QString eventSummary(const QJsonObject &object)
{
    const QString type = lowerType(object);
    if (containsAny(type, { "result"_L1, "stop"_L1 }))
        return u"Summarizing response"_s;
    if (type.contains("error"_L1)) {
        const QJsonValue value = object.contains("error"_L1) ? object.value("error"_L1) : object.value("message"_L1);
        return errorText(value).value_or(u"Error"_s);
    }
    if (containsAny(type, { "delta"_L1, "assistant"_L1, "content_block"_L1, "system"_L1 }))
        return u"Thinking"_s;
    if (const auto message = errorText(object.value("message"_L1)))
        return VisibleCharacters::prefix(*message, 180);
    return u"Thinking"_s;
}

std::optional<FileToolResult> fileToolResult(const QJsonObject &object)
{
    const auto resultValue = ClaudeRecords::toolUseResult<JsonAccess::QtJson>(QJsonValue(object));
    if (!resultValue)
        return std::nullopt;
    QJsonObject result = resultValue->toObject();
    auto path = JsonAccess::string(result, "filePath"_L1);
    if (!path)
        path = JsonAccess::string(result, "file_path"_L1);
    path = PlainText::nonBlankTrimmed(path);
    if (!path)
        return std::nullopt;
    return FileToolResult{ std::move(result), std::move(*path) };
}

std::optional<StreamFileEdit> fileEditFromToolUseResult(const QJsonObject &object)
{
    using JsonAccess::QtJson;
    const std::optional<FileToolResult> found = fileToolResult(object);
    if (!found)
        return std::nullopt;
    const QJsonObject &result = found->result;
    const QString &path = found->path;

    if (const auto hunks = ClaudeRecords::structuredPatchHunks<QtJson>(QJsonValue(result));
        hunks && !hunks->isEmpty()) {
        int additions = 0;
        int deletions = 0;
        for (const QJsonValue &hunk : *hunks) {
            ClaudeRecords::forEachPatchLine<QtJson>(hunk, [&](const QString &line) {
                if (line.startsWith(u'+'))
                    ++additions;
                else if (line.startsWith(u'-'))
                    ++deletions;
            });
        }
        if (additions > 0 || deletions > 0)
            return StreamFileEdit{ path, additions, deletions, std::nullopt };
    }

    for (const QLatin1StringView key : { "content"_L1, "newString"_L1, "new_string"_L1 }) {
        if (const auto content = JsonAccess::string(result, key)) {
            if (content->isEmpty())
                return std::nullopt;
            return StreamFileEdit{ path, static_cast<int>(LineChanges::counts(std::nullopt, *content)->additions), 0,
                *content };
        }
    }
    return std::nullopt;
}

} // namespace ClaudeCLIService
