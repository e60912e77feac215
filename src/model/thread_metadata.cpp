#include "model/thread_metadata.h"

#include "model/model_logging.h"

using namespace Qt::StringLiterals;

QJsonObject ThreadMetadataEntry::toJson(JsonDateForm dateForm) const
{
    QJsonObject json;
    JsonEncoding::insertOptional(json, "customTitle"_L1, customTitle);
    JsonEncoding::insertOptional(json, "generatedTitle"_L1, generatedTitle);
    JsonEncoding::insertOptional(json, "titleModelID"_L1, titleModelID);
    JsonEncoding::insertOptional(json, "agentNickname"_L1, agentNickname);
    JsonEncoding::insertOptional(json, "agentColorIndex"_L1, agentColorIndex);
    if (messagePresentation) {
        json.insert("messagePresentation"_L1,
            JsonEncoding::map(
                *messagePresentation, [](const ChatMessagePresentationMetadata &labels) { return labels.toJson(); }));
    }
    if (messagePresentationFallbacks) {
        json.insert("messagePresentationFallbacks"_L1,
            JsonEncoding::array(*messagePresentationFallbacks,
                [dateForm](const ChatMessagePresentationFallbackMetadata &labels) { return labels.toJson(dateForm); }));
    }
    JsonEncoding::insertOptional(json, "predecessorThreadID"_L1, predecessorThreadID);
    if (providerOverride)
        json.insert("providerOverride"_L1, rawValue(*providerOverride));
    else if (unrecognizedProviderOverride)
        json.insert("providerOverride"_L1, *unrecognizedProviderOverride);
    JsonEncoding::insertOptional(json, "isArchived"_L1, isArchived);
    JsonEncoding::insertOptional(json, "isGauntletEnabled"_L1, isGauntletEnabled);
    return json;
}

Decoded<ThreadMetadataEntry> ThreadMetadataEntry::fromJson(const QJsonObject &json, JsonDateForm dateForm)
{
    JsonDecoder in(json);
    ThreadMetadataEntry entry;
    entry.customTitle = in.optionalString("customTitle"_L1);
    entry.generatedTitle = in.optionalString("generatedTitle"_L1);
    entry.titleModelID = in.optionalString("titleModelID"_L1);
    entry.agentNickname = in.optionalString("agentNickname"_L1);
    entry.agentColorIndex = in.optionalInteger("agentColorIndex"_L1);
    entry.messagePresentation
        = in.optionalMap("messagePresentation"_L1, JsonDecoding::object(&ChatMessagePresentationMetadata::fromJson));
    entry.messagePresentationFallbacks = in.optionalList(
        "messagePresentationFallbacks"_L1, JsonDecoding::object([dateForm](const QJsonObject &labels) {
            return ChatMessagePresentationFallbackMetadata::fromJson(labels, dateForm);
        }));
    entry.predecessorThreadID = in.optionalString("predecessorThreadID"_L1);
    if (const auto provider = in.optionalString("providerOverride"_L1)) {
        entry.providerOverride = fromRawValue<AIProvider>(*provider);
        if (!entry.providerOverride) {
            entry.unrecognizedProviderOverride = *provider;
            qCWarning(lcCorvaneModel) << "thread metadata: unknown providerOverride" << *provider << "read as unset";
        }
    }
    entry.isArchived = in.optionalBool("isArchived"_L1);
    entry.isGauntletEnabled = in.optionalBool("isGauntletEnabled"_L1);
    return in.result(std::move(entry));
}

QJsonObject ThreadMetadataStore::toJson(JsonDateForm dateForm) const
{
    return { { "threads"_L1,
        JsonEncoding::map(threads, [dateForm](const ThreadMetadataEntry &entry) { return entry.toJson(dateForm); }) } };
}

Decoded<ThreadMetadataStore> ThreadMetadataStore::fromJson(
    const QJsonObject &json, JsonDateForm dateForm, QList<DecodeError> *skipped)
{
    JsonDecoder in(json);
    const QJsonObject entries = in.requiredObject("threads"_L1);
    if (in.failed())
        return std::unexpected(*in.error());
    ThreadMetadataStore store;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        auto entry = it.value().isObject()
            ? ThreadMetadataEntry::fromJson(it.value().toObject(), dateForm)
            : Decoded<ThreadMetadataEntry>(std::unexpect, DecodeError::Kind::WrongType, QString());
        if (entry) {
            store.threads.insert(it.key(), std::move(*entry));
            continue;
        }
        const DecodeError error = entry.error().within(it.key()).within(u"threads"_s);
        qCWarning(lcCorvaneModel).noquote()
            << "thread metadata: left out an entry that cannot be read:" << userMessage(error);
        if (skipped)
            skipped->append(error);
    }
    return store;
}
