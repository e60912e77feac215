#pragma once

// Internal to the storage area: the readers of transcript content written once over the two JSON
// libraries of json_readers.h. Qt JSON serves callers that hold a decoded record; simdjson serves
// the bulk scans of whole transcript files, which must not build a Qt object for every line. Only
// .cpp files of this area include this header.

#include "json/json_readers.h"
#include "model/plain_text.h"
#include "storage/detail/transcript_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <simdjson.h>
#include <string_view>

namespace TranscriptJson {

// The lower-cased "type" of a content block; absent when it has none.
template <class J> std::optional<QString> blockType(const typename J::Value &block)
{
    const auto type = JsonAccess::stringMember<J>(block, QLatin1StringView("type"));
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
        text = JsonAccess::stringMember<J>(block, "text"_L1);
    } else if (*type == "thinking"_L1 || *type == "thinking_delta"_L1) {
        text = JsonAccess::stringMember<J>(block, "thinking"_L1);
        if (!text)
            text = JsonAccess::stringMember<J>(block, "text"_L1);
    }
    return PlainText::nonBlankTrimmed(text);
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
    if (const auto message = JsonAccess::objectMember<J>(record, "message"_L1)) {
        if (auto content = J::member(*message, "content"_L1))
            return content;
    }
    return J::member(record, "content"_L1);
}

// The display text of a user, assistant, system or progress record.
template <class J> QString recordText(const typename J::Value &record)
{
    using namespace Qt::StringLiterals;
    const QString type = JsonAccess::stringMember<J>(record, "type"_L1).value_or(QString());
    if (type == "user"_L1 || type == "assistant"_L1 || type == "system"_L1) {
        if (const auto message = JsonAccess::objectMember<J>(record, "message"_L1)) {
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
        if (const auto data = JsonAccess::objectMember<J>(record, "data"_L1)) {
            const auto message = JsonAccess::stringMember<J>(*data, "message"_L1);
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
    const auto message = JsonAccess::objectMember<J>(record, "message"_L1);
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
        found = found || JsonAccess::stringMember<J>(block, "type"_L1) == "tool_result"_L1;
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
    const auto message = JsonAccess::objectMember<J>(record, "message"_L1);
    if (!message)
        return {};
    return JsonAccess::stringMember<J>(*message, "stop_reason"_L1).value_or(QString()).trimmed().toLower();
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
        if (auto text = JsonAccess::stringMember<J>(item, "text"_L1))
            texts.append(*text);
    });
    return texts.join(u'\n');
}

} // namespace TranscriptJson
