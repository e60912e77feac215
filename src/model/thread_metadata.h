#pragma once

#include "model/ai_provider.h"
#include "model/chat_message_presentation.h"
#include "model/json_decoder.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// What the application itself knows about one thread, beyond the agent's transcript. Every field
// is optional: unset is distinct from an empty text or false.
struct ThreadMetadataEntry {
    std::optional<QString> customTitle; // the user's title, or the title a hand-off inherited
    std::optional<QString> generatedTitle; // a model's title for the thread
    std::optional<QString> titleModelID; // the model chosen when the chat was started
    std::optional<QString> agentNickname; // a subagent thread's name ("Agent" when unset)
    std::optional<qint64> agentColorIndex; // into subagentColorPalette(), taken modulo 15
    std::optional<QHash<QString, ChatMessagePresentationMetadata>> messagePresentation; // by message id
    std::optional<QList<ChatMessagePresentationFallbackMetadata>> messagePresentationFallbacks;
    std::optional<QString> predecessorThreadID; // the thread this one continues after a hand-off
    std::optional<AIProvider> providerOverride; // shown and treated as this provider instead
    // A providerOverride a newer version wrote that this one does not know: it counts as unset,
    // and the raw value goes back into the file while no provider override is set.
    std::optional<QString> unrecognizedProviderOverride;
    std::optional<bool> isArchived;
    std::optional<bool> isGauntletEnabled;

    bool operator==(const ThreadMetadataEntry &) const = default;

    // Only the fields that are set, under their field names; nothing set is the empty object.
    QJsonObject toJson(JsonDateForm dateForm) const;
    // Every key optional (null is unset), unknown keys ignored; a value of the wrong type fails.
    // A providerOverride this version does not know (written by a newer one) reads as unset and is
    // kept as unrecognizedProviderOverride, so the rest of the entry and the value itself are kept.
    static Decoded<ThreadMetadataEntry> fromJson(const QJsonObject &json, JsonDateForm dateForm);
};

// The root record of thread-metadata.json: the entries by thread id (a subagent thread has its own
// entry under its own id).
struct ThreadMetadataStore {
    QHash<QString, ThreadMetadataEntry> threads;

    bool operator==(const ThreadMetadataStore &) const = default;

    // {"threads": {<thread id>: <entry>, ...}}
    QJsonObject toJson(JsonDateForm dateForm) const;
    // Fails only when "threads" is missing or not an object. Entries are decoded one by one: an
    // entry that cannot be decoded is left out (and reported in `skipped` when given) instead of
    // losing all the others.
    static Decoded<ThreadMetadataStore> fromJson(
        const QJsonObject &json, JsonDateForm dateForm, QList<DecodeError> *skipped = nullptr);
};
