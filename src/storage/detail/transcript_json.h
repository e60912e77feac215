#pragma once

// Internal to the storage area: the readers of transcript content written once over two JSON
// libraries. Qt JSON serves callers that hold a decoded record; simdjson serves the bulk scans of
// whole transcript files, which must not build a Qt object for every line. Only .cpp files of this
// area include this header.

#include "model/message_text.h"
#include "storage/detail/transcript_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <simdjson.h>
#include <string_view>

namespace TranscriptJson {

struct QtJson {
    using Value = QJsonValue;

    static bool isString(const Value &value) { return value.isString(); }
    static QString string(const Value &value) { return value.toString(); }
    static bool isObject(const Value &value) { return value.isObject(); }
    static bool isArray(const Value &value) { return value.isArray(); }
    static std::optional<bool> boolean(const Value &value)
    {
        if (value.isBool())
            return value.toBool();
        if (value.isDouble())
            return value.toDouble() != 0.0;
        return std::nullopt;
    }
    static std::optional<Value> member(const Value &object, QLatin1StringView key)
    {
        if (!object.isObject())
            return std::nullopt;
        const QJsonObject fields = object.toObject();
        const auto found = fields.constFind(key);
        if (found == fields.constEnd())
            return std::nullopt;
        return *found;
    }
    template <class F> static void forEach(const Value &array, F &&visit)
    {
        const QJsonArray items = array.toArray();
        for (const QJsonValue &item : items)
            visit(item);
    }
    // True only for the JSON literal true.
    static bool isTrue(const Value &value) { return value.isBool() && value.toBool(); }
    static QJsonValue toQt(const Value &value) { return value; }
};

struct SimdJson {
    using Value = simdjson::dom::element;

    static bool isString(const Value &value) { return value.is_string(); }
    static QString string(const Value &value)
    {
        const std::string_view text = value.get_string().value_unsafe();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    static bool isObject(const Value &value) { return value.is_object(); }
    static bool isArray(const Value &value) { return value.is_array(); }
    static std::optional<bool> boolean(const Value &value)
    {
        if (value.is_bool())
            return value.get_bool().value_unsafe();
        if (value.is_number())
            return value.get_double().value_unsafe() != 0.0;
        return std::nullopt;
    }
    // The last member of that name, as Qt JSON keeps it when a key repeats.
    static std::optional<Value> member(const Value &object, QLatin1StringView key)
    {
        simdjson::dom::object fields;
        if (object.get_object().get(fields))
            return std::nullopt;
        const std::string_view name(key.data(), size_t(key.size()));
        std::optional<Value> found;
        for (const auto [fieldKey, value] : fields) {
            if (fieldKey == name)
                found = value;
        }
        return found;
    }
    template <class F> static void forEach(const Value &array, F &&visit)
    {
        simdjson::dom::array items;
        if (array.get_array().get(items))
            return;
        for (const Value item : items)
            visit(item);
    }
    static bool isTrue(const Value &value) { return value.is_bool() && value.get_bool().value_unsafe(); }
    // The value as Qt JSON, objects and arrays converted in depth: for the small sub-objects that
    // the rest of the code reads as Qt JSON. An integer beyond 64 bits becomes a double, as Qt's own
    // parser makes it.
    static QJsonValue toQt(const Value &value)
    {
        switch (value.type()) {
        case simdjson::dom::element_type::OBJECT: {
            QJsonObject object;
            for (const auto [key, member] : simdjson::dom::object(value))
                object.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), toQt(member));
            return object;
        }
        case simdjson::dom::element_type::ARRAY: {
            QJsonArray array;
            for (const simdjson::dom::element item : simdjson::dom::array(value))
                array.append(toQt(item));
            return array;
        }
        case simdjson::dom::element_type::STRING:
            return string(value);
        case simdjson::dom::element_type::INT64:
            return qint64(value.get_int64().value_unsafe());
        case simdjson::dom::element_type::UINT64:
            return double(value.get_uint64().value_unsafe());
        case simdjson::dom::element_type::DOUBLE:
            return value.get_double().value_unsafe();
        case simdjson::dom::element_type::BOOL:
            return value.get_bool().value_unsafe();
        case simdjson::dom::element_type::NULL_VALUE:
            return QJsonValue::Null;
        }
        return {};
    }
};

// The member's value when it is a JSON string.
template <class J> std::optional<QString> stringMember(const typename J::Value &object, QLatin1StringView key)
{
    const auto value = J::member(object, key);
    if (!value || !J::isString(*value))
        return std::nullopt;
    return J::string(*value);
}

template <class J> std::optional<typename J::Value> objectMember(const typename J::Value &object, QLatin1StringView key)
{
    auto value = J::member(object, key);
    if (!value || !J::isObject(*value))
        return std::nullopt;
    return value;
}

// The lower-cased "type" of a content block; absent when it has none.
template <class J> std::optional<QString> blockType(const typename J::Value &block)
{
    const auto type = stringMember<J>(block, QLatin1StringView("type"));
    if (!type)
        return std::nullopt;
    return type->toLower();
}

// The text a content block shows: a text block's text, a thinking block's thinking (else its text).
template <class J> std::optional<QString> blockText(const typename J::Value &block)
{
    using namespace Qt::StringLiterals;
    const auto type = blockType<J>(block);
    if (!type)
        return std::nullopt;
    std::optional<QString> text;
    if (*type == "text"_L1) {
        text = stringMember<J>(block, "text"_L1);
    } else if (*type == "thinking"_L1 || *type == "thinking_delta"_L1) {
        text = stringMember<J>(block, "thinking"_L1);
        if (!text)
            text = stringMember<J>(block, "text"_L1);
    }
    return MessageText::nonBlankTrimmed(text);
}

template <class J> bool isListOfObjects(const typename J::Value &array)
{
    bool allObjects = true;
    J::forEach(array, [&](const typename J::Value &item) { allObjects = allObjects && J::isObject(item); });
    return allObjects;
}

// The text of a message's content: a string itself, or the texts of its blocks one per line.
template <class J> QString contentText(const typename J::Value &content)
{
    if (J::isString(content))
        return J::string(content).trimmed();
    if (!J::isArray(content))
        return {};
    QStringList parts;
    if (isListOfObjects<J>(content)) {
        J::forEach(content, [&](const typename J::Value &block) {
            if (auto text = blockText<J>(block))
                parts.append(*text);
        });
    } else {
        // A mixed list: each object stands for itself, and those without text still hold a line.
        J::forEach(content, [&](const typename J::Value &item) {
            if (J::isObject(item))
                parts.append(blockText<J>(item).value_or(QString()));
        });
    }
    return parts.join(u'\n').trimmed();
}

// The content of a record: the message's when the message has one, else the record's own.
template <class J> std::optional<typename J::Value> recordContent(const typename J::Value &record)
{
    using namespace Qt::StringLiterals;
    if (const auto message = objectMember<J>(record, "message"_L1)) {
        if (auto content = J::member(*message, "content"_L1))
            return content;
    }
    return J::member(record, "content"_L1);
}

// The display text of a user, assistant, system or progress record.
template <class J> QString recordText(const typename J::Value &record)
{
    using namespace Qt::StringLiterals;
    const QString type = stringMember<J>(record, "type"_L1).value_or(QString());
    if (type == "user"_L1 || type == "assistant"_L1 || type == "system"_L1) {
        if (const auto message = objectMember<J>(record, "message"_L1)) {
            if (const auto content = J::member(*message, "content"_L1)) {
                QString text = contentText<J>(*content);
                if (!text.isEmpty())
                    return text;
            }
        }
        if (const auto content = J::member(record, "content"_L1))
            return contentText<J>(*content);
        return {};
    }
    if (type == "progress"_L1) {
        if (const auto data = objectMember<J>(record, "data"_L1)) {
            const auto message = stringMember<J>(*data, "message"_L1);
            if (message && !message->trimmed().isEmpty())
                return *message;
        }
    }
    return {};
}

// Calls visit for every object element of a content list; anything else gives no blocks.
template <class J, class F> void forEachBlock(const typename J::Value &content, F &&visit)
{
    if (!J::isArray(content))
        return;
    J::forEach(content, [&](const typename J::Value &item) {
        if (J::isObject(item))
            visit(item);
    });
}

// The blocks of the message's content (only the message's content is looked at).
template <class J, class F> void forEachMessageBlock(const typename J::Value &record, F &&visit)
{
    using namespace Qt::StringLiterals;
    const auto message = objectMember<J>(record, "message"_L1);
    if (!message)
        return;
    if (const auto content = J::member(*message, "content"_L1))
        forEachBlock<J>(*content, visit);
}

// Whether a content list holds a tool result (a user record that answers a tool call).
template <class J> bool hasToolResultBlocks(const typename J::Value &content)
{
    using namespace Qt::StringLiterals;
    bool found = false;
    forEachBlock<J>(content, [&](const typename J::Value &block) {
        found = found || stringMember<J>(block, "type"_L1) == "tool_result"_L1;
    });
    return found;
}

struct AssistantText {
    QString text;
    QString thinking;
};

// The text and thinking of an assistant message's content; onToolUse is called with every tool-use
// block in order.
template <class J, class F> AssistantText assistantContentOf(const typename J::Value &content, F &&onToolUse)
{
    using namespace Qt::StringLiterals;
    if (!J::isArray(content))
        return { contentText<J>(content), {} };
    QStringList texts;
    QStringList thinking;
    forEachBlock<J>(content, [&](const typename J::Value &block) {
        const auto type = blockType<J>(block);
        if (type == "tool_use"_L1)
            onToolUse(block);
        else if (auto text = blockText<J>(block))
            (type == "text"_L1 ? texts : thinking).append(*text);
    });
    return { texts.join(u'\n').trimmed(), thinking.join(u'\n').trimmed() };
}

template <class J, class F> AssistantText assistantContent(const typename J::Value &record, F &&onToolUse)
{
    const auto content = recordContent<J>(record);
    if (!content)
        return {};
    return assistantContentOf<J>(*content, onToolUse);
}

// The message's stop reason, trimmed and lower-cased; empty when there is none.
template <class J> QString stopReason(const typename J::Value &record)
{
    using namespace Qt::StringLiterals;
    const auto message = objectMember<J>(record, "message"_L1);
    if (!message)
        return {};
    return stringMember<J>(*message, "stop_reason"_L1).value_or(QString()).trimmed().toLower();
}

// The text of a Codex message's content: the string "text" members of its objects, one per line;
// empty unless the content is a list of objects.
template <class J> QString codexContentText(const typename J::Value &content)
{
    using namespace Qt::StringLiterals;
    if (!J::isArray(content) || !isListOfObjects<J>(content))
        return {};
    QStringList texts;
    J::forEach(content, [&](const typename J::Value &item) {
        if (auto text = stringMember<J>(item, "text"_L1))
            texts.append(*text);
    });
    return texts.join(u'\n');
}

} // namespace TranscriptJson
