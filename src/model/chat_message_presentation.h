#pragma once

#include "model/json_decoder.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The labels of one message kept in thread-metadata.json, keyed there by the message's id. The
// effort and mode are raw strings; readers convert them and ignore values that do not convert.
struct ChatMessagePresentationMetadata {
    std::optional<QString> reasoningEffort; // a ClaudeEffort raw value
    std::optional<QString> modelLabel;
    std::optional<QString> executionMode; // a ChatExecutionMode raw value

    bool operator==(const ChatMessagePresentationMetadata &) const = default;

    // Only the keys that are set; nothing set is the empty object.
    QJsonObject toJson() const;
    // Every key optional (null is unset); a present key that is not a string fails.
    static Decoded<ChatMessagePresentationMetadata> fromJson(const QJsonObject &json);
};

// The same labels recorded by message text and time, for messages whose ids differ between the
// live run and the transcript read later.
struct ChatMessagePresentationFallbackMetadata {
    QString text;
    std::optional<QDateTime> timestamp;
    std::optional<QString> reasoningEffort;
    std::optional<QString> modelLabel;
    std::optional<QString> executionMode;

    bool operator==(const ChatMessagePresentationFallbackMetadata &) const = default;

    // "text" always, the others when set; the timestamp in the file's date form.
    QJsonObject toJson(JsonDateForm dateForm) const;
    // "text" is required.
    static Decoded<ChatMessagePresentationFallbackMetadata> fromJson(const QJsonObject &json, JsonDateForm dateForm);
};

// Presentation fallbacks by timestamp; one without a timestamp comes after every dated one.
bool presentationFallbackPrecedes(
    const ChatMessagePresentationFallbackMetadata &a, const ChatMessagePresentationFallbackMetadata &b);
