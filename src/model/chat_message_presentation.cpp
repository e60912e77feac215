#include "model/chat_message_presentation.h"

using namespace Qt::StringLiterals;

QJsonObject ChatMessagePresentationMetadata::toJson() const
{
    QJsonObject json;
    JsonEncoding::insertOptional(json, "reasoningEffort"_L1, reasoningEffort);
    JsonEncoding::insertOptional(json, "modelLabel"_L1, modelLabel);
    JsonEncoding::insertOptional(json, "executionMode"_L1, executionMode);
    return json;
}

Decoded<ChatMessagePresentationMetadata> ChatMessagePresentationMetadata::fromJson(const QJsonObject &json)
{
    JsonDecoder in(json);
    ChatMessagePresentationMetadata metadata{ in.optionalString("reasoningEffort"_L1),
        in.optionalString("modelLabel"_L1), in.optionalString("executionMode"_L1) };
    return in.result(std::move(metadata));
}

QJsonObject ChatMessagePresentationFallbackMetadata::toJson(JsonDateForm dateForm) const
{
    QJsonObject json{ { "text"_L1, text } };
    if (timestamp)
        json.insert("timestamp"_L1, JsonDate::encode(*timestamp, dateForm));
    JsonEncoding::insertOptional(json, "reasoningEffort"_L1, reasoningEffort);
    JsonEncoding::insertOptional(json, "modelLabel"_L1, modelLabel);
    JsonEncoding::insertOptional(json, "executionMode"_L1, executionMode);
    return json;
}

Decoded<ChatMessagePresentationFallbackMetadata> ChatMessagePresentationFallbackMetadata::fromJson(
    const QJsonObject &json, JsonDateForm dateForm)
{
    JsonDecoder in(json);
    ChatMessagePresentationFallbackMetadata metadata{ in.requiredString("text"_L1),
        in.optionalDate("timestamp"_L1, dateForm), in.optionalString("reasoningEffort"_L1),
        in.optionalString("modelLabel"_L1), in.optionalString("executionMode"_L1) };
    return in.result(std::move(metadata));
}

bool presentationFallbackPrecedes(
    const ChatMessagePresentationFallbackMetadata &a, const ChatMessagePresentationFallbackMetadata &b)
{
    if (!a.timestamp || !b.timestamp)
        return a.timestamp.has_value() && !b.timestamp.has_value();
    return *a.timestamp < *b.timestamp;
}
